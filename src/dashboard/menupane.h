#pragma once
// The menu pane: the host menu's entries as rows of dashmenu, and what a click on them
// or on the pane's command bar sends to the host.
#include <QByteArray>
#include <QPoint>
#include <QString>
#include <Qt>
#include <optional>

class Dataform;
class Operation;

// One listed menu entry as the pane shows it.
struct MenuPaneEntry {
    QString key;
    int kind = 0;  // 1 print, 2 opens a menu
    QString text;  // shown text, trimmed
};

// The pane's row for one host menu line; nullopt when the entry is not listed (a blank
// line or flag 0). numbersOn: "Display Numbers on Menus" is checked.
std::optional<MenuPaneEntry> menuPaneEntry(const QByteArray& line, bool numbersOn);

// A mouse button released over dashmenu at pos (viewport coordinates).
void dashmenu_MouseUp(Qt::MouseButton button, QPoint pos);
// A button of the pane's command bar ("Home", "Back", "Help").
void Menubar_Execute(const QString& caption);
// True while the "Help" button's help pointer is up.
bool menuHelpMode();

// Wires dashmenu's clicks and Menubar's buttons to the handlers above.
void connectMenuPane(Dataform& d);

// Adds a menu entry to the operator's shortcuts (the Shortcuts pane and the host table).
void addMenuShortcut(const QString& key, const QString& description);

// After a dashboard click that answered the host: while a host menu is still shown,
// each enabled field of datainput, dateinput and wpdatainput takes the focus in turn,
// so the last enabled one keeps it. False when the operation ended.
bool focusHostFields(Operation& op);
