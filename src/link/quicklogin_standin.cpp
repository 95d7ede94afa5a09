// Minimal stand-in of the quick login form: the named controls, no behaviour yet.
#include "link/quicklogin.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

namespace {
// Shared holder behind quickLogin(), quickLoginLoaded() and unloadQuickLogin(). A QPointer turns
// null by itself when the widget is destroyed, so none of the three can reach a deleted window and
// no code has to reset it.
QPointer<QuickLogin>& instance() {
    static QPointer<QuickLogin> p;
    return p;
}

template <class W>
W* named(QWidget* parent, const char* name, const QString& caption = {}) {
    // The parent owns the control, so the QuickLogin members are plain pointers that are not
    // deleted separately. The object name equals the member name, which lets findChild reach the
    // control.
    W* w = new W(parent);
    w->setObjectName(QLatin1String(name));
    if (!caption.isEmpty()) w->setText(caption);
    return w;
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

    // Three columns: each edit box spans columns 1 and 2, so that the three buttons of the last
    // row get one column each.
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
}

QuickLogin& quickLogin() {
    // Created without a parent, so it is a window of its own and no other widget deletes it.
    if (!instance()) instance() = new QuickLogin;
    return *instance();
}

// Asks the holder directly; going through quickLogin() would create the window and make the answer
// always true.
bool quickLoginLoaded() { return !instance().isNull(); }

// Deleting null does nothing, so this may be called when no window exists. References obtained
// earlier from quickLogin() are dangling afterwards.
void unloadQuickLogin() { delete instance().data(); }
