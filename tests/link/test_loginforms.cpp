// The login settings form and the quick login form: filling, checks with their
// messages, OK and Cancel.
#include "link/linktest.h"

#include "core/emulmain.h"
#include "core/settings.h"
#include "link/kezlogin.h"
#include "link/linkui.h"
#include "link/login.h"
#include "link/quicklogin.h"
#include "link/session.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

// Drives the settings form and the quick login form through their widgets, then checks the shared
// emulator fields, which form is visible and where the focus lands. The forms are shared instances
// reached through kezLogin() and quickLogin(), and they fill themselves from the stored settings
// and emulator fields. A test therefore writes those values before its first call to the form, and
// later changes go through the widgets. A message box is answered from the scripted prompts, so
// its expectation must be queued before the click or call that raises it.
class LoginFormsTest : public LinkTest {
protected:
    // The forms are unloaded after the base set-up, so the first kezLogin() or quickLogin() in a
    // test fills from that test's settings and not from a form left over.
    void SetUp() override {
        LinkTest::SetUp();
        unloadKezLogin();
        unloadQuickLogin();
        emul().sessionnumber = 1;
    }
    // The forms go first, while the base fixture they rely on is still up.
    void TearDown() override {
        unloadKezLogin();
        unloadQuickLogin();
        LinkTest::TearDown();
    }
    // A complete NT login on the form.
    KezLogin& filled() {
        KezLogin& k = kezLogin();
        k.txthostname->setText(QStringLiteral("host"));
        // The trailing letters are deliberate: the port is taken from the leading digits, so OK
        // must store 2323.
        k.txthostport->setText(QStringLiteral("2323xyz"));
        k.txtusername->setText(QStringLiteral("joe"));
        k.txtpassword->setText(QStringLiteral("pw"));
        k.txtaccount->setText(QStringLiteral("ACME"));
        k.txtoperatorcode->setText(QStringLiteral("OP"));
        k.odbcusername->setText(QStringLiteral("db"));
        // NT style makes the user, password and account required, so a row that blanks one of them
        // fails on that field alone.
        k.autologinnt->setChecked(true);
        k.telnetprotocol->setChecked(true);
        return k;
    }
};

TEST_F(LoginFormsTest, FillingFromTheSettings) {
    WriteConfigString(QStringLiteral("Hostname"), QStringLiteral("kez.example"));
    WriteConfigString(QStringLiteral("Account"), QStringLiteral("ACME"));
    WriteConfigString(QStringLiteral("HostProtocol"), QStringLiteral("SSH"));
    WriteConfigString(QStringLiteral("Login"), QStringLiteral("UNIX"));
    WriteConfigString(QStringLiteral("UseLoginOper"), QStringLiteral("1"));
    WriteConfigString(QStringLiteral("ODBCUser"), QStringLiteral("dbuser"));
    emul().hostuser = QStringLiteral("joe");
    emul().hostpassword = QStringLiteral("secret");
    // Differs from the stored Account, so the text in the box shows which source was used.
    emul().autoaccount = QStringLiteral("AUTO");
    KezLogin& k = kezLogin();
    EXPECT_EQ(k.txthostname->text(), QStringLiteral("kez.example"));
    EXPECT_EQ(k.txtaccount->text(), QStringLiteral("AUTO")) << "the unattended value wins";
    EXPECT_TRUE(k.sshprotocol->isChecked());
    // This test stores no port; 22 follows from the SSH choice.
    EXPECT_EQ(k.txthostport->text(), QStringLiteral("22"));
    EXPECT_TRUE(k.autologinunix->isChecked());
    EXPECT_EQ(k.txtusername->text(), QStringLiteral("joe"));
    // UseLoginOper makes the operator code follow the host user and locks its box. The database
    // user has no such setting here, so its box keeps the stored name and stays editable.
    EXPECT_EQ(k.txtoperatorcode->text(), QStringLiteral("joe"));
    EXPECT_FALSE(k.txtoperatorcode->isEnabled());
    EXPECT_EQ(k.odbcusername->text(), QStringLiteral("dbuser"));
    EXPECT_TRUE(k.odbcusername->isEnabled());
    EXPECT_EQ(k.unidkpath->text(), QStringLiteral("C:\\U2\\UniDK"));
    for (QLineEdit* p : {k.txtpassword, k.txtoperatorpassword, k.odbcpassword})
        EXPECT_EQ(p->echoMode(), QLineEdit::Password) << p->objectName().toStdString();
}

