#pragma once
// Host screen protocol and screen model: the GUI-mode parser, the item stores of the
// 53 screen slots, the screen cache, line-drawing capture, pick lists and function-key
// labels. The model itself is plain data in the shared state block (core/state/appstate.h,
// core/state/screenstate.h); the windows it fills are reached by name.
#include <QByteArray>
#include <QList>

// ---- the parser ---------------------------------------------------------------------

// Parses the GUI-mode token in worktext: message watch, dispatch on the token's head,
// then the common steps (terminal echo, screen starts, storing, list filling).
void guiemulator();

// ---- the screen model ---------------------------------------------------------------

// One text run of a host screen: its attribute part (comma-separated fields a0, a1, ...),
// "|", and its text. Only the first "|" separates.
struct ScreenItem {
    QList<QByteArray> fields;
    QByteArray text;

    // Splits a stored record; false when it holds no "|".
    static bool parse(const QByteArray& record, ScreenItem& out);
    // Field i as text ("" when missing).
    QByteArray field(int i) const { return i < fields.size() ? fields.at(i) : QByteArray(); }
    // Field i as its leading decimal number (0 when missing or not numeric).
    double number(int i) const;
    // The item name a0 "-" a1 "-" a3 (empty when fewer than four fields).
    QByteArray name() const;
};

// One line of a host menu screen: entry text, key, flag and kind separated by EOT.
struct MenuLine {
    QByteArray entry;  // the number, a period and the text, as the host shows it
    QByteArray key;    // cut at 99 characters
    int flag = 0;      // listed only when non-zero
    int kind = 0;      // 1 print, 2 opens a menu

    static MenuLine parse(const QByteArray& line);
};

// Store keys: slot ":" name, slot ":" n.
QByteArray nameKey(int slot, const QByteArray& name);
QByteArray numberKey(int slot, int n);

// Stores one text run of the current host screen at the GUI cursor under videomode.
void PositionText(const QByteArray& text);

// Empties the slot's delta and full lists of display items, its dim lists and its reverse
// items (numbered from 1 again), drops the cells of the grids only this slot shows, and
// makes the next drawing of the slot a full one when it is on show (the host's clear
// command F; ClearDataScreen runs it too).
void clearSlotLists(int slot);
// Empties the slot's reverse items: list, count and numbers.
void resetReverseItems(int slot);

// ---- the screen cache ---------------------------------------------------------------

// Finds or hands out the slot of the screen named in worktext (from its sixth
// character up to terminator), makes it current, answers a Q command with "1"/"0" CR
// and sets the data/menu screen flags by the name.
void screencheck(const QByteArray& terminator);
// First slot 0..51 whose name equals name; -1 when none.
int FindScreenNumber(const QByteArray& name);
// Empties slot s for reuse.
void ScreenWipe(int slot);

// ---- line drawing -------------------------------------------------------------------

// Lifts the box-drawing characters (codes 179..218) of text into the graphics grid of
// the current slot at the GUI cursor and blanks them in text. "{", "|" and "}" take no
// column and stay in the text. length is not used.
void DataformGraphics(int length, QByteArray& text);

// ---- input fields -------------------------------------------------------------------

// Resets menucount; unless the dashboard is on, disables the host input fields, parks
// them out of sight and hides the error panel.
void HideInputFields();
// Kept for its callers; has no effect.
void ResetScale();

// ---- host lists and labels ----------------------------------------------------------

// Fills the pick list window YarList from the host's rows (each ended by Chr(254)) and
// shows it. On return text holds what followed the last field mark.
void FillAList(QByteArray& text);
// Adds the host's rows to the inquiry list under the input field and shows it. On
// return text is empty.
void FillInqList(QByteArray& text);
// Sets the label of one function key (key "0".."9", ":", ";" for F1..F12, "P".."["
// for shifted F1..F12) on the command bars. label is normalised in place.
void Print_Func_Label(QByteArray& label, const QByteArray& key);
