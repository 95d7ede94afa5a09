// reconnect (a new session entry, the screens set up again, the login resumed or the
// forms readied) and the program's end through Closetelnet and Closeout.
#include "core/emulmain.h"
#include "core/errors.h"
#include "link/kezlogin.h"
#include "link/login.h"
#include "link/quicklogin.h"
#include "link/reconnect.h"
#include "link/session.h"
#include "shell/dataform.h"
#include "shell/kez.h"
#include "support/kezhost_process.h"
#include "support/shellfixture.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QProgressBar>
#include <QRadioButton>

// Starts each test at session 1 with the flags set opposite to what reconnect should leave, and
// records program ends in exits. Tests that need a real link call startNoneHost first; the others
// run without a host.
class ReconnectTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        // A skip in the base SetUp returns from that function alone, so it has to be checked again
        // here before any window or session is touched.
        if (IsSkipped()) return;
        sessionTable().clear();
        EMULMAIN& e = emul();
        e.sessionnumber = 1;
        e.receiveidle = 1;
        e.MENUSON = true;
        e.DATAON = true;
        e.termecho = 0;
        createsession(1);
        kez().show();  // Dataform shows inside the frame
        savedExit = programExitHook();
        // Records the exit code in place of the previous hook, so a test can run Closeout to its
        // last step and still check what happened.
        programExitHook() = [this](int code) { exits << code; };
    }
    void TearDown() override {
        // TearDown runs even after a skipped SetUp, when savedExit was never filled; the test
        // keeps an empty function from replacing the hook.
        if (savedExit) programExitHook() = savedExit;
        sessionTable().clear();
        unloadQuickLogin();
        unloadKezLogin();
        host.stop();
        ShellTest::TearDown();
    }
    // A kezhost whose logins start at the account stage; the settings form points at it.
    bool startNoneHost() {
        // ADD_FAILURE marks the test as failed but does not end it, so callers must return
        // themselves when this gives false.
        if (!host.start({QStringLiteral("--login"), QStringLiteral("NONE")})) {
            ADD_FAILURE() << host.error().toStdString();
            return false;
        }
        KezLogin& k = kezLogin();
        k.txthostname->setText(QStringLiteral("127.0.0.1"));
        k.txtaccount->setText(QStringLiteral("DEMO"));
        k.txtoperatorcode->setText(QStringLiteral("JS"));
        k.txtoperatorpassword->setText(QStringLiteral("js123"));
        EMULMAIN& e = emul();
        e.hostprotocol = QStringLiteral("Telnet");
        e.hostport = host.port(QStringLiteral("telnet"));
        return true;
    }
    // Objects given to deleteLater normally wait for the event loop. This deletes them at once,
    // for every receiver, so a test can check the result in its next line.
    static void processDeferredDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    KezHostProcess host;
    QList<int> exits;  // the program's ends (Closeout's last step)
    std::function<void(int)> savedExit;
};

TEST_F(ReconnectTest, OtherStylesReadyTheFormsInANewEntryEachTime) {
    for (const char* style : {"NT", "UNIX", "nt"}) {
        SCOPED_TRACE(style);
        // Each style starts again from a table holding just session 1, so the numbers 2 and 3
        // below hold in every round.
        sessionTable().clear();
        EMULMAIN& e = emul();
        e.sessionnumber = 1;
        createsession(1);
        HostSession* first = sessionTable().at(1);
        e.loginstyle = QLatin1String(style);
        e.loginstate = 5;
        e.MENUSON = e.DATAON = true;
        e.termecho = 0;
        kezLogin().hide();
        dataform().setWindowTitle(QStringLiteral("before"));

        reconnect();
        // The second call shows that entries are added and not reused: the number goes from 1 to 2
        // to 3, and each entry holds a different object.
        reconnect();
        EXPECT_EQ(e.sessionnumber, 3);
        EXPECT_EQ(sessionTable().at(1), first) << "the retired object stays in its entry";
        HostSession* second = sessionTable().at(2);
        ASSERT_NE(second, nullptr);
        EXPECT_NE(second, first);
        ASSERT_NE(sessionTable().at(3), nullptr);
        EXPECT_NE(sessionTable().at(3), second);
        EXPECT_EQ(checkstate(3), 0) << "no link is opened for these styles";
        EXPECT_EQ(e.loginstate, -1);
        EXPECT_TRUE(kezLogin().isVisible());
        EXPECT_TRUE(quickLoginLoaded());
        EXPECT_FALSE(quickLogin().isVisible());
        EXPECT_FALSE(e.MENUSON);
        EXPECT_FALSE(e.DATAON);
        EXPECT_EQ(e.termecho, 1);
        EXPECT_TRUE(dataform().isVisible());
        EXPECT_EQ(dataform().windowTitle(), QStringLiteral("before")) << "the new session is not connected";
        EXPECT_EQ(e.loginstyle, QLatin1String(style));
    }
}

