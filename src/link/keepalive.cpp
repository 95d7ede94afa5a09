/*
 * Sends a small message to the host on a repeating timer, and keeps the shared interval, the
 * command's check mark and the timer in step. Start-up, the command and the settings form's OK
 * write emul().keepalive first and then set the timer from it. Each tick reads that field again
 * along with the screen state, so a running timer alone does not cause a send.
 */
#include "link/keepalive.h"

#include "core/configvalues.h"
#include "core/emulmain.h"
#include "core/ui.h"
#include "core/vb.h"
#include "link/kezlogin.h"
#include "link/linkui.h"
#include "link/senddata.h"

#include <QLineEdit>
#include <algorithm>
#include <QTimer>

namespace {

// The timer, with its tick connected once.
QTimer* timer() {
    // The mark sits on the timer object itself: repeated calls add no second connection, which
    // would send the message twice per tick.
    QTimer* t = linkui::keepAliveTimer();
    if (!t->property("keepAliveWired").toBool()) {
        t->setProperty("keepAliveWired", true);
        QObject::connect(t, &QTimer::timeout, t, [] { Keepalivetimer_Timer(); });
    }
    return t;
}

// Fifteen digits keep 1000000 readable in the box; the default six would show it as 1e+06.
QString numberText(double v) { return QString::number(v, 'g', 15); }

// The interval box's number (a negative one counts as 0, off).
double intervalBox() { return std::max(0.0, Val(kezLogin().KeepAliveInterval->text())); }

}  // namespace

void wireKeepAliveTimer() { timer(); }

QByteArray KeepAliveMessage() { return QByteArrayLiteral("\x01&KEEPALIVE&"); }

void Keepalivetimer_Timer() {
    const EMULMAIN& e = emul();
    // Both DATAON and MENUSON off means no host screen is shown, so the tick passes silently and
    // the timer keeps running.
    if (!(e.keepalive > 0) || e.guimode != 1 || !(e.DATAON || e.MENUSON) || e.hostversion < 5) return;
    senddata(KeepAliveMessage());
    linkui::setDataformBusyPointer(false);
}

void KeepAliveStartup() {
    EMULMAIN& e = emul();
    const double value = configKeepAlive();
    QTimer* t = timer();
    if (value == 0) {
        e.keepalive = 0;
        setTimerEnabled(t, false);
        linkui::setKeepAliveCommandChecked(false);
        kezLogin().KeepAliveInterval->setText(QStringLiteral("30000"));
        return;
    }
    e.keepalive = value;
    setTimerInterval(t, e.keepalive);
    setTimerEnabled(t, true);
    linkui::setKeepAliveCommandChecked(true);
    kezLogin().KeepAliveInterval->setText(numberText(e.keepalive));
}

void SendKeepAlivesCommand() {
    EMULMAIN& e = emul();
    QTimer* t = timer();
    if (linkui::keepAliveCommandChecked()) {
        linkui::setKeepAliveCommandChecked(false);
        e.keepalive = 0;
        setTimerEnabled(t, false);
        return;
    }
    linkui::setKeepAliveCommandChecked(true);
    e.keepalive = intervalBox();
    setTimerInterval(t, e.keepalive);
    setTimerEnabled(t, true);
}

void KeepAliveSettingsOk() {
    if (!linkui::keepAliveCommandChecked()) return;
    EMULMAIN& e = emul();
    QTimer* t = timer();
    e.keepalive = intervalBox();
    setTimerInterval(t, e.keepalive);
    setTimerEnabled(t, true);
}

void KeepAliveRestart() {
    if (!(emul().keepalive > 0)) return;
    QTimer* t = timer();
    setTimerEnabled(t, false);
    setTimerEnabled(t, true);
}
