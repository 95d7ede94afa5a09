#pragma once
// 8-bit host text at a widget's edge: CP437 for the terminal and box characters,
// Windows-1252 for labels and editors. Small tables of our own; no codec lookup.
#include <QByteArray>
#include <QChar>
#include <QString>

QChar cp437ToChar(unsigned char b);
QString cp437ToString(const QByteArray& bytes);
// Characters outside CP437 become '?'.
QByteArray stringToCp437(const QString& s);

QChar win1252ToChar(unsigned char b);
QString win1252ToString(const QByteArray& bytes);
QByteArray stringToWin1252(const QString& s);
