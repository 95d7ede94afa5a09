#pragma once
// Small helpers every window uses.
#include <QtGlobal>

class QFont;
class QTimer;
class QWidget;
struct FontSpec;

// Lets queued events run (the system's DoEvents). Safe to call anywhere; places that
// must not be re-entered keep their own guard flags.
void DoEvents();
// How often DoEvents ran and the time spent in it (benchmarks and diagnostics).
struct DoEventsStats {
    quint64 calls = 0;
    qint64 nanoseconds = 0;
};
const DoEventsStats& doEventsStats();
// Long runs over host bytes (a burst worked through by the receive road) let the
// message loop run once per this many bytes, so keys, paints and timers are not
// starved while megabytes arrive.
inline constexpr qsizetype LoopSlice = 64 * 1024;
// Sets a timer's interval; an interval of 0 or less stops it (a running 0 ms timer
// would flood the host).
void setTimerInterval(QTimer* timer, double ms);
void setTimerEnabled(QTimer* timer, bool enabled);

// A control that is there and not hidden.
bool shown(const QWidget* w);

// Twips (1440 per inch) and pixels at the screen's resolution.
double screenDpi();
int twipsToPixels(double twips);
double pixelsToTwips(int pixels);
// A character row counts 240 twips where a size is given in rows (26 rows: 6240).
inline constexpr int TwipsPerRow = 240;
inline constexpr double rowsToTwips(double rows) { return rows * TwipsPerRow; }

// The font of a font description, as the terminal paints it: the face asked for, then
// fixed-pitch fallbacks; 10 points when no size is given. The window sizing measures
// with the same font.
QFont fontOf(const FontSpec& font);
