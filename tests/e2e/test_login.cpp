// Logging in against kezhost: from the login forms over Telnet (UNIX and NT styles
// answered by the scripted login, a refused password back on the settings form with
// the password box emptied) and without a form (AutoLogin): over SSH, where the link
// logs the user in and the scripted login starts at the account stage, and in the NONE
// style over Telnet, which starts terminal-only.
#include "core/emulmain.h"
#include "core/timinglog.h"
#include "link/kezlogin.h"
#include "link/login.h"
#include "link/quicklogin.h"
#include "link/receiveroad.h"
#include "link/session.h"
#include "shell/dataform.h"
#include "shell/kez.h"
#include "support/fixtures.h"
#include "support/kezhost_process.h"
#include "support/shellfixture.h"
#include "terminal/terminal.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

class LoginE2E : public QorbinTest {
protected:
    void SetUp() override {
        QorbinTest::SetUp();
        sessionTable().clear();
        receiveRoad().resetAll();
        unloadKezLogin();
        unloadQuickLogin();
        EMULMAIN& e = emul();
        e.sessionnumber = 1;
        e.receiveidle = 1;
        e.guimode = 0;
        createsession(1);
    }
    void TearDown() override {
        sessionTable().clear();
        unloadKezLogin();
        unloadQuickLogin();
        host.stop();
        QorbinTest::TearDown();
    }
    bool startHost(const char* style) {
        if (!host.start({QStringLiteral("--login"), QLatin1String(style)})) {
            ADD_FAILURE() << host.error().toStdString();
            return false;
        }
        return true;
    }
    // The settings form filled for kezhost; the quick login's OK starts the login.
    void loginFromQuickForm(QRadioButton* KezLogin::*style, const QString& password) {
        KezLogin& k = kezLogin();
        k.txthostname->setText(QStringLiteral("127.0.0.1"));
        k.txthostport->setText(QString::number(host.port(QStringLiteral("telnet"))));
        k.telnetprotocol->setChecked(true);
        (k.*style)->setChecked(true);
        k.txtaccount->setText(QStringLiteral("DEMO"));
        k.txtoperatorcode->setText(QStringLiteral("JS"));
        k.txtoperatorpassword->setText(QStringLiteral("js123"));
        emul().hostprotocol = QStringLiteral("Telnet");
        emul().hostport = host.port(QStringLiteral("telnet"));
        QuickLogin& q = quickLogin();
        q.show();
        QCoreApplication::processEvents();  // its activation fills the boxes first
        q.txtUserName->setText(QStringLiteral("demo"));
        q.txtPassword->setText(password);
        q.txtOperatorCode->setText(QStringLiteral("JS"));
        q.cmdok->click();
    }
    KezHostProcess host;
};

TEST_F(LoginE2E, UnixStyleLogsIn) {
    if (!startHost("UNIX")) return;
    loginFromQuickForm(&KezLogin::autologinunix, QStringLiteral("demo"));
    EXPECT_EQ(emul().loginstyle, QStringLiteral("UNIX"));
    EXPECT_TRUE(waitUntil([] { return emul().loginstate == 5; }, 15000)) << "state " << emul().loginstate;
    EXPECT_FALSE(host.waitForEvent(QStringLiteral("login done account=\"DEMO\" operator=\"JS\""), 10000).isEmpty())
        << host.events().join(u'\n').toStdString();
    EXPECT_FALSE(quickLogin().isVisible());
}

TEST_F(LoginE2E, NtStyleLogsIn) {
    if (!startHost("NT")) return;
    loginFromQuickForm(&KezLogin::autologinnt, QStringLiteral("demo"));
    EXPECT_EQ(emul().loginstyle, QStringLiteral("NT"));
    EXPECT_FALSE(host.waitForEvent(QStringLiteral("login done"), 15000).isEmpty())
        << host.events().join(u'\n').toStdString();
    EXPECT_TRUE(waitUntil([] { return emul().loginstate == 5; }, 5000));
}

TEST_F(LoginE2E, RefusedPasswordReturnsToTheSettingsForm) {
    if (!startHost("UNIX")) return;
    prompts.expectMsg(QStringLiteral("INVALID LOGIN"));
    loginFromQuickForm(&KezLogin::autologinunix, QStringLiteral("wrong"));
    EXPECT_TRUE(waitUntil([this] { return prompts.allAnswered(); }, 15000));
    EXPECT_EQ(emul().loginstate, -1);
    EXPECT_TRUE(kezLogin().isVisible());
    EXPECT_TRUE(kezLogin().txtpassword->text().isEmpty());
    EXPECT_EQ(kezLogin().txtaccount->text(), QStringLiteral("DEMO"));
    EXPECT_FALSE(quickLogin().isVisible());
}

// AutoLogin as the start-up calls it, with the main windows up.
class AutoLoginE2E : public ShellTest {
protected:
    void TearDown() override {
        sessionTable().clear();
        host.stop();
        ShellTest::TearDown();
    }
    // kezhost with the login style; the settings form names it with account DEMO and
    // operator JS, login style NONE, over the protocol's service. (The shared account
    // field stays the test gateway's KEZ.)
    bool start(const char* style, const QString& protocol, const QString& service) {
        if (!host.start({QStringLiteral("--login"), QLatin1String(style)})) {
            ADD_FAILURE() << host.error().toStdString();
            return false;
        }
        sessionTable().clear();
        EMULMAIN& e = emul();
        e.sessionnumber = 1;
        e.receiveidle = 1;
        e.guimode = 1;
        e.hostprotocol = protocol;
        e.hostport = host.port(service);
        createsession(1);
        kez().show();
        dataform().show();
        KezLogin& k = kezLogin();
        k.txthostname->setText(QStringLiteral("127.0.0.1"));
        k.autologinnone->setChecked(true);
        k.txtaccount->setText(QStringLiteral("DEMO"));
        k.txtoperatorcode->setText(QStringLiteral("JS"));
        k.txtoperatorpassword->setText(QStringLiteral("js123"));
        return true;
    }
    KezHostProcess host;
};

