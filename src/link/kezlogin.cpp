// The login settings form: the live store of the connection and login settings, its
// filling from the settings, its checks and OK.
#include "link/kezlogin.h"

#include "core/configvalues.h"
#include "core/controls.h"
#include "core/emulmain.h"
#include "core/errors.h"
#include "core/hooks.h"
#include "core/prompter.h"
#include "core/settings.h"
#include "core/ui.h"
#include "core/vb.h"
#include "link/keepalive.h"
#include "link/linkui.h"
#include "link/quicklogin.h"
#include "link/reconnect.h"
#include "link/session.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <cmath>
#include <type_traits>
#include <vector>

namespace {
// The pointer becomes null by itself when the form is deleted, so a later kezLogin() builds a new
// form instead of returning a dead one.
QPointer<KezLogin>& instance() {
    static QPointer<KezLogin> p;
    return p;
}

QLineEdit* passwordBox(QWidget* parent, const char* name) {
    QLineEdit* e = named<QLineEdit>(parent, name);
    e->setEchoMode(QLineEdit::Password);
    e->setStyleSheet(QStringLiteral("lineedit-password-character: 120"));  // "x"
    return e;
}

}  // namespace

// Builds the controls, lays them out and connects them, but leaves the boxes empty: kezLogin()
// calls Form_Load afterwards to fill them. Each control has a parent inside the form, so deleting
// the form deletes them all.
KezLogin::KezLogin(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("KezLogin"));
    setWindowTitle(QStringLiteral("Kez Login Settings"));

    auto* loginGroup = new QGroupBox(QStringLiteral("Login Settings:"), this);
    auto* lf = new QFormLayout(loginGroup);
    txtusername = named<QLineEdit>(loginGroup, "txtusername");
    txtpassword = passwordBox(loginGroup, "txtpassword");
    txtaccount = named<QLineEdit>(loginGroup, "txtaccount");
    useloginoper = named<QCheckBox>(loginGroup, "useloginoper", QStringLiteral("Use Login User as Operator"));
    txtoperatorcode = named<QLineEdit>(loginGroup, "txtoperatorcode");
    txtoperatorpassword = passwordBox(loginGroup, "txtoperatorpassword");
    auto* styleGroup = new QGroupBox(QStringLiteral("Kez Auto Login Style"), loginGroup);
    auto* sl = new QHBoxLayout(styleGroup);
    autologinnt = named<QRadioButton>(styleGroup, "autologinnt", QStringLiteral("NT Style"));
    autologinunix = named<QRadioButton>(styleGroup, "autologinunix", QStringLiteral("Unix Style"));
    autologinnone = named<QRadioButton>(styleGroup, "autologinnone", QStringLiteral("None:"));
    exclusive({autologinnt, autologinunix, autologinnone});
    for (auto* r : {autologinnt, autologinunix, autologinnone}) sl->addWidget(r);
    saveuser = named<QCheckBox>(loginGroup, "saveuser", QStringLiteral("Save User Name and Password"));
    Showlogin = named<QCheckBox>(loginGroup, "Showlogin", QStringLiteral("Show Login Screen"));
    KeepAliveInterval = named<QLineEdit>(loginGroup, "KeepAliveInterval");
    lf->addRow(QStringLiteral("User Name:"), txtusername);
    lf->addRow(QStringLiteral("Password:"), txtpassword);
    lf->addRow(QStringLiteral("Account:"), txtaccount);
    lf->addRow(useloginoper);
    lf->addRow(QStringLiteral("Operator:"), txtoperatorcode);
    lf->addRow(QStringLiteral("Operator Password:"), txtoperatorpassword);
    lf->addRow(styleGroup);
    lf->addRow(saveuser);
    lf->addRow(Showlogin);
    lf->addRow(QStringLiteral("Keep Alive Interval:"), KeepAliveInterval);

    auto* commGroup = new QGroupBox(QStringLiteral("Communication Settings:"), this);
    auto* cf = new QFormLayout(commGroup);
    txthostname = named<QLineEdit>(commGroup, "txthostname");
    txthostport = named<QLineEdit>(commGroup, "txthostport");
    auto* protoGroup = new QGroupBox(QStringLiteral("Protocol:"), commGroup);
    auto* pl = new QHBoxLayout(protoGroup);
    telnetprotocol = named<QRadioButton>(protoGroup, "telnetprotocol", QStringLiteral("Telnet"));
    sshprotocol = named<QRadioButton>(protoGroup, "sshprotocol", QStringLiteral("SSH"));
    sslprotocol = named<QRadioButton>(protoGroup, "sslprotocol", QStringLiteral("SSL"));
    exclusive({telnetprotocol, sshprotocol, sslprotocol});
    for (auto* r : {telnetprotocol, sshprotocol, sslprotocol}) pl->addWidget(r);
    cf->addRow(QStringLiteral("Host Name:"), txthostname);
    cf->addRow(QStringLiteral("Host Port:"), txthostport);
    cf->addRow(protoGroup);

    auto* odbcGroup = new QGroupBox(QStringLiteral("ODBC Settings:"), this);
    auto* of = new QFormLayout(odbcGroup);
    useloginuser = named<QCheckBox>(odbcGroup, "useloginuser", QStringLiteral("Use Login User as ODBC User"));
    odbcusername = named<QLineEdit>(odbcGroup, "odbcusername");
    odbcpassword = passwordBox(odbcGroup, "odbcpassword");
    unidkpath = named<QLineEdit>(odbcGroup, "unidkpath");
    of->addRow(useloginuser);
    of->addRow(QStringLiteral("User Name:"), odbcusername);
    of->addRow(QStringLiteral("Password:"), odbcpassword);
    of->addRow(QStringLiteral("UniDK Path :"), unidkpath);

    cmdok = named<QPushButton>(this, "cmdok", QStringLiteral("OK"));
    cmdcancel = named<QPushButton>(this, "cmdcancel", QStringLiteral("Cancel"));
    prglogin = named<QProgressBar>(this, "prglogin");

    // These inner layouts start without a parent; the form's own layout takes them over when they
    // are added to it below.
    auto* left = new QVBoxLayout;
    left->addWidget(loginGroup);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdok);
    buttons->addWidget(cmdcancel);
    left->addLayout(buttons);
    left->addWidget(new QLabel(QStringLiteral("Remember to use File/Save to save your configuration for future use."), this));
    auto* right = new QVBoxLayout;
    right->addWidget(commGroup);
    right->addWidget(odbcGroup);
    right->addWidget(prglogin);
    auto* top = new QHBoxLayout(this);
    top->addLayout(left);
    top->addLayout(right);

    connect(cmdok, &QPushButton::clicked, this, [this] { cmdok_Click(); });
    connect(cmdcancel, &QPushButton::clicked, this, [this] { cmdcancel_Click(); });
    for (QLineEdit* box : {txthostname, txtusername, txtpassword, txtaccount})
        connect(box, &QLineEdit::returnPressed, this, [this] { cmdok_Click(); });
    // The clicked signal comes from a user's click and not from setChecked, so Form_Load can tick
    // these boxes without running the handlers. It calls governed itself instead.
    connect(useloginoper, &QCheckBox::clicked, this, [this] { useloginoper_Click(); });
    connect(useloginuser, &QCheckBox::clicked, this, [this] { useloginuser_Click(); });
}

