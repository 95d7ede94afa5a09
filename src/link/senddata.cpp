// senddata and senddatareq: the only ways anything reaches the host.
#include "link/senddata.h"

#include "commandbar/yarsettings.h"
#include "core/debuglog.h"
#include "core/emulmain.h"
#include "core/errors.h"
#include "core/prompter.h"
#include "core/vb.h"
#include "link/keepalive.h"
#include "link/linkui.h"
#include "link/login.h"
#include "link/reconnect.h"
#include "link/session.h"
#include "platform/session/hostsession.h"

#include <QCheckBox>
#include <QDateTime>

namespace {

// 30008 from the session object: the link is lost.
Recovery lostLink(const AppError& err) {
    // Only the lost link gets its own question here; every other error number is left to the
    // normal report.
    if (err.number != HostSession::LinkLost) return Recovery::Report;
    // Yes opens a new session through reconnect(); any other answer goes to Closeout(), which
    // takes the windows down and ends the program.
    if (MsgBox(QStringLiteral("Telnet Communication has been lost, Reset Connection"), vbYesNo) == vbYes)
        reconnect();
    else
        Closeout();
    return Recovery::End;
}

void sendNow(const QByteArray& text, bool command = false) {
    // Looks the object up at each send, because a reconnect changes sessionnumber. An empty entry
    // becomes AppError 91, which the caller's step can handle, instead of a null dereference.
    HostSession* s = sessionTable().at(emul().sessionnumber);
    if (!s) throw AppError(91, QStringLiteral("Object variable not set"));
    if (command)
        s->sendCommand(text);
    else
        s->send(text);
}

// Masking keeps the length: a text of 8 bytes is logged as eight "*".
void logSent(const QByteArray& text, bool masklog) {
    const QByteArray shown = masklog ? QByteArray(text.size(), '*') : text;
    DebugWrite("SENT:<<" + shown + ">>@" + TimeText(QDateTime::currentDateTime()).toLatin1());
}

void busyPointerOnDataScreen() {
    if (emul().DATAON && yarSettings().changepointer->isChecked()) linkui::setDataformBusyPointer(true);
}

// Common body of senddata and sendTelnetCommand. Each step runs only if the one before it
// succeeded, so a send that throws leaves lastanswered as it was. With the link down, a keep-alive
// message is dropped without a notice, while other text brings up the not-sent notice.
void sendData(const QByteArray& text, bool masklog, bool command) {
    EMULMAIN& e = emul();
    Operation op(QStringLiteral("kez.senddata"));
    op.handle(lostLink);
    if (!op.step([&] {
            if (checkstate(e.sessionnumber) != 0)
                sendNow(text, command);
            else if (text != KeepAliveMessage())
                linkui::showNotSent();
        }))
        return;
    // A keep-alive is not an answer from the operator, so it must not mark the current field as
    // answered.
    if (!op.step([&] {
            if (text != KeepAliveMessage()) e.lastanswered = e.fieldcounter;
        }))
        return;
    op.step([&] {
        if (e.debugon != 1) return;
        // A masked text is always logged (as "*"s): whether a line appears must not
        // depend on what the password holds.
        if (masklog || text.contains('p')) logSent(text, masklog);
        busyPointerOnDataScreen();
    });
}

}  // namespace

void senddata(const QByteArray& text, bool masklog) { sendData(text, masklog, false); }

// The command flag selects sendCommand instead of send: doubling byte 255 would turn the IAC that
// opens a command into data.
void sendTelnetCommand(const QByteArray& command) { sendData(command, false, true); }

// Stricter than senddata when the link is down: it shows the notice for any text and returns
// before lastanswered, the log and the pointer are touched.
void senddatareq(const QByteArray& text, bool masklog) {
    EMULMAIN& e = emul();
    Operation op(QStringLiteral("kez.senddata"));
    op.handle(lostLink);
    bool up = false;
    // The state is read inside a step because checkstate throws for a negative session number.
    if (!op.step([&] { up = checkstate(e.sessionnumber) != 0; })) return;
    if (!up) {
        linkui::showNotSent();
        return;
    }
    if (!op.step([&] { sendNow(text); })) return;
    if (!op.step([&] { e.lastanswered = e.fieldcounter; })) return;
    if (!op.step([&] {
            if (e.debugon == 1) logSent(text, masklog);
        }))
        return;
    op.step([] { busyPointerOnDataScreen(); });
}
