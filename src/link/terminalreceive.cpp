// terminalreceive: the receive pipeline. Answers Telnet negotiation wherever it stands
// in the host's output, cuts tokens with Picktext (in terminal mode a Wyse sequence cut
// by the network waits for its rest), stores host grid cells, feeds the print capture,
// and hands every other token to the scripted login (while it runs) and then to the
// GUI parser or the Wyse 60 interpreter.
//
// Tokens are taken by moving an offset through receivebuffer; the consumed front is
// dropped once when the call ends, so a long buffer is never copied per token.
#include "link/terminalreceive.h"

#include "core/debuglog.h"
#include "core/emulmain.h"
#include "core/errors.h"
#include "core/ui.h"
#include "core/vb.h"
#include "link/hostsessions.h"
#include "link/linkui.h"
#include "link/loginsequence.h"
#include "link/receiveroad.h"
#include "screen/screen.h"
#include "terminal/terminal.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

namespace {

void armTextRelease(bool on);

// Host grid numbers that a grid control can have.
constexpr int MaxGridNumber = 3000;

QByteArray cellNumber(const QByteArray& field) {
    return QByteArray::number(RoundHalfEven(Val(field)) + 0.0, 'f', 0);
}

// ESC "HL" field0,grid,row,col[,...] "|" text: stores text under "grid:row:col".
void gridCell(const QByteArray& token) {
    const qsizetype bar = token.indexOf('|');
    if (bar < 0) return;
    const QList<QByteArray> fields = token.mid(3, bar - 3).split(',');
    if (fields.size() < 4) return;
    const double grid = RoundHalfEven(Val(fields.at(1)));
    if (!(grid >= 0 && grid <= MaxGridNumber)) return;
    const QByteArray key = cellNumber(fields.at(1)) + ':' + cellNumber(fields.at(2)) + ':' + cellNumber(fields.at(3));
    // The grids of host screens read their cells from this store when they paint; a
    // cell beyond the limit is dropped (a host cannot grow the store without bound).
    storeGridCell(key, token.mid(bar + 1));
}

int callDepth = 0;
unsigned long long callCount = 0;

// Text kept back for the next read (terminal mode) because more of it would show
// differently goes on as it stands when no read follows soon: the host may be waiting
// for the operator after it. (An unfinished sequence is never released by the clock.)
constexpr int TextReleaseMs = 150;

void releaseText() {
    EMULMAIN& e = emul();
    ReceiveRoad& r = receiveRoad();
    if (e.receivebuffer.isEmpty()) return;
    if (callDepth > 0 || e.receiveidle != 1) {
        armTextRelease(true);  // a hand-over is running: it may complete the text itself
        return;
    }
    r.releaseText = true;
    e.receiveidle = 0;
    struct Restore {
        ~Restore() {
            emul().receiveidle = 1;
            receiveRoad().releaseText = false;
        }
    } restore;
    terminalreceive();
}

QTimer* textReleaseTimer(bool create) {
    static QPointer<QTimer> timer;
    if (!timer && create && QCoreApplication::instance()) {
        timer = new QTimer(QCoreApplication::instance());
        timer->setObjectName(QStringLiteral("textReleaseTimer"));
        timer->setSingleShot(true);
        timer->setInterval(TextReleaseMs);
        QObject::connect(timer, &QTimer::timeout, timer, [] { releaseText(); });
    }
    return timer;
}

void armTextRelease(bool on) {
    if (QTimer* t = textReleaseTimer(on)) {
        if (on)
            t->start();
        else
            t->stop();
    }
}

}  // namespace

bool storeGridCell(const QByteArray& key, const QByteArray& text) {
    auto& cells = emul().gridcells;
    const auto it = cells.find(key);
    if (it != cells.end()) {
        it.value() = text;
        return true;
    }
    if (cells.size() >= MaxGridCells) return false;
    cells.insert(key, text);
    return true;
}

void clearGridCells() { emul().gridcells.clear(); }

void trimTypeahead(const QByteArray& token, QByteArray& typeahead) {
    qsizetype i = 4, k = 0;
    while (i < token.size() && k < typeahead.size() && token.at(i) == typeahead.at(k)) {
        ++i;
        ++k;
    }
    typeahead.remove(0, k);
}

