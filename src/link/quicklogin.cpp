// The quick login window "Login Please:": user name, password and operator code; the
// rest comes from KezLogin.
#include "link/quicklogin.h"

#include "core/configvalues.h"
#include "core/controls.h"
#include "core/debuglog.h"
#include "core/emulmain.h"
#include "core/hooks.h"
#include "core/prompter.h"
#include "core/timinglog.h"
#include "core/ui.h"
#include "link/kezlogin.h"
#include "link/linkui.h"
#include "link/login.h"
#include "link/session.h"
#include "link/terminalreceive.h"
#include "shell/kez.h"

#include <QEvent>
#include <QRadioButton>

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

namespace {
// QPointer turns null by itself when the window is deleted, so quickLoginLoaded stays correct and
// the next quickLogin() builds a new window.
QPointer<QuickLogin>& instance() {
    static QPointer<QuickLogin> p;
    return p;
}

}  // namespace

QuickLogin::QuickLogin(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("QuickLogin"));
    setWindowTitle(QStringLiteral("Login Please:"));
    lblusername = named<QLabel>(this, "lblusername", QStringLiteral("User Name:"));
    txtUserName = named<QLineEdit>(this, "txtUserName");
    lblpassword = named<QLabel>(this, "lblpassword", QStringLiteral("Password:"));
    txtPassword = named<QLineEdit>(this, "txtPassword");
    txtPassword->setEchoMode(QLineEdit::Password);
    txtPassword->setStyleSheet(QStringLiteral("lineedit-password-character: 120"));  // "x"
    Lbloperator = named<QLabel>(this, "Lbloperator", QStringLiteral("Operator Code:"));
    txtOperatorCode = named<QLineEdit>(this, "txtOperatorCode");
    Remember = named<QCheckBox>(this, "Remember", QStringLiteral("Remember Me"));
    cmdok = named<QPushButton>(this, "cmdok", QStringLiteral("OK"));
    cmdcancel = named<QPushButton>(this, "cmdcancel", QStringLiteral("Cancel"));
    cmdadvanced = named<QPushButton>(this, "cmdadvanced", QStringLiteral("Advanced"));

    auto* g = new QGridLayout(this);
    g->addWidget(lblusername, 0, 0);
    g->addWidget(txtUserName, 0, 1, 1, 2);
    g->addWidget(lblpassword, 1, 0);
    g->addWidget(txtPassword, 1, 1, 1, 2);
    g->addWidget(Lbloperator, 2, 0);
    g->addWidget(txtOperatorCode, 2, 1, 1, 2);
    g->addWidget(Remember, 3, 0, 1, 3);
    g->addWidget(cmdok, 4, 0);
    g->addWidget(cmdcancel, 4, 1);
    g->addWidget(cmdadvanced, 4, 2);

    connect(cmdok, &QPushButton::clicked, this, [this] { cmdok_Click(); });
    connect(cmdcancel, &QPushButton::clicked, this, [this] { cmdcancel_Click(); });
    connect(cmdadvanced, &QPushButton::clicked, this, [this] { cmdadvanced_Click(); });
    // Return in the user name or password box submits just like OK.
    connect(txtUserName, &QLineEdit::returnPressed, this, [this] { cmdok_Click(); });
    connect(txtPassword, &QLineEdit::returnPressed, this, [this] { cmdok_Click(); });
}

namespace {
void debugLine(const char* text) {
    if (emul().debugon == 1) DebugWrite(QByteArray(text));
}
}  // namespace

// Run once by quickLogin() right after construction. The operator code comes from the settings
// form, while user name and password come from the shared state.
void QuickLogin::Form_Load() {
    debugLine(" now loading quicklogin....");
    txtOperatorCode->setText(kezLogin().txtoperatorcode->text());
    txtUserName->setText(emul().hostuser);
    txtPassword->setText(emul().hostpassword);
    debugLine(" finished loading quicklogin ....");
}

// Runs each time the window becomes active and refills the boxes from the stored values, so a user
// name or password typed but not yet accepted with OK does not survive a switch to another window.
void QuickLogin::Form_Activate() {
    debugLine(" now activating quicklogin....");
    txtOperatorCode->setText(kezLogin().txtoperatorcode->text());
    txtUserName->setText(emul().hostuser);
    txtPassword->setText(emul().hostpassword);
    linkui::setStatusMessage(QStringLiteral("Please Login Now"));
    if (kezLoaded()) kez().endBusy();
    debugLine(" finished activating quicklogin ....");
}

