// Minimal stand-in of the login settings form: the named controls and their values,
// no behaviour yet.
#include "link/kezlogin.h"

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
#include <type_traits>
#include <vector>

namespace {
// A guarded pointer, so that after unloadKezLogin it reads as null and the next use creates the
// form anew.
QPointer<KezLogin>& instance() {
    static QPointer<KezLogin> p;
    return p;
}

// Creates a control under parent and gives it the member's name as object name, by which Qt's
// findChild can locate it. The caption goes to buttons, check boxes and radio buttons only; the
// test is made at compile time because a QProgressBar has no setText, and a plain "if" would not
// compile for it.
template <class W>
W* named(QWidget* parent, const char* name, const QString& caption = {}) {
    W* w = new W(parent);
    w->setObjectName(QLatin1String(name));
    if constexpr (std::is_base_of_v<QAbstractButton, W>) w->setText(caption);
    else (void)caption;
    return w;
}

// The echo mode does the masking and the style sheet only picks the character shown; text() still
// returns what was typed.
QLineEdit* passwordBox(QWidget* parent, const char* name) {
    QLineEdit* e = named<QLineEdit>(parent, name);
    e->setEchoMode(QLineEdit::Password);
    e->setStyleSheet(QStringLiteral("lineedit-password-character: 120"));  // "x"
    return e;
}

// Radios of one group exclude each other, yet code may clear them all.
void exclusive(std::initializer_list<QRadioButton*> group) {
    // The lambdas below outlive this call, but the array behind an initializer_list does not, so
    // the pointers are copied into a vector that each lambda captures by value.
    std::vector<QRadioButton*> all(group);
    for (QRadioButton* r : all) {
        // Qt refuses to uncheck the checked button of an auto-exclusive group, which would stop
        // code from clearing them all. The toggled handler takes over the exclusion.
        r->setAutoExclusive(false);
        QObject::connect(r, &QRadioButton::toggled, r, [r, all](bool on) {
            // This also ends the recursion: when NT goes on, Unix is cleared, its own
            // toggled(false) arrives here and returns without touching the others.
            if (!on) return;
            for (QRadioButton* o : all)
                if (o != r) o->setChecked(false);
        });
    }
}
}  // namespace

// Builds the same named controls as the full form, but the only connections are those made by
// exclusive(). Pressing OK, Cancel or Enter therefore starts nothing, and ticking a "Use Login
// User" box neither copies nor locks.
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
    // Each exclusive() call covers just the buttons listed in it, so choosing a login style leaves
    // the protocol buttons alone. No button is on at first.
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

    // Created without a parent; the addLayout calls at the end hand these layouts to the form's
    // own layout, which then owns them.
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
}

// Nothing fills the boxes after construction, so they are empty until other code writes to them;
// those values then last as long as the instance.
KezLogin& kezLogin() {
    if (!instance()) instance() = new KezLogin;
    return *instance();
}

// Tests the pointer directly, because going through kezLogin() would create the form and make the
// answer true every time.
bool kezLoginLoaded() { return !instance().isNull(); }

// Drops the form together with its values, so the next kezLogin() starts from empty boxes; without
// a form this does nothing.
void unloadKezLogin() { delete instance().data(); }
