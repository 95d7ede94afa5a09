#pragma once
// The command bar layout text and the action list, as the host keeps them in
// SCREEN.MENU.XML and the program's folder holds them in DEFAULTMENU.XML and
// ACTLIST.DEFAULT. Plain Qt Core: reading builds a checked description, and nothing is
// touched unless the whole text passes (docs/command-bar-layout.md).
#include <QByteArray>
#include <QString>
#include <QVector>
#include <optional>

struct LayoutControl {
    enum class Kind { Button, Check, Popup };
    Kind kind = Kind::Button;
    int id = 0;
    QString caption;
    QString tooltip;
    QString parameter;
    bool visible = true;
    QVector<LayoutControl> children;  // a popup's items
};

struct LayoutBar {
    int id = 0;
    QString title;
    bool menuBar = false;
    QVector<LayoutControl> controls;
};

struct BarLayout {
    QVector<LayoutBar> bars;
};

// What reading a layout gave: the layout, or why it was refused.
struct LayoutReadResult {
    std::optional<BarLayout> layout;
    QString error;
};

// Limits of a layout; a text over any of them is refused as a whole.
namespace barlimits {
inline constexpr int Bars = 16;
inline constexpr int Controls = 4000;
inline constexpr int PopupDepth = 8;
inline constexpr int ValueLength = 255;
}  // namespace barlimits

// Reads a layout text (Windows-1252 bytes) and checks what the dispatcher relies on.
LayoutReadResult readBarLayout(const QByteArray& text);

// One action of the action list.
struct ActionListEntry {
    int id = 0;
    QString caption;
    QString tooltip;  // also the description
    QString category;
    QString key;      // a fifth quoted value, when a line has one (the built-in list's key names)
};

// One line of the action list (ActionListLine): the line cut at double quotes; piece 1
// the id (a whole number), 3 the caption, 5 the tooltip, 7 the category. A line with
// fewer than eight pieces or a non-numeric id gives nothing.
std::optional<ActionListEntry> ActionListLine(const QByteArray& line);
// Every line of an action list (cut at LF), in order; bad lines are skipped.
QVector<ActionListEntry> readActionList(const QByteArray& text);