void terminalreceive() {
    // A direct call made while a call is running (from inside the message loop) is not
    // run: the running call goes on until the buffer is used up or has to wait.
    if (callDepth > 0) return;
    ++callDepth;
    ++callCount;
    EMULMAIN& e = emul();
    ReceiveRoad& r = receiveRoad();
    r.sync(e.receivebuffer);
    r.heldText = false;
    struct Exit {
        ReceiveRoad& r;
        ~Exit() {
            r.compact(emul().receivebuffer);
            --callDepth;
            armTextRelease(r.heldText);
        }
    } exitGuard{r};

    bool jump = false;
    Operation op(QStringLiteral("terminalreceive"));
    op.handle([&](const AppError& err) {
        if (err.description != QLatin1String("Timeout.")) return Recovery::Report;
        jump = true;
        return Recovery::Next;
    });
    enum class Flow { Go, Jump, End };
    auto run = [&](auto&& fn) {
        jump = false;
        if (!op.quickStep(fn)) return Flow::End;
        return jump ? Flow::Jump : Flow::Go;
    };

    if (e.debugon == 1) DebugWrite(" now entering terminalreceive....");
    if (r.sessionCmd.find(e.receivebuffer, r.pos) >= 0) {
        // the host asks for a host session command: show the session manager
        if (run([] { sessionload(); }) == Flow::End) return;
        if (run([] { linkui::showSessionManagerPane(); }) == Flow::End) return;
    }

    QByteArray& buf = e.receivebuffer;
    quint64 generation = r.generation;
    QByteArray previous;
    bool skipHead = false;
    // Where the message loop last ran (by this call or by a step it called).
    qsizetype yieldMark = r.pos;
    quint64 loopRuns = doEventsStats().calls;
    for (;;) {
        if (r.generation != generation) {
            // a new session emptied the buffer meanwhile
            generation = r.generation;
            previous.clear();
        }
        if (r.pos > buf.size()) r.pos = buf.size();
        if (r.pos >= buf.size()) break;
        if (r.pos < yieldMark) yieldMark = r.pos;
        if (r.pos - yieldMark >= LoopSlice) {
            if (doEventsStats().calls == loopRuns) DoEvents();
            yieldMark = r.pos;
            loopRuns = doEventsStats().calls;
            continue;  // the loop head again: the buffer may have changed meanwhile
        }

        if (!skipHead && e.printtransparent != 1 && r.pos >= r.dataTo && uchar(buf.at(r.pos)) == telnet::IAC) {
            bool complete = true;
            const Flow f = run([&] { complete = telnetNegotiate(buf, r); });
            if (f == Flow::End) return;
            if (f == Flow::Jump) {
                skipHead = true;
                continue;
            }
            if (!complete) break;  // a command split across reads waits for the rest
            if (r.generation != generation) continue;
        }
        skipHead = false;
        if (r.pos >= buf.size()) {
            if (e.debugon == 1) DebugWrite(" no text , exiting terminal receive ....");
            break;
        }

        e.fieldpending = 1;
        qsizetype len = 0;
        switch (run([&] { len = nextToken(buf, r); })) {
        case Flow::End: return;
        case Flow::Jump: skipHead = true; continue;
        case Flow::Go: break;
        }
        if (r.generation != generation) continue;  // an answer started a new session
        if (len <= 0) break;  // not ready: the rest waits for more text
        const bool literal = r.pos < r.dataTo;
        e.worktext = buf.mid(r.pos, len);
        r.pos += len;
        // Terminal mode: the read before ended inside the last token, and this one is its
        // rest (a token ends only at an ESC or an RS).
        const TokenReads reads{r.tokenOpen && e.guimode == 0 && e.worktext.at(0) != '\x1b' && e.worktext.at(0) != '\x1e',
                               r.cutOpen};
        r.tokenOpen = false;

        if (e.worktext.startsWith("\x1bHL")) {
            if (run([&] { gridCell(e.worktext); }) == Flow::End) return;
            skipHead = true;
            continue;
        }
        if (e.guimode == 1 && (e.DATAON || e.MENUSON) && e.worktext == "\r\n") e.worktext.clear();

        bool captured = false;
        const qsizetype cutSize = e.worktext.size();
        switch (run([&] { captured = PrintCapture(e.worktext); })) {
        case Flow::End: return;
        case Flow::Jump: skipHead = true; continue;
        case Flow::Go: break;
        }
        if (captured) continue;

        // A token that begins with IAC (left over after a cut) is dropped; commands at
        // the head of the buffer are answered above.
        if (e.printtransparent != 1 && !literal && !e.worktext.isEmpty() && uchar(e.worktext.at(0)) == telnet::IAC)
            continue;

        // (A token whose front the print capture took, the end of transparent printing,
        // is not joined: what follows it would otherwise show the previous token again.)
        if (!e.worktext.isEmpty() && uchar(e.worktext.at(0)) > 31 && e.listactive == 0 && e.termecho == 0 &&
            e.worktext.size() == cutSize && !reads.continues)
            e.worktext.prepend(previous);
        previous = e.worktext;
        if (linkTokenTap()) linkTokenTap()(e.worktext);

        if (e.loginstate < 5) {
            switch (run([] { LoginSequence(); })) {
            case Flow::End: return;
            case Flow::Jump: skipHead = true; continue;
            case Flow::Go: break;
            }
        }
        switch (run([&] {
            if (e.guimode == 1) {
                guiemulator();
            } else {
                wy60emulator(reads);
                r.tokenOpen = reads.open;
            }
        })) {
        case Flow::End: return;
        case Flow::Jump: skipHead = true; continue;
        case Flow::Go: break;
        }
        if (!e.typeahead.isEmpty()) trimTypeahead(e.worktext, e.typeahead);
    }
}

unsigned long long receiveCallNumber() { return callDepth > 0 ? callCount : 0; }

std::function<void(const QByteArray&)>& linkTokenTap() {
    static std::function<void(const QByteArray&)> tap;
    return tap;
}