TEST_F(ReconnectTest, NoneInGuiModeLogsInAgainFromTheAccountStage) {
    if (!startNoneHost()) return;
    EMULMAIN& e = emul();
    e.loginstyle = QStringLiteral("NONE");
    e.guimode = 1;
    e.loginstate = 5;
    // Starting from 0 means that the value checked at the end must come from the new login.
    kezLogin().prglogin->setValue(0);
    reconnect();
    EXPECT_EQ(e.sessionnumber, 2);
    ASSERT_NE(checkstate(2), 0);
    EXPECT_EQ(dataform().windowTitle(), getname(2));
    // The state was already 5 before reconnect, so waiting for 5 alone would prove nothing; the
    // host's own record of the finished login is awaited first.
    EXPECT_FALSE(host.waitForEvent(QStringLiteral("telnet#1 login done account=\"DEMO\" operator=\"JS\""), 15000).isEmpty())
        << host.events().join(u'\n').toStdString();
    EXPECT_TRUE(waitUntil([&] { return e.loginstate == 5; }, 10000)) << "state " << e.loginstate;
    // A lower bound, because state 4 can reach 5 in two ways: a password prompt moves the bar to
    // 89, while other text leaves it at the 75 set by the operator code.
    EXPECT_GE(kezLogin().prglogin->value(), 75);
    EXPECT_FALSE(kezLogin().isVisible());
}

TEST_F(ReconnectTest, NoneInTerminalModeOpensTheLinkAndLeavesTheLoginAlone) {
    if (!startNoneHost()) return;
    EMULMAIN& e = emul();
    e.loginstyle = QStringLiteral("NONE");
    e.guimode = 0;
    e.loginstate = 5;
    // 5 and 10 serve as markers: both must still be there after reconnect, which shows that no
    // login was started although the link is open.
    kezLogin().prglogin->setValue(10);
    reconnect();
    EXPECT_EQ(e.sessionnumber, 2);
    EXPECT_NE(checkstate(2), 0);
    EXPECT_EQ(e.loginstate, 5);
    EXPECT_EQ(kezLogin().prglogin->value(), 10);
    EXPECT_EQ(dataform().windowTitle(), getname(2));
}

TEST_F(ReconnectTest, NoneWithoutAHostShowsTheSettingsFormAndKeepsTheCaption) {
    EMULMAIN& e = emul();
    e.loginstyle = QStringLiteral("NONE");
    e.guimode = 0;
    dataform().setWindowTitle(QStringLiteral("before"));  // loaded while the host is named
    // With no host name the new session entry is still made, but its link state stays 0 and the
    // settings form comes up.
    kezLogin().txthostname->clear();
    kezLogin().hide();
    reconnect();
    EXPECT_EQ(e.sessionnumber, 2);
    EXPECT_EQ(checkstate(2), 0);
    EXPECT_TRUE(kezLogin().isVisible());
    EXPECT_EQ(dataform().windowTitle(), QStringLiteral("before"));
}

TEST_F(ReconnectTest, AbortInTheErrorReporterRunsReconnect) {
    emul().loginstyle = QStringLiteral("NT");
    // The expected text joins the error number, the message and the operation's name. The queued
    // answer vbAbort is what leads to reconnect; step itself catches the error and returns false.
    // Style NT opens no link, so no host is needed.
    prompts.expectMsg(QStringLiteral("ERROR 5 Invalid procedure call or argument in Demo"), vbAbort);
    Operation op(QStringLiteral("Demo"));
    EXPECT_FALSE(op.step([] { throw AppError(5, QStringLiteral("Invalid procedure call or argument")); }));
    EXPECT_EQ(emul().sessionnumber, 2);
    EXPECT_NE(sessionTable().at(2), nullptr);
    EXPECT_EQ(emul().loginstate, -1);
}

TEST_F(ReconnectTest, ClosetelnetDropsTheLinkTakesTheWindowsDownAndEnds) {
    if (!startNoneHost()) return;
    kez().show();
    // Called just to load the form, so that finding it unloaded at the end means something.
    dataform();
    emul().hostprotocol = QStringLiteral("Telnet");
    setprotocol(QStringLiteral("Telnet"), 1);
    tconnect(1, QStringLiteral("127.0.0.1"), host.port(QStringLiteral("telnet")));
    // The link must be up first, or the state 0 expected after Closetelnet would prove nothing.
    ASSERT_NE(checkstate(1), 0);
    kezLogin().show();

    Closetelnet();
    EXPECT_EQ(exits, QList<int>{0});
    EXPECT_EQ(checkstate(1), 0);
    EXPECT_FALSE(host.waitForEvent(QStringLiteral("telnet#1 closed by client")).isEmpty());
    EXPECT_FALSE(kez().isVisible());
    // The windows go through deferred deletion, so the loaded checks have to come after this
    // flush.
    processDeferredDeletes();
    EXPECT_FALSE(kezLoaded());
    EXPECT_FALSE(dataformLoaded());
    EXPECT_FALSE(kezLoginLoaded());
}

// Closeout must cope with windows that are already gone: it still ends once with code 0 and must
// not load a form merely to close it.
TEST_F(ReconnectTest, CloseoutWithoutWindowsOnlyEnds) {
    unloadAllWindows();
    unloadKezLogin();
    Closeout();
    EXPECT_EQ(exits, QList<int>{0});
    EXPECT_FALSE(kezLoaded());
    EXPECT_FALSE(kezLoginLoaded());
}