namespace {
QString setting(const QString& name) { return ReadConfigValue(name).toString(); }

// Form_Load is the caller, hence the operation's name. The value starts empty, so a read that
// assigns nothing leaves the password box blank.
QString storedPassword(const QString& name) {
    QString value;
    Operation op(QStringLiteral("Form_Load"));
    op.step([&] { value = hook::readStoredPassword(name); });
    return value;
}

// The number a box's text begins with (blanks ignored; none gives 0), as a whole number.
double leadingNumber(const QLineEdit* box) { return std::round(Val(box->text())); }

// Takes USER, or LOGNAME when USER is unset or empty, cut to 255 characters. With USER unset and
// LOGNAME holding "kim" the result is "kim"; with neither set it is empty.
QString signedInUser() {
    QString user = qEnvironmentVariable("USER");
    if (user.isEmpty()) user = qEnvironmentVariable("LOGNAME");
    return user.left(255);
}

// Applies one "Use Login User" box to the two boxes it controls. Ticked, they receive a and b and
// are locked; unticked, they are only unlocked and keep their text, so a and b do not matter then.
void governed(QCheckBox* box, QLineEdit* first, QLineEdit* second, const QString& a, const QString& b) {
    if (box->isChecked()) {
        first->setText(a);
        second->setText(b);
    }
    first->setEnabled(!box->isChecked());
    second->setEnabled(!box->isChecked());
}
}  // namespace