bool QuickLogin::event(QEvent* e) {
    // The event still goes on to QWidget, which does its own activation work.
    if (e->type() == QEvent::WindowActivate) Form_Activate();
    return QWidget::event(e);
}

// Stores the entries, checks them, chooses the login style and opens the link. Each early return
// leaves the login unstarted or, after a failed connection, unfinished.
void QuickLogin::cmdok_Click() {
    EMULMAIN& e = emul();
    // User name and password are stored before DoEvents and the message box, because either can
    // let the window be activated again, and Form_Activate then refills these boxes from here.
    e.hostuser = txtUserName->text();
    e.hostpassword = txtPassword->text();
    TimingLog(" Clicked OK to Login. ");
    linkui::setStatusMessage(QStringLiteral("Logging on to the Kez Server ..."));
    DoEvents();
    if (Remember->isChecked()) {
        hook::saveConfig();
        MsgBox(QStringLiteral("Configuration ") + e.profilename + QStringLiteral(" has been saved."), vbOKOnly);
        // Unticked after saving, so one tick saves the configuration once and a second OK does not
        // repeat it.
        Remember->setChecked(false);
    }
    KezLogin& k = kezLogin();
    const bool none = k.autologinnone->isChecked();
    // With guimode 0 TerminalOnlySwitch would hide the login forms and set loginstate 5, so a
    // scripted style has to leave that mode before the link opens.
    if (!none && e.guimode == 0) e.guimode = 1;
    // LoginSequence answers the host from the boxes of KezLogin, not from this window, so the
    // entries must be copied there before the connection starts.
    k.txtusername->setText(txtUserName->text());
    k.txtoperatorcode->setText(txtOperatorCode->text());
    k.txtpassword->setText(txtPassword->text());
    // The first blank box stops the login, in the order host, user name, password, account. Host
    // and account have no box here, so they lead to the settings form; the other two only take the
    // focus. A blank account stops NT but not UNIX. Style none skips all these checks.
    if (!none) {
        const auto toSettings = [&](QLineEdit* box) {
            hide();
            k.show();
            k.raise();
            box->setFocus();
        };
        if (k.txthostname->text().trimmed().isEmpty()) return toSettings(k.txthostname);
        if (k.txtusername->text().trimmed().isEmpty()) return txtUserName->setFocus();
        if (k.txtpassword->text().trimmed().isEmpty()) return txtPassword->setFocus();
        if (k.autologinnt->isChecked() && k.txtaccount->text().trimmed().isEmpty()) return toSettings(k.txtaccount);
    }
    // NT and UNIX wait for the user name prompt at state 0; NONE begins at 3 with SSH and at 4
    // otherwise. This must come before ReopenLoginLink, whose terminal-only switch reads the style
    // and may set state 5, which a later assignment would overwrite. AutoLogin makes the same
    // choice, so keep the two in step.
    if (k.autologinnt->isChecked()) e.loginstyle = QStringLiteral("NT"), e.loginstate = 0;
    else if (k.autologinunix->isChecked()) e.loginstyle = QStringLiteral("UNIX"), e.loginstate = 0;
    else e.loginstyle = QStringLiteral("NONE"), e.loginstate = e.hostprotocol == QLatin1String("SSH") ? 3 : 4;
    // When the link is not up, the return comes before hide(), so this path does not itself close
    // the window and the operator can try again.
    if (!ReopenLoginLink()) return;
    hide();
    linkui::setSessionCaption();
    // Works through host text that arrived while the connection was being opened.
    terminalreceive();
}

// Cancel closes the window only while the link is up; without a link it does nothing and the
// window stays.
void QuickLogin::cmdcancel_Click() {
    if (checkstate(emul().sessionnumber) != 0) hide();
}

// Switches to the settings form without storing what was typed here; only OK does that.
void QuickLogin::cmdadvanced_Click() {
    hide();
    KezLogin& k = kezLogin();
    k.show();
    k.raise();
    k.txthostname->setFocus();
}

// Creates the window on first use but does not show it. The pointer is stored before Form_Load
// runs, so a nested call would get this same window. It has no parent, so no other widget deletes
// it.
QuickLogin& quickLogin() {
    if (!instance()) {
        instance() = new QuickLogin;
        instance()->Form_Load();
    }
    return *instance();
}

// Asks without creating, unlike quickLogin().
bool quickLoginLoaded() { return !instance().isNull(); }

// Does nothing when no window exists, since deleting null is allowed. References obtained from
// quickLogin() earlier are invalid afterwards.
void unloadQuickLogin() { delete instance().data(); }