// The stored protocol is matched case-sensitively: "ssh" is not "SSH", so no button is checked and
// no default port is filled in.
TEST_F(LoginFormsTest, LowerCaseProtocolSelectsNothing) {
    WriteConfigString(QStringLiteral("HostProtocol"), QStringLiteral("ssh"));
    KezLogin& k = kezLogin();
    EXPECT_FALSE(k.telnetprotocol->isChecked() || k.sshprotocol->isChecked() || k.sslprotocol->isChecked());
    EXPECT_TRUE(k.txthostport->text().isEmpty());
}

// One way to spoil a complete form: change runs after filled(), message is the full text of the
// box, and focus is the object name of the widget that must hold the focus afterwards.
struct CheckRow {
    const char* name;
    std::function<void(KezLogin&)> change;
    const char* message;
    const char* focus;
};

TEST_F(LoginFormsTest, OkChecksAndTheirMessages) {
    const QList<CheckRow> rows = {
        {"SSH with NT style: only the SSH message",
         [](KezLogin& k) {
             // The host is cleared too, so two checks could fail. Expecting one message shows that
             // the SSH check comes first and ends the OK.
             k.sshprotocol->setChecked(true);
             k.txthostname->clear();
         },
         "You should set Auto Login Style to NONE when using SSH Protocol.", "autologinnone"},
        {"host of blanks", [](KezLogin& k) { k.txthostname->setText(QStringLiteral("   ")); }, "Must enter Host Name",
         "txthostname"},
        {"no user", [](KezLogin& k) { k.txtusername->clear(); }, "Must enter User Name", "txtusername"},
        {"no password", [](KezLogin& k) { k.txtpassword->setText(QStringLiteral(" ")); }, "Must enter Password",
         "txtpassword"},
        {"NT account of blanks", [](KezLogin& k) { k.txtaccount->setText(QStringLiteral("  ")); },
         "Must enter Account for NT", "txtaccount"},
    };
    for (const CheckRow& r : rows) {
        SCOPED_TRACE(r.name);
        // A new form for each row keeps the field spoiled by the previous row from failing this
        // one.
        unloadKezLogin();
        KezLogin& k = filled();
        k.show();
        r.change(k);
        // Reset so that the values checked below can only come from this click.
        emul().guimode = 0;
        emul().hostuser.clear();
        prompts.expectMsg(QString::fromLatin1(r.message));
        k.cmdok->click();
        ASSERT_TRUE(prompts.allAnswered());
        // An expected prompt may be just part of the text, as with "Failed to Connect to " further
        // down, so the whole text is compared here.
        EXPECT_EQ(prompts.shown().back().text, QString::fromLatin1(r.message));
        EXPECT_EQ(k.focusWidget() ? k.focusWidget()->objectName() : QString(), QString::fromLatin1(r.focus));
        EXPECT_TRUE(k.isVisible());
        EXPECT_EQ(emul().hostuser, k.txtusername->text()) << "the fields are copied before the checks";
        // This holds in the SSH row as well: checking another protocol there must not replace the
        // port already typed.
        EXPECT_EQ(emul().hostport, 2323);
        EXPECT_EQ(emul().odbcuser, QStringLiteral("db"));
        EXPECT_EQ(emul().guimode, 1);
    }
}

TEST_F(LoginFormsTest, OkWithNtStyleGoesToTheQuickLoginForm) {
    KezLogin& k = filled();
    k.autologinunix->setChecked(true);
    k.txtaccount->clear();  // not needed in UNIX style
    k.show();
    k.cmdok->click();
    EXPECT_EQ(emul().loginstyle, QStringLiteral("UNIX"));
    EXPECT_EQ(emul().loginstate, -1);
    EXPECT_EQ(emul().hostprotocol, QStringLiteral("Telnet"));
    EXPECT_TRUE(quickLogin().isVisible());
    EXPECT_FALSE(k.isVisible());
    EXPECT_EQ(k.prglogin->value(), 0);
}

