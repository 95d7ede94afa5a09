/*
 * Reads and sets a widget's colours through its palette and converts colours to and from a packed
 * number.
 */
#include "commandbar/widgetcolors.h"

#include <QPalette>
#include <QWidget>

QColor backColor(const QWidget* w) { return w->palette().color(w->backgroundRole()); }

QColor foreColor(const QWidget* w) { return w->palette().color(w->foregroundRole()); }

void setBackColor(QWidget* w, const QColor& c) {
    QPalette p = w->palette();
    for (auto role : {QPalette::Window, QPalette::Button, QPalette::Base}) p.setColor(role, c);
    w->setPalette(p);
    // Without auto-fill a plain child widget shows its parent's background instead of this colour.
    w->setAutoFillBackground(true);
}

void setForeColor(QWidget* w, const QColor& c) {
    QPalette p = w->palette();
    for (auto role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text}) p.setColor(role, c);
    w->setPalette(p);
}

// Red 255, green 128, blue 0 gives 255 + 128 * 256 = 33023.
qint32 toColorRef(const QColor& c) { return qint32(c.red() | (c.green() << 8) | (c.blue() << 16)); }

QColor fromColorRef(qint64 ref) {
    // Only the low 24 bits count, so a negative number is accepted too.
    const quint32 v = quint32(ref) & 0xFFFFFFu;
    return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
}
