/*
 * Wraps Qt's event loop, timers, screen units and fonts for the windows. An interval has to be set
 * before a timer is enabled, because setTimerEnabled stops a timer whose interval is 0. Both twip
 * conversions rest on screenDpi, which falls back to 96 without a screen.
 */
#include "core/ui.h"

#include "core/state/appstate.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFont>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <cmath>

namespace {
DoEventsStats& stats() {
    static DoEventsStats s;
    return s;
}
}  // namespace

const DoEventsStats& doEventsStats() { return stats(); }

void DoEvents() {
    if (!QCoreApplication::instance()) return;
    QElapsedTimer clock;
    clock.start();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    ++stats().calls;
    // A DoEvents nested inside a handler run here adds its own time as well, so the total can
    // exceed the real time passed.
    stats().nanoseconds += clock.nsecsElapsed();
}

void setTimerInterval(QTimer* timer, double ms) {
    if (!timer) return;
    const double r = std::nearbyint(ms);
    // Negated so that NaN also stops the timer; 0.4 rounds to 0 and stops it too.
    if (!(r > 0)) {
        timer->stop();
        timer->setInterval(0);
        return;
    }
    timer->setInterval(r > 2147483647.0 ? 2147483647 : int(r));
}

bool shown(const QWidget* w) { return w && !w->isHidden(); }

void setTimerEnabled(QTimer* timer, bool enabled) {
    if (!timer) return;
    if (enabled && timer->interval() > 0)
        timer->start();
    else
        timer->stop();
}

double screenDpi() {
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        if (QScreen* s = app->primaryScreen()) return s->logicalDotsPerInch();
    return 96.0;
}

// At 96 dots per inch 375 twips give 25 pixels.
int twipsToPixels(double twips) { return int(std::lround(twips * screenDpi() / 1440.0)); }

double pixelsToTwips(int pixels) { return pixels * 1440.0 / screenDpi(); }

QFont fontOf(const FontSpec& font) {
    QFont f;
    QStringList families;
    if (!font.face.isEmpty()) families << font.face;
    families << QStringLiteral("DejaVu Sans Mono") << QStringLiteral("Monospace");
    f.setFamilies(families);
    f.setStyleHint(QFont::TypeWriter);
    f.setFixedPitch(true);
    f.setPointSizeF(font.size > 0 ? font.size : 10);
    f.setBold(font.bold);
    return f;
}
