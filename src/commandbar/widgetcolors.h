#pragma once
// Back and fore colours of sample boxes and colour buttons, and the platform's 32-bit
// colour value (red in the low byte, then green, then blue) that the settings store.
#include <QColor>

class QWidget;

QColor backColor(const QWidget* w);
QColor foreColor(const QWidget* w);
// Sets the colour for every palette role a label, button or edit box paints with.
void setBackColor(QWidget* w, const QColor& c);
void setForeColor(QWidget* w, const QColor& c);

// 0x00BBGGRR.
qint32 toColorRef(const QColor& c);
QColor fromColorRef(qint64 ref);