// Fills the boxes from two sources: a value already in the shared state wins over the stored
// setting for port, protocol, host, account and login style. The order counts: the port is filled
// before the protocol may supply a default, and the two tick boxes are set before the boxes they
// control.
void KezLogin::Form_Load() {
    EMULMAIN& e = emul();
    // 1. user name and password
    if (!e.hostuser.isEmpty()) {
        txtusername->setText(e.hostuser);
        txtpassword->setText(e.hostpassword);
    } else {
        // No user is known yet, so just the name is suggested and the password box is left alone.
        txtusername->setText(signedInUser());
    }
    // 2-3. port and protocol
    txthostport->setText(!e.autoport.isEmpty() ? e.autoport : setting(QStringLiteral("HostPort")));
    // Three sources in rising order: the stored setting, Telnet when that is empty, then
    // autoprotocol when it is given. With an empty setting and autoprotocol "SSH" the SSH button
    // goes on.
    QString protocol = setting(QStringLiteral("HostProtocol"));
    if (protocol.isEmpty()) protocol = QStringLiteral("Telnet");
    if (!e.autoprotocol.isEmpty()) protocol = e.autoprotocol;
    // (hostprotocol itself is given by start-up from the same values)
    QString defaultPort;
    // Stays null for a name that matches none of the three exactly, including one in different
    // case such as "ssh". The buttons and the port are then left as they are.
    QRadioButton* on = nullptr;
    if (protocol == QLatin1String("Telnet")) on = telnetprotocol, defaultPort = QStringLiteral("23");
    else if (protocol == QLatin1String("SSH")) on = sshprotocol, defaultPort = QStringLiteral("22");
    else if (protocol == QLatin1String("SSL")) on = sslprotocol, defaultPort = QStringLiteral("992");
    if (on) {
        for (QRadioButton* r : {telnetprotocol, sshprotocol, sslprotocol}) r->setChecked(r == on);
        // Only an empty port box gets the default: SSH without a port gives 22, while a stored
        // 2222 stays.
        if (txthostport->text().isEmpty()) txthostport->setText(defaultPort);
    }
    // 4. the two "Use Login User" boxes
    useloginuser->setChecked(Val(setting(QStringLiteral("UseLoginUser"))) != 0);
    // The stored text is read as a number, so "1" ticks the box, and "0", a missing value or plain
    // words leave it unticked.
    useloginoper->setChecked(Val(setting(QStringLiteral("UseLoginOper"))) != 0);
    // 5. host and account
    txthostname->setText(!e.autohostname.isEmpty() ? e.autohostname : setting(QStringLiteral("Hostname")));
    txtaccount->setText(!e.autoaccount.isEmpty() ? e.autoaccount : setting(QStringLiteral("Account")));
    // 6-7. operator and database boxes
    if (useloginoper->isChecked()) {
        governed(useloginoper, txtoperatorcode, txtoperatorpassword, e.hostuser, e.hostpassword);
    } else {
        txtoperatorcode->setText(setting(QStringLiteral("Operator")));
        txtoperatorpassword->setText(storedPassword(QStringLiteral("OperatorPass")));
        // The box is unticked here, so this call just unlocks the two boxes and the empty
        // arguments are not used; the text set above stays.
        governed(useloginoper, txtoperatorcode, txtoperatorpassword, {}, {});
    }
    if (useloginuser->isChecked()) {
        governed(useloginuser, odbcusername, odbcpassword, e.hostuser, e.hostpassword);
    } else {
        odbcusername->setText(setting(QStringLiteral("ODBCUser")));
        odbcpassword->setText(storedPassword(QStringLiteral("ODBCPassword")));
        governed(useloginuser, odbcusername, odbcpassword, {}, {});
    }
    // 8. UniDK path
    unidkpath->setText(QLatin1String(configdefault::UniDKPath));
    // 9. login style
    const QString style = !e.autologinstyle.isEmpty() ? e.autologinstyle : setting(QStringLiteral("Login"));
    // An unknown style name gives null, and the radio buttons then keep their present state.
    QRadioButton* styleOn = style == QLatin1String("NT")     ? autologinnt
                            : style == QLatin1String("UNIX") ? autologinunix
                            : style == QLatin1String("NONE") ? autologinnone
                                                             : nullptr;
    if (styleOn)
        for (QRadioButton* r : {autologinnt, autologinunix, autologinnone}) r->setChecked(r == styleOn);
}

