#pragma once
// The host's side of the GUI screen protocol: what the host writes to draw a screen on the
// front end and to ask it for an answer. Rows and columns here are 1-based screen cells
// (row 1 is the top row, rows 1 to 24; column 1 is the left column).

#include <QByteArray>
#include <QByteArrayList>

namespace kezhost::gui {

// ESC "H" EOT letter ... : one host command.
inline QByteArray command(char letter, const QByteArray& body) { return "\x1bH\x04" + QByteArray(1, letter) + body; }

// Cursor address: ESC "=" row col, each offset by 31.
inline QByteArray at(int row, int col) {
    QByteArray b("\x1b=");
    b += char(row + 31);
    b += char(col + 31);
    return b;
}
// Video attribute for the text runs that follow: '0' normal (display items), 'p' dim
// (prompts), '4' reverse.
inline QByteArray attr(char mode) { return QByteArray("\x1bG") + mode; }
// Line-drawing text at a place (ESC "[" row ";" column "H"), for box frames; the text holds
// code page 437 box characters.
inline QByteArray lines(int row, int col, const QByteArray& text) {
    return "\x1b[" + QByteArray::number(row).rightJustified(2, '0') + ';' +
           QByteArray::number(col).rightJustified(2, '0') + 'H' + text;
}
// The end mark of one piece of screen output.
inline QByteArray end() { return QByteArray("\x1bZZ"); }

// An item record: sixteen attribute fields, "|", the text. Column and row are the item's
// first cell (stored 0-based).
struct Item {
    QByteArray id;
    int row = 1, col = 1, length = 0;
    int image = 0, link = 0;
    QByteArray align;     // "R": right-aligned
    QByteArray colour;    // "1", "0", "H<n>" or empty
    int grid = 0;         // grid index: the item stands for that host grid
    int gridWidth = 0, gridHeight = 0, gridLeft = 0, gridTop = 0;   // twips, used with place
    bool place = false;   // the grid takes the geometry above when the screen is updated
    QByteArray text;
};
// Display and dim items count their column and row from 0; reverse items from 1.
inline QByteArray record(const Item& i, int base = 1) {
    const QByteArray n0;
    auto num = [](int v) { return QByteArray::number(v); };
    const QByteArrayList fields = {i.id,
                                   num(i.col - base),
                                   num(i.length > 0 ? i.length : int(i.text.size())),
                                   num(i.row - base),
                                   num(i.image),
                                   num(i.link),
                                   i.align,
                                   i.colour,
                                   num(i.grid),
                                   i.place ? num(i.gridWidth) : n0,
                                   i.place ? num(i.gridHeight) : n0,
                                   i.place ? num(i.gridLeft) : n0,
                                   i.place ? num(i.gridTop) : n0,
                                   i.place ? QByteArray("1") : n0,
                                   n0,
                                   n0};
    return fields.join(',') + '|' + i.text;
}
// A display item (normal video) at its own place, ended by CR LF as the host writes lines.
inline QByteArray display(const Item& i) { return at(i.row, i.col) + record(i) + "\r\n"; }
// A prompt (dim item) of an input field.
inline QByteArray prompt(const Item& i) { return at(i.row, i.col) + record(i); }
// A reverse-video item.
inline QByteArray reverse(const Item& i) { return at(i.row, i.col) + record(i, 0); }
// One cell of host grid `grid` (rows and columns from 1; row 0 and column 0 are headers).
inline QByteArray cell(int grid, int row, int col, const QByteArray& text) {
    return "L," + QByteArray::number(grid) + ',' + QByteArray::number(row) + ',' + QByteArray::number(col) + '|' + text +
           "\r\n";
}

// Screen commands: load a screen by name ("$" in the name: a data screen), reset its item
// lists, draw it (G2), GUI mode on (G1), the host level check (V).
inline QByteArray load(const QByteArray& name) { return command('S', 'x' + name + '\x04'); }
inline QByteArray resetItems() { return command('F', "\x04"); }
inline QByteArray mode(char digit) { return command('G', QByteArray(1, digit) + '\x04'); }
inline QByteArray levelCheck() { return command('V', "\x04"); }

inline QByteArray three(int v) { return QByteArray::number(v).rightJustified(3, '0').right(3); }

// N: the next field's length, width, display text and value.
inline QByteArray fieldValue(int length, int width, const QByteArray& display = {}, const QByteArray& data = {}) {
    QByteArray b = '0' + three(length) + three(width) + display;
    if (!data.isEmpty()) b += '\x03' + data;
    return command('N', b + "\x01\x04");
}
// W: the field request. kind '1' data field; upperCase sets the flag digit 2.
inline QByteArray fieldRequest(char kind = '1', bool upperCase = false) {
    return command('W', QByteArray(1, kind) + (upperCase ? '2' : '0') + '\x04');
}
// E: a message for the operator at column, row (row 24: a message box answered with CR);
// red when `red`, else blue.
inline QByteArray error(int col, int row, const QByteArray& text, bool red = true) {
    return command('E', (red ? "H" : "B") + three(col) + three(row) + three(0) + three(1) + text + '\x04');
}
// E with the sub-letter C: the message shown by E above is taken away.
inline QByteArray clearError() { return command('E', "C\x04"); }
// L: a pick list of `mode` with one header line; each row ends with a field mark (a row
// ending in "~" is a heading). Nothing follows the last field mark: the front end hands
// any text left after it to the open list as a new set of rows.
inline QByteArray pickList(char mode, const QByteArray& header, const QByteArrayList& rows) {
    QByteArray b(1, mode);
    b += header + '\x01';
    for (const QByteArray& r : rows) b += r + '\xfe';
    return command('L', b);
}

} // namespace kezhost::gui
