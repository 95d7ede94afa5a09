#pragma once
// Fields of the shared state block that this subsystem owns, beyond the start-up
// values in core/state/appstate.h. Plain Qt Core types only: every subsystem includes this.
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <array>

// The screen slots: 0..52. New host screens take 1..51 in turn; slot 0 keeps the
// reserved name given at start-up; 52 is never handed out.
inline constexpr int ScreenSlots = 53;
// Rows of the graphics grid per slot (1..24; index 0 unused) and their fixed width.
inline constexpr int GraphicsRows = 24;
inline constexpr int GraphicsColumns = 150;
// Entries of menulines (menu entry n at index n - 1).
inline constexpr int MenuLineEntries = 200;

struct ScreenState {
    // GUI cursor (1-based; rows 1..24 screen text, 25 the function-key label row) and
    // the place of the last token handled on a host screen.
    int cursorrow = 0;
    int cursorcol = 0;
    int textrow = 0;
    int textcol = 0;
    // 1 normal, 2 dim, 3 reverse, 4 dim built by the front end, 5 underline (ignored by
    // the screen model).
    int videomode = 0;
    // -1: each parser call that runs to its end sets videomode back to 3.
    int reversedefault = 0;

    // The screen cache: current slot, the slot handed out last, the slot under a popup.
    int screennumber = 0;
    int nextslot = 0;
    int basescreen = 0;

    // Popup frame (1-based rows and columns of the GUI cursor grid).
    int popuptop = 0;
    int popupleft = 0;
    int popupbottom = 0;
    int popupright = 0;

    // Menu lines of the menu screen being received (MenuLine format) and the highest
    // entry number seen.
    std::array<QByteArray, MenuLineEntries> menulines;
    int menucount = 0;

    // Per-slot counts and name lists of the screen model (the item dictionaries live
    // in AppState: displayitems, itemlist, displaylist, dimitems, reverseitems).
    std::array<int, ScreenSlots> itemcount{};
    std::array<int, ScreenSlots> displaycount{};
    std::array<int, ScreenSlots> reversecount{};
    std::array<QByteArray, ScreenSlots> newdimnames;
    std::array<QByteArray, ScreenSlots> dimnames;
    std::array<QByteArray, ScreenSlots> reverselist;
    // Per slot: the number each named reverse item took since the slot's reverse items
    // were last emptied; the same item sent again keeps its number.
    std::array<QHash<QByteArray, int>, ScreenSlots> reversenumbers;

    // Line-drawing characters per slot and row (rows 1..24, each GraphicsColumns long
    // once written; an empty row counts as holding no box-drawing codes).
    std::array<std::array<QByteArray, GraphicsRows + 1>, ScreenSlots> graphicsgrid;

    // Bookkeeping that bounds what the host can make the model hold per slot (see
    // screen/screenlimits.h): bytes held in the slot's store entries, the keys it added
    // to displayitems and dimitems, the highest list and reverse numbers it used, and
    // whether it refuses further items until it is cleared.
    std::array<qint64, ScreenSlots> slotbytes{};
    std::array<QList<QByteArray>, ScreenSlots> displaykeys;
    std::array<QList<QByteArray>, ScreenSlots> dimkeys;
    std::array<int, ScreenSlots> itemlistmax{};
    std::array<int, ScreenSlots> displaylistmax{};
    std::array<int, ScreenSlots> reversemax{};
    std::array<qint64, ScreenSlots> slotmark{};
    std::array<bool, ScreenSlots> slotfull{};
};