TEST_F(LoginFormsTest, NoneStyleMakesNoChecks) {
    KezLogin& k = kezLogin();
    k.autologinnone->setChecked(true);
    // SSH together with an empty user would be refused under NT style; with NONE the same form
    // goes through.
    k.sshprotocol->setChecked(true);
    k.txtusername->clear();
    k.show();
    k.cmdok->click();  // no message expected
    EXPECT_EQ(emul().loginstyle, QStringLiteral("NONE"));
    EXPECT_EQ(emul().hostprotocol, QStringLiteral("SSH"));
    EXPECT_TRUE(quickLogin().isVisible()) << "SSH goes on at the quick login form";
}

TEST_F(LoginFormsTest, KeepAliveTakesEffectOnlyWhileTheCommandIsChecked) {
    KezLogin& k = filled();
    k.KeepAliveInterval->setText(QStringLiteral("5000"));
    emul().keepalive = 30000;
    // With the command unchecked, OK must leave 30000 alone although the form says 5000. The
    // second click changes nothing but the command, and 5000 is taken.
    linkui::setKeepAliveCommandChecked(false);
    k.cmdok->click();
    EXPECT_EQ(emul().keepalive, 30000);
    linkui::setKeepAliveCommandChecked(true);
    k.cmdok->click();
    EXPECT_EQ(emul().keepalive, 5000);
    // An OK with 0 stops the timer; a later OK with an interval starts it again.
    QTimer* timer = linkui::keepAliveTimer();
    k.KeepAliveInterval->setText(QStringLiteral("0"));
    k.cmdok->click();
    EXPECT_FALSE(timer->isActive());
    k.KeepAliveInterval->setText(QStringLiteral("30000"));
    k.cmdok->click();
    EXPECT_EQ(emul().keepalive, 30000);
    EXPECT_TRUE(timer->isActive());
    EXPECT_EQ(timer->interval(), 30000);
    // The command state and the timer are reached through linkui, not the form, so they are put
    // back here and no tick fires later.
    linkui::setKeepAliveCommandChecked(false);
    timer->stop();
}

