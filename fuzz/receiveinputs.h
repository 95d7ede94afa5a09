#pragma once
// One input through the receive road, as its fuzz programs run it; the regression
// tests replay kept inputs through the same functions.
//
// The first byte of an input sets the road's state: bits 0-1 the size of the chunks
// the host text arrives in (1, 16, 512 or 64 KiB bytes), bit 2 DATAON, bit 3 MENUSON,
// bit 4 CHECKZZ, bit 5 the terminal echo, bits 6-7 the host version level (0, 2, 4 or
// 6: what the level command V and the level-gated replies read). The rest is the host
// text.
#include "core/apperror.h"
#include "core/emulmain.h"
#include "core/prompter.h"
#include "link/handover.h"
#include "link/receiveroad.h"
#include "link/session.h"
#include "link/terminalreceive.h"
#include "terminal/terminal.h"

#include <QApplication>
#include <QByteArray>
#include <QDialog>
#include <QEvent>
#include <cstdlib>

namespace fuzzroad {

// A fresh state block with session entry 1 (not connected: what the road sends back
// goes nowhere), the login finished, and every box answered Cancel.
inline void freshRoad(int guimode, uchar flags) {
    resetEmul();
    InitSharedState();
    receiveRoad().resetAll();
    sessionTable().clear();
    resetTermwind();
    EMULMAIN& e = emul();
    e.loginstate = 5;
    e.guimode = guimode;
    e.DATAON = (flags & 4) != 0;
    e.MENUSON = (flags & 8) != 0;
    e.CHECKZZ = (flags & 16) != 0 ? 1 : 0;
    e.termecho = (flags & 32) != 0 ? -1 : 0;
    e.hostversion = 2 * (flags >> 6);
    createsession(1);
}

// The operator of a replay: a modal dialog the road opens (the operator prompt waits in
// its own event loop) is cancelled as soon as it shows, so that nothing waits for a
// person. Installed for the duration of one input.
class CancelDialogs : public QObject {
public:
    CancelDialogs() {
        if (qApp) qApp->installEventFilter(this);
    }
    ~CancelDialogs() override {
        if (qApp) qApp->removeEventFilter(this);
    }
    bool eventFilter(QObject* o, QEvent* ev) override {
        if (ev->type() == QEvent::Show)
            if (auto* d = qobject_cast<QDialog*>(o); d && d->isModal())
                QMetaObject::invokeMethod(d, &QDialog::reject, Qt::QueuedConnection);
        return false;
    }
};

inline qsizetype chunkSize(uchar flags) {
    static constexpr qsizetype sizes[] = {1, 16, 512, 65536};
    return sizes[flags & 3];
}

// Nothing the host sends may make the road keep more than its limit.
inline void checkBounded(qsizetype chunk) {
    const EMULMAIN& e = emul();
    if (e.HOLDTEXT.size() > MaxHeldText + chunk || e.receivebuffer.size() > MaxHeldText + chunk) std::abort();
}

}  // namespace fuzzroad

// The whole road: each chunk through the Received hand-over (HOLDTEXT, the hold rules,
// terminalreceive, the interpreters), then one more terminalreceive for what waits.
inline void fuzzReceiveInput(const QByteArray& input, int guimode) {
    fuzzroad::CancelDialogs operatorCancels;
    ScriptedPrompter prompts;
    setPrompter(&prompts);
    const uchar flags = input.isEmpty() ? 0 : uchar(input.at(0));
    fuzzroad::freshRoad(guimode, flags);
    const QByteArray text = input.mid(1);
    const qsizetype chunk = fuzzroad::chunkSize(flags);
    for (qsizetype i = 0; i < text.size(); i += chunk) {
        receiveText(text.mid(i, chunk));
        fuzzroad::checkBounded(chunk);
    }
    terminalreceive();
    fuzzroad::checkBounded(chunk);
    setPrompter(nullptr);
}

// Telnet negotiation with the token cutter, as terminalreceive runs them, without the
// interpreters: every step must consume bytes or stop, and a token must lie inside
// the buffer. Picktext then cuts a copy of the same text and must agree.
inline void fuzzTelnetInput(const QByteArray& input) {
    ScriptedPrompter prompts;
    setPrompter(&prompts);
    const uchar flags = input.isEmpty() ? 0 : uchar(input.at(0));
    fuzzroad::freshRoad((flags & 64) != 0 ? 1 : 0, flags);
    const QByteArray buf = input.mid(1);
    ReceiveRoad r;
    for (qsizetype steps = 0; r.pos < buf.size(); ++steps) {
        if (steps > buf.size() + 1) std::abort();  // no progress: a hang
        if (r.pos >= r.dataTo && uchar(buf.at(r.pos)) == telnet::IAC) {
            const qsizetype before = r.pos;
            bool complete = false;
            try {
                complete = telnetNegotiate(buf, r);
            } catch (const AppError&) {
                break;  // a failed answer ends the call, as in the road
            }
            if (!complete) break;
            if (r.pos < before || r.pos > buf.size()) std::abort();
            if (r.pos >= buf.size()) break;
        }
        const qsizetype len = pickLength(buf, r);
        if (len <= 0) break;
        if (len > buf.size() - r.pos) std::abort();
        r.pos += len;
    }

    QByteArray copy = buf;
    for (int i = 0; i <= buf.size() && !copy.isEmpty(); ++i) {
        long cut = -1;
        const qsizetype before = copy.size();
        const QByteArray token = Picktext(1, cut, copy);
        if (token.isEmpty()) break;
        if (cut != token.size() || copy.size() != before - token.size()) std::abort();
    }
    setPrompter(nullptr);
}
