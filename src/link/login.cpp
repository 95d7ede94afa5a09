// Opening the host link and the login start without a form.
#include "link/login.h"

#include "core/emulmain.h"
#include "core/errors.h"
#include "core/prompter.h"
#include "core/timinglog.h"
#include "core/ui.h"
#include "dashboard/dashpanes.h"
#include "link/kezlogin.h"
#include "link/linkui.h"
#include "link/quicklogin.h"
#include "link/session.h"
#include "link/terminalreceive.h"
#include "platform/session/hostsession.h"
#include "shell/dataform.h"
#include "shell/kez.h"

#include <QLineEdit>
#include <QRadioButton>

namespace {

bool isSsh() { return emul().hostprotocol == QLatin1String("SSH"); }

// The connect point: without a host the settings form comes up instead.
bool noHost() {
    const QString& h = emul().hostname;
    if (!h.isEmpty() && h != QLatin1String("NULL")) return false;
    KezLogin& k = kezLogin();
    k.show();
    k.raise();
    return true;
}

// Step 9, the failure: a refused login is only reported; any other failure asks
// whether to try again (Yes: the operator retries from the settings form; No: "nt" in
// mode 0, else the result 2). The session is disconnected after the question.
int connectFailed(const AppError* err, int flag) {
    EMULMAIN& e = emul();
    if (err && err->number == HostSession::LoginRefused) {
        dconnect(e.sessionnumber);
        MsgBox(QStringLiteral("Invalid User Name or Password"), vbOKOnly);
        return 0;
    }
    const QString message = err ? err->description : QString();
    const int answer =
        MsgBox(message + QStringLiteral("\r\nFailed to Connect to ") + e.hostname + QStringLiteral(", Try Again ?"), vbYesNo);
    dconnect(e.sessionnumber);
    if (answer == vbYes) {
        e.hostname.clear();
        noHost();
        return 0;
    }
    if (flag == 0) {
        e.loginstyle = QStringLiteral("nt");
        return 0;
    }
    return 2;
}
}  // namespace

int OpenTelnetConnection(int flag) {
    EMULMAIN& e = emul();
    e.hostname = kezLogin().txthostname->text();
    TimingLog(" Open Telnet Connection.");
    TimingLog(" Telnet Host:" + e.hostname.toUtf8() + "Protocol:" + e.hostprotocol.toUtf8());
    linkui::setStatusMessage(QStringLiteral("Now Opening Telnet/SSH..."));
    try {
        setprotocol(e.hostprotocol, e.sessionnumber);
    } catch (const AppError& err) {
        return connectFailed(&err, flag);
    }
    if (noHost()) return 0;

    const QString styleBefore = e.loginstyle;
    tconnect(e.sessionnumber, e.hostname, e.hostport);
    bool up = false;
    for (int poll = 0; poll < 100; ++poll) {
        if (checkstate(e.sessionnumber) != 0) {
            up = true;
            break;
        }
        if (e.connectreported) break;  // tconnect has already reported this failure
        DoEvents();
        dconnect(e.sessionnumber);
    }
    if (up) {
        TimingLog(" Telnet Connected. ");
        linkui::setStatusMessage(QStringLiteral("Telnet Connected ..."));
        if (e.guimode == 0)
            linkui::setDataformCaption(QStringLiteral("Connected in Terminal Mode."));
        else
            linkui::showConnected();
        return 0;
    }
    linkui::showDisconnected();

    // The polls ran out with no error: ask here.
    if (!e.connectreported) return connectFailed(nullptr, flag);
    // tconnect asked the question (or showed the refused login): act on the answer.
    if (e.hostname.isEmpty()) {  // Yes: the operator retries from the settings form
        noHost();
        return 0;
    }
    if (e.loginstyle == QLatin1String("nt") && styleBefore != QLatin1String("nt") && flag != 0) {
        e.loginstyle = styleBefore;  // No with flag 1: only the result tells
        return 2;
    }
    return 0;
}

bool TerminalOnlySwitch() {
    EMULMAIN& e = emul();
    const bool terminalOnly = (kezLogin().txtaccount->text().isEmpty() && isSsh()) ||
                              (e.loginstyle == QLatin1String("NONE") && !isSsh()) || e.guimode == 0;
    if (!terminalOnly) return false;
    Dataform& d = dataform();
    d.termwind->setVisible(true);
    showTerminalPane();
    e.dockterminal = 12;
    d.termwind->setEnabled(true);
    d.termwind->setFocus();
    e.loginstate = 5;
    kezLogin().hide();
    quickLogin().hide();
    return true;
}

bool ReopenLoginLink() {
    linkui::setStatusMessage(QStringLiteral("Now cleaning up old session..."));
    dconnect(emul().sessionnumber);
    TerminalOnlySwitch();
    OpenTelnetConnection(1);
    linkui::setStatusMessage(QStringLiteral("Now loading Kez Menus..."));
    return checkstate(emul().sessionnumber) != 0;
}

void AutoLogin() {
    EMULMAIN& e = emul();
    KezLogin& k = kezLogin();
    TimingLog(" Clicked OK to Login. ");
    linkui::setStatusMessage(QStringLiteral("Logging on to the Kez Server ..."));
    DoEvents();
    if (!k.autologinnone->isChecked() && e.guimode == 0) e.guimode = 1;
    // The login style and where the scripted login starts.
    if (k.autologinnt->isChecked()) {
        e.loginstyle = QStringLiteral("NT");
        e.loginstate = 0;
    } else if (k.autologinunix->isChecked()) {
        e.loginstyle = QStringLiteral("UNIX");
        e.loginstate = 0;
    } else {
        // SSH logs the user in itself: the host starts at the account stage.
        e.loginstyle = QStringLiteral("NONE");
        e.loginstate = isSsh() ? 3 : 4;
    }
    if (!ReopenLoginLink()) return;
    linkui::setSessionCaption({e.hostsession});
    // Host text that arrived during the wait.
    terminalreceive();
}
