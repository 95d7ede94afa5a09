#pragma once
// The small text and number rules the system's procedures rely on.
#include <QByteArray>
#include <QList>
#include <QString>
#include <cstdint>

class QDateTime;

// Leading number of a text (blanks, tabs and line feeds skipped anywhere in it, sign,
// digits, fraction, exponent with E or D; "&H" hex and "&O" octal); 0 when it does
// not start with one. "12abc" is 12. A number too large for a double gives 0.
double Val(const QByteArray& s);
double Val(const QString& s);
// True when the whole text (surrounding blanks ignored) is a decimal number within the
// double range: optional sign, digits with an optional point and fraction, optional
// exponent. "5.", ".5" and "1e3" count; "inf", "1e999", "1,000", "&H10" and "" do not.
bool IsNumeric(const QString& s);
// The number of a decimal text. Not decimal throws AppError 13, a value beyond the
// double range AppError 6.
double CDblChecked(const QString& s);
// Nearest whole number, halves to the even neighbour (2.5 -> 2, 3.5 -> 4, -2.5 -> -2).
double RoundHalfEven(double v);
// To a 16- or 32-bit integer with that rounding; out of range throws AppError 6.
int16_t CIntChecked(double v);
int32_t CLngChecked(double v);

// 1-based Mid/InStr/Left/Right on bytes and on text. Mid and InStr throw AppError 5
// for a start below 1; a length below 0 means "to the end".
QByteArray Mid(const QByteArray& s, int start, int length = -1);
QString Mid(const QString& s, int start, int length = -1);
// Position from 1 of find in s at or after start; 0 when absent, when s is empty or
// when start lies beyond s. An empty find gives start.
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

// The system's Date and Time texts of a moment: short date "M/d/yyyy" and long time
// "h:mm:ss AM" (fixed forms, so log lines read the same on every machine).
QString DateText(const QDateTime& t);
QString TimeText(const QDateTime& t);

// The text with eight commas appended, split at every ",": at least nine pieces,
// empty ones kept in order.
QList<QByteArray> SplitFields(const QByteArray& text);
