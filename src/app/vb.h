#pragma once
// The small text and number rules the system's procedures rely on.
#include <QByteArray>
#include <QString>
#include <cstdint>

// Leading number of a text (blanks skipped, sign, digits, fraction, exponent; "&H"
// hex); 0 when it does not start with one. "12abc" is 12.
double Val(const QByteArray& s);
double Val(const QString& s);
// True when the whole text (surrounding blanks ignored) reads as a decimal number.
bool IsNumeric(const QString& s);
// Nearest whole number, halves to the even neighbour (2.5 -> 2, 3.5 -> 4).
double RoundHalfEven(double v);
// To a 16- or 32-bit integer with that rounding; out of range throws AppError 6.
int16_t CIntChecked(double v);
int32_t CLngChecked(double v);

// 1-based Mid/InStr/Left/Right on bytes and on text.
QByteArray Mid(const QByteArray& s, int start, int length = -1);
QString Mid(const QString& s, int start, int length = -1);
// Position from 1 of find in s at or after start; 0 when absent. Empty find gives start.
int InStr(int start, const QByteArray& s, const QByteArray& find);
int InStr(const QByteArray& s, const QByteArray& find);
int InStr(int start, const QString& s, const QString& find);
int InStr(const QString& s, const QString& find);
QByteArray Left(const QByteArray& s, int n);
QByteArray Right(const QByteArray& s, int n);
// Trims blanks (spaces) only, as the system's Trim does.
QByteArray TrimBlanks(const QByteArray& s);
QString TrimBlanks(const QString& s);
// Chr(n) as a one-byte text.
inline QByteArray Chr(int n) { return QByteArray(1, char(n & 0xFF)); }
