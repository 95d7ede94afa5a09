#pragma once
// Wyse 60 output the host sends in terminal mode.

#include <QByteArray>

namespace kezhost::wyse {

constexpr char ESC = '\x1b';

inline QByteArray at(int row, int col) {   // ESC = row col, both 0-based, offset by 32
    QByteArray b("\x1b=");
    b += char(32 + row);
    b += char(32 + col);
    return b;
}
inline QByteArray clear() { return QByteArray("\x1a"); }                 // SUB: clear, cursor home
inline QByteArray attr(char n) { return QByteArray("\x1bG") + n; }       // '0' normal, '4' reverse, '8' underline, 'p' dim
inline QByteArray graphicsOn() { return QByteArray("\x1bH\x02"); }
inline QByteArray graphicsOff() { return QByteArray("\x1bH\x03"); }
inline QByteArray status(const QByteArray& text) { return "\x1b" "F" + text + '\r'; }
// Function-key label: key '0'..';' is F1..F12, 'P'..'[' shifted F1..F12.
inline QByteArray label(char key, const QByteArray& text) { return "\x1bz" + QByteArray(1, key) + text + '\r'; }
inline QByteArray clearToEol() { return QByteArray("\x1bT"); }
inline QByteArray identify() { return QByteArray("\x1b "); }            // ESC SP: the terminal's identity

// Line-drawing characters while graphics are on.
constexpr char TL = '2', BL = '1', TR = '3', BR = '5', HZ = ':', VT = '6', LT = '4', RT = '9', CROSS = '8',
               TT = '0', BT = '=';

// A box from (top,left) to (bottom,right), corners included. Graphics are switched on and
// off for each piece, because cursor addresses must never be sent while they are on.
inline QByteArray box(int top, int left, int bottom, int right) {
    const QByteArray line(right - left - 1, HZ);
    QByteArray b = at(top, left) + graphicsOn() + TL + line + TR + graphicsOff();
    for (int r = top + 1; r < bottom; ++r) {
        b += at(r, left) + graphicsOn() + VT + graphicsOff();
        b += at(r, right) + graphicsOn() + VT + graphicsOff();
    }
    b += at(bottom, left) + graphicsOn() + BL + line + BR + graphicsOff();
    return b;
}
// A separator across a box: left tee, line, right tee.
inline QByteArray rule(int row, int left, int right) {
    return at(row, left) + graphicsOn() + LT + QByteArray(right - left - 1, HZ) + RT + graphicsOff();
}

} // namespace kezhost::wyse
