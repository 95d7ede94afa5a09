// The Received hand-over: host output collects in HOLDTEXT, is held while it is visibly
// unfinished, and then moves in one piece to receivebuffer for terminalreceive. The
// guard receiveidle keeps the pipeline from being entered twice: text that arrives
// while it runs (it lets the message loop run) waits in HOLDTEXT and is handed over,
// in order, right after it.
//
// The hold rules look at the whole of HOLDTEXT, but HOLDTEXT only grows until it is
// handed over, so each search remembers where it got to and reads only new bytes.
#include "link/handover.h"

#include "core/debuglog.h"
#include "core/emulmain.h"
#include "core/errors.h"
#include "core/vb.h"
#include "link/receiveroad.h"
#include "link/session.h"
#include "link/terminalreceive.h"
#include "platform/session/hostsession.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QPointer>

namespace {

struct HoldScan {
    qsizetype size = 0;  // HOLDTEXT's size when last looked at
    QByteArray head;     // and its first bytes (tells appended text from replaced)
    ForwardFind screenLoad = ForwardFind::text(QByteArrayLiteral("\x1bH\x04S"));
    ForwardFind modeG0 = ForwardFind::text(QByteArrayLiteral("\x1bH\x04G0\x04"));
    ForwardFind modeG1 = ForwardFind::text(QByteArrayLiteral("\x1bH\x04G1\x04"));
    ForwardFind escH = ForwardFind::text(QByteArrayLiteral("\x1bH"));
    ForwardFind firstEot = ForwardFind::anyOf(4);
    ForwardFind laterEot = ForwardFind::anyOf(4);
    ForwardFind etx = ForwardFind::anyOf(3);
    ForwardFind path = ForwardFind::text(QByteArrayLiteral("\x1b\x02<"));
    ForwardFind cr = ForwardFind::anyOf('\r');
    ForwardFind cursor = ForwardFind::text(QByteArrayLiteral("\x1b="));
    ForwardFind cursorGrave = ForwardFind::text(QByteArrayLiteral("\x1b=`"));
    ForwardFind label = ForwardFind::text(QByteArrayLiteral("\x1bz"));
    ForwardFind del = ForwardFind::anyOf(127);

    void reset() { *this = HoldScan(); }
    // Before text is appended: starts afresh unless HOLDTEXT is as it was left.
    void check(const QByteArray& h) {
        if (h.size() != size || QByteArrayView(h.constData(), qMin<qsizetype>(h.size(), 16)) != QByteArrayView(head))
            reset();
    }
    void note(const QByteArray& h) {
        size = h.size();
        head = h.left(16);
    }
    bool has(ForwardFind& f, const QByteArray& h) { return f.find(h, 0) >= 0; }
};

HoldScan& holdScan() {
    static HoldScan s;
    return s;
}

bool addressTail(char c) { return c == '`' || c == '^' || c == '_' || c == ']' || uchar(c) == 143; }

// Partial tests of GUI output: true holds the text.
bool partialHold(const QByteArray& h, HoldScan& s) {
    // A host command must be complete.
    bool commandOk = true;
    const qsizetype p = s.escH.find(h, 0);
    if (p >= 0) {
        const qsizetype after = p + 2;
        if (h.size() - after < 2) {
            commandOk = false;
        } else {
            const qsizetype e = s.firstEot.find(h, after);
            const qsizetype rest = e >= 0 ? e + 1 : after;
            const bool restHasEot = e >= 0 && s.laterEot.find(h, rest) >= 0;
            const bool restBeginsN = rest < h.size() && h.at(rest) == 'N';
            commandOk = restHasEot || (!restBeginsN && s.etx.find(h, rest) >= 0);
        }
    }
    // A path sequence must have its CR.
    if (s.has(s.path, h)) commandOk = s.has(s.cr, h);
    if (!commandOk) return true;
    const qsizetype n = h.size();
    if (n == 1 && h.at(0) == 27) return true;
    if (s.has(s.cursor, h)) {
        if (n == 4) return true;
        if (n == 5 && addressTail(h.at(4))) return true;
    }
    if (s.has(s.label, h)) {
        if (n == 2) return true;
        if (n > 4 && h.at(3) == 1 && !s.has(s.del, h)) return true;
        if (!s.has(s.cr, h) && !s.has(s.del, h)) return true;
    }
    if (n == 1 && addressTail(h.at(0))) return true;
    if (n == 3 && s.has(s.cursorGrave, h)) return true;
    return false;
}

// The decision of the hand-over: true hands HOLDTEXT over.
bool readyToHand(const QByteArray& h, bool screenFlag, HoldScan& s) {
    const EMULMAIN& e = emul();
    if (e.guimode == 0) return true;
    if (h.size() >= MaxHeldText) return true;  // never held beyond the limit
    if (screenFlag && e.CHECKZZ == 1) {
        if (h.size() < 3) return false;
        if (!s.has(s.modeG0, h) && !s.has(s.modeG1, h)) return h.endsWith("\x1bZZ");
    }
    return !partialHold(h, s);
}

QByteArray flagText(int v) { return v < 0 ? QByteArray::number(v) : ' ' + QByteArray::number(v); }
QByteArray boolText(bool v) { return v ? QByteArrayLiteral("True") : QByteArrayLiteral("False"); }
QByteArray nowText() { return TimeText(QDateTime::currentDateTime()).toLatin1(); }

int handoverDepth = 0;

// Asks the current session object for what it still holds (used when text was left
// there while the held text was full).
void requeueWaiting() {
    HostSession* s = currentSession();
    if (!s || s->bytesAvailable() <= 0) return;
    QPointer<HostSession> guard(s);
    QMetaObject::invokeMethod(
        s, [guard] {
            if (guard) telnet_datain(guard, guard->bytesAvailable());
        },
        Qt::QueuedConnection);
}

}  // namespace

