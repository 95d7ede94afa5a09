#pragma once
// Base64 (RFC 4648, standard alphabet) over 8-bit text, as stored passwords and
// uploads use it.
#include <QByteArray>

QByteArray Base64Encode(const QByteArray& text);
// Throws AppError 1 (length not a multiple of 4), 2 (bad character) or 5 (a group
// of four "=").
QByteArray Base64Decode(const QByteArray& text);
QByteArray BytesToBase64(const QByteArray& bytes);
int AscOrZero(const QByteArray& text);