// Copies the boxes into the shared state, checks them, settles style, keep-alive and protocol,
// then starts the link. The first copy comes before the checks, so a refused OK has already
// replaced the shared user, passwords, port and account; loginstyle, loginstate and hostprotocol
// change only once the checks have passed.
void KezLogin::cmdok_Click() {
    EMULMAIN& e = emul();
    // 1. the shared fields, before any check
    e.hostuser = txtusername->text();
    e.hostpassword = txtpassword->text();
    // Kept as a double until its range is known, because converting an out-of-range double to int
    // is undefined. "22.6" rounds to 23, an empty box gives 0, and 70000 is stored as 0 and then
    // refused in step 3.
    const double port = leadingNumber(txthostport);
    e.hostport = port >= 0 && port <= 65535 ? int(port) : 0;
    e.odbcuser = odbcusername->text();
    e.odbcpassword = odbcpassword->text();
    e.account = txtaccount->text();
    e.operatorcode = txtoperatorcode->text();
    // Read once, as it governs both the switch to GUI mode and whether the login checks run at
    // all.
    const bool none = autologinnone->isChecked();
    // 2.
    if (!none && e.guimode == 0) e.guimode = 1;
    // 3. checks
    const auto fail = [](const char* message, QWidget* focus) {
        // The focus moves after the message, so the user lands on the control to correct. The
        // lambda returns nothing, which lets the checks below leave the method with "return
        // fail(...)".
        MsgBox(QLatin1String(message), vbOKOnly);
        focus->setFocus();
    };
    if (port < 0 || port > 65535) {
        // A port the link cannot use is refused here rather than cut down to 16 bits.
        fail("Host Port must be a number from 0 to 65535", txthostport);
        return;
    }
    if (!none) {
        // The checks stop at the first failure, so one message appears per OK. SSH is tested first
        // because filling in the other boxes could not make that combination acceptable.
        if (sshprotocol->isChecked())
            return fail("You should set Auto Login Style to NONE when using SSH Protocol.", autologinnone);
        if (txthostname->text().trimmed().isEmpty()) return fail("Must enter Host Name", txthostname);
        if (txtusername->text().trimmed().isEmpty()) return fail("Must enter User Name", txtusername);
        if (txtpassword->text().trimmed().isEmpty()) return fail("Must enter Password", txtpassword);
        // The account is required for the NT style alone; the Unix style goes on with an empty
        // one.
        if (autologinnt->isChecked() && txtaccount->text().trimmed().isEmpty())
            return fail("Must enter Account for NT", txtaccount);
    }
    // 4. login style
    if (autologinnt->isChecked()) e.loginstyle = QStringLiteral("NT"), e.loginstate = 0;
    else if (autologinunix->isChecked()) e.loginstyle = QStringLiteral("UNIX"), e.loginstate = 0;
    else e.loginstyle = QStringLiteral("NONE"), e.loginstate = 4;
    // 5.
    prglogin->setValue(0);
    prglogin->setVisible(true);
    // 6. keep-alive, only while "Send Keep Alives" is checked
    KeepAliveSettingsOk();
    // 7. protocol
    if (sshprotocol->isChecked()) e.hostprotocol = QStringLiteral("SSH");
    else if (sslprotocol->isChecked()) e.hostprotocol = QStringLiteral("SSL");
    else if (telnetprotocol->isChecked()) e.hostprotocol = QStringLiteral("Telnet");
    // 8. start the login
    if (e.hostprotocol == QLatin1String("SSH") || e.loginstyle != QLatin1String("NONE")) {
        // Overrides the 0 or 4 set in step 4. SSH comes this way even with style NONE, which is
        // the one style the checks allow for it; Telnet and SSL come this way only with an
        // automatic login.
        e.loginstate = -1;
        QuickLogin& q = quickLogin();
        q.show();
        q.raise();
        q.activateWindow();
        hide();
        q.cmdok->setFocus();
        dconnect(e.sessionnumber);
        // With both flags off, Keepalivetimer_Timer sends nothing until one of them is set again,
        // so no keep-alive falls into the login.
        e.MENUSON = false;
        e.DATAON = false;
    } else {
        // Reached with style NONE and a protocol other than SSH; loginstate is still the 4 from
        // step 4 when this call begins.
        reconnect();
    }
}

// With state 0 the click does nothing and the form stays open. Hiding restores nothing: edited
// boxes keep their text, and the shared fields hold what the last OK wrote.
void KezLogin::cmdcancel_Click() {
    if (checkstate(emul().sessionnumber) != 0) hide();
}

// Copies what is typed in the login boxes now, whereas Form_Load copies from the shared state. The
// copy is made at the click, so later typing in the user name box does not carry over by itself.
void KezLogin::useloginoper_Click() {
    governed(useloginoper, txtoperatorcode, txtoperatorpassword, txtusername->text(), txtpassword->text());
}

void KezLogin::useloginuser_Click() {
    governed(useloginuser, odbcusername, odbcpassword, txtusername->text(), txtpassword->text());
}

// The pointer is stored before Form_Load runs, so code reached from there that calls kezLogin()
// gets this same form and does not create a second. The form has no parent and lives until
// unloadKezLogin.
KezLogin& kezLogin() {
    if (!instance()) {
        instance() = new KezLogin;
        instance()->Form_Load();
    }
    return *instance();
}

// Looks without creating, so a caller can ask about the form and not bring it into being.
bool kezLoginLoaded() { return !instance().isNull(); }

// Deleting a null pointer is harmless, so this may be called when no form exists. References
// obtained earlier from kezLogin() are invalid afterwards.
void unloadKezLogin() { delete instance().data(); }
