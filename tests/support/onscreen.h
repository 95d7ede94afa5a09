#pragma once
// What a user sees, checked as a user would: windows and panes inside their window, keys
// typed into whatever has the focus and clicks at screen positions.
//
//   EXPECT_EQ(outsideOf(pane, mainWindow), QString());
//   typeKeys("1001");  pressKey(Qt::Key_Return);   // to QApplication::focusWidget()
#include <QList>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>
#include <Qt>

class QWidget;

// A widget's rectangle in screen coordinates.
QRect screenRect(const QWidget* w);
// Shown on screen: visible, and not parked outside its parent's area (pools park
// controls out of use far below the last row).
bool onScreen(const QWidget* w);
// The text a label, line edit or button shows ("" for other widgets).
QString shownText(const QWidget* w);
// "" when w lies inside outer on screen, else a line naming both rectangles.
QString outsideOf(const QWidget* w, const QWidget* outer);
// The part of w inside the areas of all its parents, in w's own coordinates (all of
// w's rectangle when nothing cuts it).
QRect shownPart(const QWidget* w);

// Lets the event loop run until the layout of window has settled: passes of the loop
// (posted layout requests, queued sizing passes, zero-time timers) that move or size
// none of its shown widgets. False when it is still changing after timeoutMs.
bool layoutSettled(const QWidget* window, int timeoutMs = 10000);

// Keys to the widget that has the focus, one key at a time, as typing does; false when
// nothing has the focus.
bool typeKeys(const QString& text);
bool pressKey(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
// A left click at a screen position, delivered to the widget found there; false when no
// widget of this program is there.
bool clickAt(QPoint global);
// objectName of the focus widget with its class ("datainput (EditBox)"), "none" when none.
QString focusName();
