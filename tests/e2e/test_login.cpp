// Logging in against kezhost over Telnet from the login forms: UNIX and NT styles
// answered by the scripted login, a refused password back on the settings form with
// the password box emptied.
#include "app/emulmain.h"
#include "link/kezlogin.h"
#include "link/quicklogin.h"
#include "link/receiveroad.h"
#include "link/session.h"
#include "support/fixtures.h"
#include "support/kezhost_process.h"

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
