/*
 * Turns the link's progress into captions, status texts, a pointer shape and command states,
 * looking up the form and the menu commands again on each call. Displayed text doubles as state:
 * showConnected and showLoggedIn read back the caption or status and replace it only when it is
 * one of the link's own texts. The keep-alive timer and check mark have fallbacks here for the
 * time when the form or the command bar is absent.
 */
#include "link/linkui.h"

#include "commandbar/commandchecks.h"
#include "core/controls.h"
#include "core/emulmain.h"
#include "dashboard/dashpanes.h"
#include "dashboard/sessionpane.h"
#include "link/kezlogin.h"
#include "link/session.h"
#include "platform/commandbars/commandbars.h"
#include "shell/kez.h"

#include <QApplication>
#include <QDockWidget>
#include <QTimer>
#include <QWidget>

namespace {

constexpr int OpenSessionId = 1037;
constexpr int SendKeepAlivesId = 1079;

QWidget* dataformWindow() { return findNamedWidget(QStringLiteral("Dataform")); }

CommandBarControl* keepAliveCommand() { return menuCommand(SendKeepAlivesId); }

// The check mark while the command bar is not there.
bool keepAliveMark = false;

}  // namespace

namespace linkui {

void setDataformCaption(const QString& text) {
    if (QWidget* form = dataformWindow()) form->setWindowTitle(text);
}

// An empty part still brings its dash: name S1, an empty account and the part X give "S1--X".
QString sessionCaption(const QStringList& after) {
    const EMULMAIN& e = emul();
    QString caption = getname(e.sessionnumber) + u'-' + e.account;
    for (const QString& part : after) caption += u'-' + part;
    return caption;
}

void setSessionCaption(const QStringList& after) { setDataformCaption(sessionCaption(after)); }

void setStatusMessage(const QString& text) {
    if (kezLoaded()) kez().setMessage(text);
}

namespace {
// Written by showDisconnected and compared by showConnected, so both must use this one constant.
const QString DisconnectedText = QStringLiteral("Disconnected");
}

void showDisconnected() {
    setDataformCaption(DisconnectedText);
    setStatusMessage(DisconnectedText);
}

void showConnected() {
    if (QWidget* form = dataformWindow(); form && form->windowTitle() == DisconnectedText) setSessionCaption();
}

void showLoggedIn() {
    if (!kezLoaded()) return;
    // These must equal, letter for letter, the texts set during the login here and in the login
    // and quick login code; a text reworded only there would stay on the status bar after the
    // login.
    static const QStringList loginTexts = {QStringLiteral("Now loading Kez Menus..."), QStringLiteral("Telnet Connected ..."),
                                           QStringLiteral("Now Opening Telnet/SSH..."), QStringLiteral("Logging on to the Kez Server ..."),
                                           QStringLiteral("Now cleaning up old session..."), QStringLiteral("Please Login Now")};
    if (loginTexts.contains(kez().message()))
        setStatusMessage(QStringLiteral("Operator:") + emul().operatorref + QStringLiteral(" Ready"));
}

void showNotSent() { setStatusMessage(QStringLiteral("Disconnected - not sent to the host")); }

void setDataformBusyPointer(bool busy) {
    QWidget* form = dataformWindow();
    if (!form) return;
    if (busy)
        form->setCursor(Qt::WaitCursor);
    else
        form->unsetCursor();
}

bool dataformBusyPointer() {
    QWidget* form = dataformWindow();
    // Without a cursor of its own a widget reports its parent's, so WA_SetCursor is tested first
    // to ignore an inherited hourglass.
    return form && form->testAttribute(Qt::WA_SetCursor) && form->cursor().shape() == Qt::WaitCursor;
}

void showSessionManagerPane() { showPane(SessionManagerPaneId); }

void showKezLoginForm() { kezLogin().show(); }

QTimer* keepAliveTimer() {
    if (QWidget* form = dataformWindow())
        if (auto* t = form->findChild<QTimer*>(QStringLiteral("Keepalivetimer"))) return t;
    // Built once, on the first call that finds no timer on the form, and owned by qApp, which must
    // exist by then. A later call can return the form's timer instead, so ask again rather than
    // keep the pointer.
    static QTimer* own = [] {
        auto* t = new QTimer(qApp);
        t->setObjectName(QStringLiteral("Keepalivetimer"));
        return t;
    }();
    return own;
}

bool keepAliveCommandChecked() {
    if (CommandBarControl* c = keepAliveCommand()) return c->checked();
    return keepAliveMark;
}

void setKeepAliveCommandChecked(bool checked) {
    // The mark is stored even when the command exists, so that the last value set here still
    // answers once the command bar is gone.
    keepAliveMark = checked;
    if (CommandBarControl* c = keepAliveCommand()) c->setChecked(checked);
}

void enableOpenSessionCommand() {
    if (CommandBarControl* c = menuCommand(OpenSessionId)) c->setEnabled(true);
}

}  // namespace linkui