void telnet_datain(HostSession* from, qint64 count) {
    HostSession* current = currentSession();
    if (from && from != current) {
        from->read(-1);  // a retired session's text never reaches the current one
        return;
    }
    if (!current) return;
    EMULMAIN& e = emul();
    qint64 want = qMax<qint64>(count, current->bytesAvailable());
    if (e.receiveidle != 1) want = qMin<qint64>(want, MaxHeldText - e.HOLDTEXT.size());
    if (want <= 0) return;  // held text full while a hand-over runs: left in the session
    receiveText(current->read(want));
}

void receiveText(const QByteArray& text) {
    EMULMAIN& e = emul();
    Operation op(QStringLiteral("telnet_datain"));
    HoldScan& scan = holdScan();
    bool screenFlag = false;
    ++handoverDepth;
    struct DepthGuard {
        ~DepthGuard() {
            if (--handoverDepth == 0) requeueWaiting();
        }
    } depthGuard;

    if (!op.step([&] {
            scan.check(e.HOLDTEXT);
            if (e.HOLDTEXT.isEmpty())
                e.HOLDTEXT = text;  // shared, not copied
            else
                e.HOLDTEXT += text;
            scan.note(e.HOLDTEXT);
        }))
        return;
    if (!op.step([&] { screenFlag = e.DATAON || e.MENUSON || scan.has(scan.screenLoad, e.HOLDTEXT); })) return;
    if (!op.step([&] {
            if (e.debugon != 1) return;
            DebugWrite("@" + nowText() + " GUION:" + flagText(screenFlag ? 1 : 0) + "CHECKZZ:" + flagText(e.CHECKZZ) +
                       "MENUSON:" + boolText(e.MENUSON) + "DATAON:" + boolText(e.DATAON) +
                       "RECD:" + QByteArray::number(text.size()) + "<<" + flagText(e.recdcount) + ">>" + "<<" +
                       text + ">>" + "HOLDTEXT:" + e.HOLDTEXT + ">>");
        }))
        return;

    while (!e.HOLDTEXT.isEmpty()) {
        bool hand = false;
        if (!op.step([&] { hand = readyToHand(e.HOLDTEXT, screenFlag, scan); })) return;
        if (!hand || e.receiveidle != 1) return;
        if (!op.step([&] {
                if (e.debugon == 1)
                    DebugWrite("@" + nowText() + " USED:" + QByteArray::number(e.HOLDTEXT.size()) + "<<" + e.HOLDTEXT +
                               ">>");
            }))
            return;
        if (!op.step([&] {
                QByteArray slice = std::exchange(e.HOLDTEXT, QByteArray());
                if (slice.contains("sHiT")) slice.replace("sHiT", "");
                scan.reset();
                if (linkHandoverTap()) linkHandoverTap()(slice);
                if (e.receivebuffer.isEmpty())
                    e.receivebuffer = std::move(slice);
                else
                    e.receivebuffer += slice;
            }))
            return;
        e.receiveidle = 0;
        struct IdleGuard {
            ~IdleGuard() { emul().receiveidle = 1; }
        } idle;
        op.step([] { terminalreceive(); });
        if (op.ended()) return;
    }
}

std::function<void(const QByteArray&)>& linkHandoverTap() {
    static std::function<void(const QByteArray&)> tap;
    return tap;
}
