// The host drops the link after a login in the NONE style over Telnet; the operator's OK
// on the settings form reconnects: a new session entry, the screens set up again, and
// the scripted login runs again from the account stage.
#include "core/emulmain.h"
#include "link/kezlogin.h"
#include "link/quicklogin.h"
#include "link/session.h"
#include "shell/dataform.h"
#include "shell/kez.h"
#include "support/kezhost_process.h"
#include "support/shellfixture.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

class ReconnectE2E : public ShellTest {
protected:
    void TearDown() override {
        sessionTable().clear();
        host.stop();
        ShellTest::TearDown();
    }
    KezHostProcess host;
};

TEST_F(ReconnectE2E, HostDropsTheLinkAndTheSettingsFormReconnects) {
    // The DROP operator's first login is hung up by the host (data/users.txt).
    if (!host.start({QStringLiteral("--login"), QStringLiteral("NONE")})) GTEST_SKIP() << host.error().toStdString();
    sessionTable().clear();
    EMULMAIN& e = emul();
    e.sessionnumber = 1;
    e.receiveidle = 1;
    e.guimode = 1;
    e.loginstate = 5;
    createsession(1);
    kez().show();
    dataform();
    KezLogin& k = kezLogin();
    k.txthostname->setText(QStringLiteral("127.0.0.1"));
    k.txthostport->setText(QString::number(host.port(QStringLiteral("telnet"))));
    k.telnetprotocol->setChecked(true);
    k.autologinnone->setChecked(true);
    k.txtaccount->setText(QStringLiteral("DEMO"));
    k.txtoperatorcode->setText(QStringLiteral("DROP"));
    k.txtoperatorpassword->setText(QStringLiteral("drop1"));
    k.show();

    k.cmdok->click();  // NONE over Telnet: OK reconnects
    EXPECT_EQ(e.sessionnumber, 2);
    EXPECT_EQ(e.loginstyle, QStringLiteral("NONE"));
    EXPECT_FALSE(host.waitForEvent(QStringLiteral("telnet#1 login done account=\"DEMO\" operator=\"DROP\""), 15000).isEmpty())
        << host.events().join(u'\n').toStdString();
    EXPECT_FALSE(host.waitForEvent(QStringLiteral("telnet#1 hanging up")).isEmpty());
    ASSERT_TRUE(waitUntil([] { return checkstate(2) == 0; }, 10000)) << "the client did not see the link drop";
    EXPECT_TRUE(waitUntil([] { return dataform().windowTitle() == QLatin1String("Disconnected"); }));

    // The operator's OK again: the next entry, connected and logged in again.
    e.MENUSON = e.DATAON = true;
    kezLogin().show();
    kezLogin().cmdok->click();
    EXPECT_EQ(e.sessionnumber, 3);
    EXPECT_NE(sessionTable().at(2), nullptr) << "the dropped session stays in its entry";
    EXPECT_EQ(checkstate(2), 0);
    ASSERT_NE(checkstate(3), 0);
    EXPECT_EQ(dataform().windowTitle(), getname(3));
    EXPECT_FALSE(e.DATAON);
    EXPECT_FALSE(e.MENUSON);
    EXPECT_TRUE(dataform().isVisible());
    EXPECT_FALSE(host.waitForEvent(QStringLiteral("telnet#2 login done account=\"DEMO\" operator=\"DROP\""), 15000).isEmpty())
        << host.events().join(u'\n').toStdString();
    EXPECT_TRUE(waitUntil([&] { return e.loginstate == 5; }, 10000)) << "state " << e.loginstate;
    EXPECT_NE(checkstate(3), 0) << "the host hangs up only once";
}