TEST_F(AutoLoginE2E, OverSshTheLinkLogsInAndTheScriptAnswersTheAccountStage) {
    if (!start("UNIX", QStringLiteral("SSH"), QStringLiteral("ssh"))) return;
    emul().hostuser = QStringLiteral("demo");
    emul().hostpassword = QStringLiteral("demo");
    AutoLogin();
    const EMULMAIN& e = emul();
    EXPECT_EQ(e.loginstyle, QStringLiteral("NONE"));
    EXPECT_EQ(e.guimode, 1);
    ASSERT_NE(checkstate(1), 0);
    EXPECT_EQ(dataform().windowTitle(), getname(1) + QStringLiteral("-KEZ-"));
    EXPECT_TRUE(timingLogText().contains(" Clicked OK to Login. "));
    EXPECT_FALSE(host.waitForEvent(QStringLiteral("ssh#1 login done account=\"DEMO\" operator=\"JS\""), 15000).isEmpty())
        << host.events().join(u'\n').toStdString();
    EXPECT_TRUE(waitUntil([&] { return e.loginstate == 5; }, 10000)) << "state " << e.loginstate;
    // The login's own status texts give way once it has finished.
    EXPECT_EQ(kez().message(), QStringLiteral("Operator:") + e.operatorref + QStringLiteral(" Ready"));
}

TEST_F(AutoLoginE2E, NoneOverTelnetStartsTerminalOnly) {
    if (!start("NONE", QStringLiteral("Telnet"), QStringLiteral("telnet"))) return;
    emul().guimode = 0;
    kezLogin().show();
    quickLogin().show();
    AutoLogin();
    const EMULMAIN& e = emul();
    EXPECT_EQ(e.loginstyle, QStringLiteral("NONE"));
    EXPECT_EQ(e.guimode, 0) << "autologinnone keeps terminal mode";
    EXPECT_EQ(e.loginstate, 5);
    ASSERT_NE(checkstate(1), 0);
    EXPECT_FALSE(kezLogin().isVisible());
    EXPECT_FALSE(quickLogin().isVisible());
    EXPECT_TRUE(dataform().termwind->isEnabled());
    EXPECT_FALSE(dataform().termwind->isHidden());
    EXPECT_EQ(dataform().windowTitle(), getname(1) + QStringLiteral("-KEZ-"));
    // The host's prompt is the operator's: on the terminal, not answered by the login.
    EXPECT_TRUE(waitUntil([] { return GetTerm().contains("ENTER ACCOUNT NAME:"); }, 10000)) << GetTerm().toStdString();
    EXPECT_EQ(e.loginstate, 5);
    EXPECT_TRUE(host.events().filter(QStringLiteral("login account")).isEmpty());
}

// Without a host name no link is opened (the settings form comes up), which shows the
// login style, the first state and the terminal-only switch that each setting gives.
TEST_F(AutoLoginE2E, StyleStateAndTerminalOnlySwitchFromTheSettingsForm) {
    struct Case {
        QRadioButton* KezLogin::*radio;  // nullptr: no radio on
        const char* protocol;
        const char* account;
        int guimodeBefore;
        const char* style;
        int state;
        int guimodeAfter;
    };
    const Case cases[] = {
        {&KezLogin::autologinnt, "Telnet", "DEMO", 0, "NT", 0, 1},
        {&KezLogin::autologinunix, "Telnet", "DEMO", 1, "UNIX", 0, 1},
        {&KezLogin::autologinnone, "SSH", "DEMO", 1, "NONE", 3, 1},
        {&KezLogin::autologinnone, "SSH", "", 1, "NONE", 5, 1},       // SSH without account: terminal only
        {&KezLogin::autologinnone, "Telnet", "DEMO", 1, "NONE", 5, 1},  // NONE over Telnet: terminal only
        {&KezLogin::autologinnone, "Telnet", "DEMO", 0, "NONE", 5, 0},
        {nullptr, "SSH", "DEMO", 0, "NONE", 3, 1},
    };
    sessionTable().clear();
    emul().sessionnumber = 1;
    createsession(1);
    kez().show();
    dataform().show();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.style) + " " + c.protocol + " account \"" + c.account + "\" guimode " +
                     std::to_string(c.guimodeBefore));
        EMULMAIN& e = emul();
        e.guimode = c.guimodeBefore;
        e.loginstate = -1;
        e.hostprotocol = QLatin1String(c.protocol);
        KezLogin& k = kezLogin();
        for (QRadioButton* r : {k.autologinnt, k.autologinunix, k.autologinnone}) r->setChecked(false);
        if (c.radio) (k.*c.radio)->setChecked(true);
        k.txtaccount->setText(QLatin1String(c.account));
        k.txthostname->clear();
        k.hide();
        dataform().setWindowTitle(QStringLiteral("before"));
        dataform().termwind->setVisible(false);
        AutoLogin();
        EXPECT_EQ(e.loginstyle, QLatin1String(c.style));
        EXPECT_EQ(e.loginstate, c.state);
        EXPECT_EQ(e.guimode, c.guimodeAfter);
        EXPECT_EQ(!dataform().termwind->isHidden(), c.state == 5) << "the terminal is made visible";
        EXPECT_TRUE(kezLogin().isVisible()) << "no host: the settings form comes up";
        EXPECT_EQ(dataform().windowTitle(), QStringLiteral("before")) << "not connected: no caption";
    }
}
