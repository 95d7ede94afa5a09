// What the link shows on the real main windows: Dataform's caption when the link drops,
// its busy pointer, and the keep-alive timer and command of Dataform.
#include "commandbar/yarsettings.h"
#include "core/emulmain.h"
#include "core/settings.h"
#include "link/keepalive.h"
#include "link/kezlogin.h"
#include "link/linktest.h"
#include "link/login.h"
#include "link/senddata.h"
#include "link/session.h"
#include "platform/commandbars/commandbars.h"
#include "shell/dataform.h"
#include "shell/kez.h"
#include "support/shellfixture.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTimer>

class LinkWindowsTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        if (IsSkipped()) return;
        sessionTable().clear();
        emul().loginstate = 5;
        kezLogin().txthostname->setText(QStringLiteral("127.0.0.1"));
        form = &dataform();
        createsession(1);
    }
    void TearDown() override {
        sessionTable().clear();
        host.stop();
        ShellTest::TearDown();
    }
    bool connectWith(const QByteArray& scenario) {
        const QString file = QDir(tmp->path()).filePath(QStringLiteral("scenario.txt"));
        QFile f(file);
        if (!f.open(QIODevice::WriteOnly)) return false;
        f.write(scenario);
        f.close();
        if (!host.start({QStringLiteral("--scenario"), file, QStringLiteral("--once")})) return false;
        emul().hostname = QStringLiteral("127.0.0.1");
        setprotocol(QStringLiteral("Telnet"), 1);
        tconnect(1, QStringLiteral("127.0.0.1"), host.port(QStringLiteral("telnet")));
        return checkstate(1) != 0;
    }
    bool keepAliveChecked() const { return form->FKEYBAR->findControl(std::nullopt, 1079)->checked(); }

    Dataform* form = nullptr;
    KezHostProcess host;
};

TEST_F(LinkWindowsTest, CaptionAndStatusBarSayDisconnectedWhenTheHostHangsUp) {
    ASSERT_TRUE(connectWith("send \"hi\"\nclose\n"));
    form->setWindowTitle(QStringLiteral("127.0.0.1-KEZ-"));
    kez().setMessage(QStringLiteral("Telnet Connected ..."));
    EXPECT_TRUE(waitUntil([&] { return form->windowTitle() == QLatin1String("Disconnected"); }));
    EXPECT_EQ(kez().message(), QStringLiteral("Disconnected"));
    // What is typed then is not lost in silence.
    senddata("1001\r");
    EXPECT_EQ(kez().message(), QStringLiteral("Disconnected - not sent to the host"));
    kez().setMessage(QStringLiteral("Disconnected"));
    senddatareq("1001\r");
    EXPECT_EQ(kez().message(), QStringLiteral("Disconnected - not sent to the host"));
}

// The link is dropped and opened again at once (the start-up does so): the notice of the
// first link's end comes after the second is up and changes nothing; the caption of a
// link that said "Disconnected" gives way once a link is up.
TEST_F(LinkWindowsTest, AnOldLinksEndDoesNotMarkANewLinkDisconnected) {
    ASSERT_TRUE(connectWith("expect-close\n"));
    emul().guimode = 1;
    form->setWindowTitle(QStringLiteral("Disconnected"));
    dconnect(1);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Disconnected"));
    // The second link to the shared test host (the scripted one ends with its session).
    tconnect(1, QStringLiteral("127.0.0.1"), telnetPort);
    ASSERT_NE(checkstate(1), 0);
    Kez_Disconnected();  // late news of the first link
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Disconnected")) << "unchanged by a stale notice";
    kez().setMessage(QStringLiteral("Telnet Connected ..."));
    Kez_Disconnected();
    EXPECT_EQ(kez().message(), QStringLiteral("Telnet Connected ..."));
    dconnect(1);
}

// A connection that cannot be made leaves no "Now Opening" behind.
TEST_F(LinkWindowsTest, AFailedConnectionSaysDisconnected) {
    prompts.expectMsg(QStringLiteral("Failed to Connect to"), vbNo);
    kezLogin().txthostname->setText(QStringLiteral("127.0.0.1"));
    emul().hostport = 1;  // nothing listens there
    emul().hostprotocol = QStringLiteral("Telnet");
    OpenTelnetConnection(1);
    EXPECT_EQ(kez().message(), QStringLiteral("Disconnected"));
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Disconnected"));
    EXPECT_TRUE(prompts.allAnswered());
}

TEST_F(LinkWindowsTest, BusyPointerOnADataScreenAndBackAfterAKeepAlive) {
    ASSERT_TRUE(connectWith("expect \"A\\r\\x01&KEEPALIVE&\"\nexpect-close\n"));
    EMULMAIN& e = emul();
    e.DATAON = true;
    e.guimode = 1;
    e.hostversion = 6;
    e.keepalive = 30000;
    yarSettings().changepointer->setChecked(true);
    senddatareq("A\r");
    EXPECT_EQ(form->cursor().shape(), Qt::WaitCursor) << "an answered data screen shows the hourglass";
    Keepalivetimer_Timer();
    EXPECT_NE(form->cursor().shape(), Qt::WaitCursor);
    dconnect(1);
    EXPECT_FALSE(host.waitForEvent(QStringLiteral("scenario passed")).isEmpty());
}

// Dataform's own Keepalivetimer sends, and the command "Send Keep Alives" shows the state.
TEST_F(LinkWindowsTest, DataformTimerAndCommand) {
    ASSERT_TRUE(connectWith("expect \"\\x01&KEEPALIVE&\"\nclose\n"));
    EMULMAIN& e = emul();
    e.DATAON = true;
    e.guimode = 1;
    e.hostversion = 6;
    WriteConfigValue(QStringLiteral("SendKeepAlives"), 0);
    KeepAliveStartup();
    EXPECT_FALSE(keepAliveChecked());
    EXPECT_FALSE(form->Keepalivetimer->isActive());
    kezLogin().KeepAliveInterval->setText(QStringLiteral("40"));
    SendKeepAlivesCommand();
    EXPECT_TRUE(keepAliveChecked());
    EXPECT_TRUE(form->Keepalivetimer->isActive());
    EXPECT_EQ(form->Keepalivetimer->interval(), 40);
    EXPECT_FALSE(host.waitForEvent(QStringLiteral("scenario passed")).isEmpty()) << "the tick sent the keep-alive";
    SendKeepAlivesCommand();
    EXPECT_FALSE(keepAliveChecked());
    EXPECT_FALSE(form->Keepalivetimer->isActive());
}