// A setprotocol failure is step 9's failure like any other: the question, the
// disconnect, and the answer acted on.
TEST_F(LoginFormsTest, SetprotocolFailureAnswers) {
    KezLogin& k = filled();
    // Hidden first, so that its being visible at the end can only come from the Yes answer.
    k.hide();
    createsession(1);
    // The value also names the certificate file: "nocert" leads to nocert.pem in the client
    // certificate folder. Its content is no certificate, so setprotocol fails before any
    // connection is tried.
    WriteConfigValue(QStringLiteral("SslPassword"), QStringLiteral("nocert"));
    QDir().mkpath(clientCertificateFolder());
    QFile bad(clientCertificateFolder() + QStringLiteral("/nocert.pem"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("not a certificate");
    bad.close();
    EMULMAIN& e = emul();
    // Set directly because no OK click copies the form's choices here.
    e.hostprotocol = QStringLiteral("SSL");
    e.loginstyle = QStringLiteral("UNIX");
    prompts.expectMsg(QStringLiteral("Failed to Connect to "), vbNo);
    EXPECT_EQ(OpenTelnetConnection(0), 0);
    EXPECT_EQ(e.loginstyle, QStringLiteral("nt")) << "No in mode 0";
    // The No in mode 0 changed the style to "nt"; it is set again so the next call shows that mode
    // 1 leaves it alone.
    e.loginstyle = QStringLiteral("UNIX");
    prompts.expectMsg(QStringLiteral("Failed to Connect to "), vbNo);
    EXPECT_EQ(OpenTelnetConnection(1), 2) << "No in mode 1";
    EXPECT_EQ(e.loginstyle, QStringLiteral("UNIX"));
    prompts.expectMsg(QStringLiteral("Failed to Connect to "), vbYes);
    // 0 is also the result of No in mode 0, so the cleared host name and the visible form are what
    // tell the retry apart.
    EXPECT_EQ(OpenTelnetConnection(1), 0);
    EXPECT_EQ(e.hostname, QString()) << "Yes: the operator retries from the settings form";
    EXPECT_TRUE(k.isVisible());
}

// The first click copies joe and pw and locks the box. Changing the user to ann afterwards is not
// followed, and the second click only unlocks the box: it keeps joe and does not bring back the
// earlier "db".
TEST_F(LoginFormsTest, UseLoginUserCopiesOnceAtTheClick) {
    KezLogin& k = filled();
    k.useloginuser->click();
    EXPECT_EQ(k.odbcusername->text(), QStringLiteral("joe"));
    EXPECT_EQ(k.odbcpassword->text(), QStringLiteral("pw"));
    EXPECT_FALSE(k.odbcusername->isEnabled());
    k.txtusername->setText(QStringLiteral("ann"));
    EXPECT_EQ(k.odbcusername->text(), QStringLiteral("joe"));
    k.useloginuser->click();
    EXPECT_TRUE(k.odbcusername->isEnabled());
    EXPECT_EQ(k.odbcusername->text(), QStringLiteral("joe"));
}

TEST_F(LoginFormsTest, CancelWhileTheLinkIsDownLeavesTheWindowsUp) {
    KezLogin& k = kezLogin();
    k.show();
    k.cmdcancel->click();
    EXPECT_TRUE(k.isVisible());
    QuickLogin& q = quickLogin();
    q.show();
    q.cmdcancel->click();
    EXPECT_TRUE(q.isVisible());
}

TEST_F(LoginFormsTest, QuickLoginFillsFromTheSharedFieldsAndSettingsForm) {
    emul().hostuser = QStringLiteral("joe");
    emul().hostpassword = QStringLiteral("pw");
    // Set before quickLogin() is called, because the operator code is taken from the settings form
    // while the user and password come from the shared fields.
    kezLogin().txtoperatorcode->setText(QStringLiteral("OP"));
    QuickLogin& q = quickLogin();
    EXPECT_EQ(q.windowTitle(), QStringLiteral("Login Please:"));
    EXPECT_EQ(q.txtUserName->text(), QStringLiteral("joe"));
    EXPECT_EQ(q.txtPassword->text(), QStringLiteral("pw"));
    EXPECT_EQ(q.txtPassword->echoMode(), QLineEdit::Password);
    EXPECT_EQ(q.txtOperatorCode->text(), QStringLiteral("OP"));
}

TEST_F(LoginFormsTest, QuickLoginOkWithoutHostGoesToTheSettingsForm) {
    KezLogin& k = kezLogin();
    k.autologinnt->setChecked(true);
    QuickLogin& q = quickLogin();
    q.show();
    QCoreApplication::processEvents();  // its activation fills the boxes first
    q.txtUserName->setText(QStringLiteral("joe"));
    q.txtPassword->setText(QStringLiteral("pw"));
    q.txtOperatorCode->setText(QStringLiteral("OP"));
    q.cmdok->click();
    EXPECT_EQ(emul().hostuser, QStringLiteral("joe"));
    // The typed values are carried back to the settings form, so the operator has only the missing
    // host name left to enter there.
    EXPECT_EQ(k.txtusername->text(), QStringLiteral("joe"));
    EXPECT_EQ(k.txtoperatorcode->text(), QStringLiteral("OP"));
    EXPECT_FALSE(q.isVisible());
    EXPECT_TRUE(k.isVisible());
    EXPECT_EQ(k.focusWidget(), k.txthostname);
}

TEST_F(LoginFormsTest, QuickLoginOkWithoutPasswordFocusesIt) {
    // The settings form already has a host, so the empty password is what stops the OK.
    KezLogin& k = filled();
    QuickLogin& q = quickLogin();
    q.show();
    QCoreApplication::processEvents();  // its activation fills the boxes first
    // filled() sets only the settings form's boxes, not the shared host user that fills this one,
    // so the name is typed here.
    q.txtUserName->setText(QStringLiteral("joe"));
    q.txtPassword->clear();
    q.cmdok->click();
    EXPECT_TRUE(q.isVisible());
    EXPECT_EQ(q.focusWidget(), q.txtPassword);
    EXPECT_FALSE(k.isVisible());
}

TEST_F(LoginFormsTest, QuickLoginAdvancedShowsTheSettingsForm) {
    QuickLogin& q = quickLogin();
    q.show();
    // Advanced swaps the forms without checking the boxes, which this test leaves as they were
    // filled.
    q.cmdadvanced->click();
    EXPECT_FALSE(q.isVisible());
    EXPECT_TRUE(kezLogin().isVisible());
    EXPECT_EQ(kezLogin().focusWidget(), kezLogin().txthostname);
}
