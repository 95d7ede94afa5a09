// senddata, senddatareq and the keep-alive: what reaches the host, the answered-screen
// count, and the debug log lines (passwords masked).
#include "link/linktest.h"

#include "core/debuglog.h"
#include "core/emulmain.h"
#include "core/settings.h"
#include "link/keepalive.h"
#include "link/kezlogin.h"
#include "link/senddata.h"
#include "link/session.h"
#include "platform/session/hostsession.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTimer>

// Sends through senddata and senddatareq with the link down and up, and checks the bytes a
// scripted host receives, whether lastanswered takes over fieldcounter, and the SENT lines of the
// debug log. All of it goes through the shared emul() state, which a test fills before each send.
// Tests with a link start the host with its script, connect, send and then call dconnect, because
// the script's expect-close must be met before scenarioPassed is asked. The keep-alive tests call
// the timer's handler directly or let the timer fire after KeepAliveStartup has read the settings.
class SendTest : public LinkTest {
protected:
    // The log lies in the temporary folder of the fixture, so it is closed before the base class
    // tears that down.
    void TearDown() override {
        CloseDebugLog();
        emul().debugon = 0;
        LinkTest::TearDown();
    }
    void openDebugLog() {
        EMULMAIN& e = emul();
        e.debugfolder = QDir(tmp->path()).absolutePath() + u'/';
        e.debugfile = QStringLiteral("debug.txt");
        WriteConfigValue(QStringLiteral("DebuggingMode"), 1);
        OpenDebugLogAtStartup();
        // A fatal assertion in a helper leaves only the helper: the failure is recorded, but the
        // calling test goes on.
        ASSERT_EQ(e.debugon, 1);
    }
    QByteArray debugLog() {
        QFile f(debugLogPath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QList<QByteArray> sentLines() {
        QList<QByteArray> out;
        // The sent text lies between "SENT:<<" (7 characters) and the next '>'. A text with a '>'
        // or a line feed of its own would be cut there; the texts logged in these tests have
        // neither.
        for (const QByteArray& l : debugLog().split('\n'))
            if (l.contains("SENT:<<")) out << l.mid(l.indexOf("SENT:<<") + 7).split('>').first();
        return out;
    }
};

TEST_F(SendTest, LinkDown) {
    openDebugLog();
    EMULMAIN& e = emul();
    // The two values differ, so a send that counts the screen as answered shows as 3 turning into
    // 7.
    e.fieldcounter = "7";
    e.lastanswered = "3";
    senddatareq("x\r");
    EXPECT_EQ(e.lastanswered, "3") << "senddatareq without a link does nothing at all";
    EXPECT_TRUE(sentLines().isEmpty());

    senddata(KeepAliveMessage());
    EXPECT_EQ(e.lastanswered, "3") << "a keep-alive never answers the screen";
    senddata("Q\r");
    EXPECT_EQ(e.lastanswered, "7") << "senddata counts the screen as answered even while the link is down";
    senddata("p\r");
    // Of the four texts, "x\r" stopped at the missing link, the keep-alive has only a capital P
    // and "Q\r" has no p at all.
    EXPECT_EQ(sentLines(), QList<QByteArray>{"p\r"}) << "senddata logs only texts holding a lower-case p";
}

TEST_F(SendTest, LinkUpBytesAndLog) {
    // The first expectation spans the bytes of five sends, because TCP keeps no boundaries between
    // them.
    ASSERT_TRUE(startHost("expect \"Q\\rp\\rA\\x01&KEEPALIVE&\\xff\\xff\\x00\"\nexpect \"secret\\r\"\nexpect \"pw\"\nexpect-close\n",
                          {QStringLiteral("--once")}));
    ASSERT_TRUE(connectTo(QStringLiteral("Telnet"), QStringLiteral("telnet")));
    EXPECT_TRUE(sessionTable().at(1)->lowDelay()) << "Telnet runs with the low-delay option";
    openDebugLog();
    EMULMAIN& e = emul();
    e.fieldcounter = "9";
    e.lastanswered = "1";
    senddata("Q\r");
    senddata("p\r");
    senddatareq("A");
    EXPECT_EQ(e.lastanswered, "9");
    // Set back to 1, or the 9 left by the sends before would hide whether the keep-alive counts.
    e.lastanswered = "1";
    senddatareq(KeepAliveMessage());
    EXPECT_EQ(e.lastanswered, "9") << "senddatareq counts even a keep-alive";
    // The length is given because the zero byte would end a C string. The host receives three
    // bytes for these two: 255, 255, 0.
    senddata(QByteArray("\xff\x00", 2));  // a data byte 255 travels as IAC IAC
    senddatareq("secret\r", true);
    senddata("pw", true);
    // senddatareq logs "A" although it holds no p, while "Q\r" and the two raw bytes from senddata
    // are absent. The mask has one star for each byte, the carriage return included: "secret\r"
    // gives seven.
    EXPECT_EQ(sentLines(), (QList<QByteArray>{"p\r", "A", "\x01&KEEPALIVE&", "*******", "**"}));
    EXPECT_FALSE(debugLog().contains("secret")) << "a masked text never reaches the log";
    dconnect(1);
    EXPECT_TRUE(scenarioPassed());
}

// One state of the program and whether a tick sends in it. The name is also the marker text, put
// between quotes in the script, so it must hold no double quote.
struct KeepRow {
    const char* name;
    double keepalive;
    int guimode;
    bool dataon, menuson;
    int hostversion;
    bool sends;
};

// Each tick that must send is followed by the next expectation; a tick that must not
// send is caught by the marker that follows it.
TEST_F(SendTest, KeepAliveConditions) {
    // Each row that must not send fails one condition only; levels 5 and 4 lie on either side of
    // the lowest level that sends.
    const QList<KeepRow> rows = {
        {"GUI, data screen, level 5", 30000, 1, true, false, 5, true},
        {"GUI, menu screen, level 9", 30000, 1, false, true, 9, true},
        {"terminal mode", 30000, 0, true, false, 9, false},
        {"no host screen", 30000, 1, false, false, 9, false},
        {"host level 4", 30000, 1, true, false, 4, false},
        {"off", 0, 1, true, false, 9, false},
    };
    QByteArray script;
    for (const KeepRow& r : rows) {
        if (r.sends) script += "expect \"\\x01&KEEPALIVE&\"\n";
        script += QByteArray("expect \"") + r.name + "|\"\n";
    }
    script += "expect-close\n";
    ASSERT_TRUE(startHost(script, {QStringLiteral("--once")}));
    ASSERT_TRUE(connectTo(QStringLiteral("Telnet"), QStringLiteral("telnet")));
    EMULMAIN& e = emul();
    for (const KeepRow& r : rows) {
        e.keepalive = r.keepalive;
        e.guimode = r.guimode;
        e.DATAON = r.dataon;
        e.MENUSON = r.menuson;
        e.hostversion = r.hostversion;
        e.fieldcounter = "5";
        e.lastanswered = "4";
        // Calling the handler directly saves the wait of 30000 ms, and in the "off" row it tests
        // the handler's own look at keepalive.
        Keepalivetimer_Timer();
        // This holds for the rows that send too. The marker after it does count as an answer, so
        // both values are set again for each row.
        EXPECT_EQ(e.lastanswered, "4") << r.name;
        senddata(QByteArray(r.name) + '|');
    }
    dconnect(1);
    EXPECT_TRUE(scenarioPassed());
}

TEST_F(SendTest, KeepAliveTimerSettings) {
    QTimer* timer = nullptr;
    struct Row {
        const char* stored;  // SendKeepAlives ("" = missing)
        double keepalive;
        bool running;
        const char* box;
    };
    // The row without a stored value must come first, as the later rows leave theirs in the
    // settings. A stored 1 means the default of 30000; 0 switches off but leaves 30000 in the box;
    // -5 is kept as it is.
    for (const Row& r : {Row{"", 30000, true, "30000"}, Row{"1", 30000, true, "30000"}, Row{"0", 0, false, "30000"},
                         Row{"2500", 2500, true, "2500"}, Row{"-5", -5, false, "-5"}}) {
        SCOPED_TRACE(r.stored);
        if (*r.stored) WriteConfigValue(QStringLiteral("SendKeepAlives"), QString::fromLatin1(r.stored));
        KeepAliveStartup();
        // The timer is found by its object name, under the application or under one of the
        // top-level windows.
        timer = qApp->findChild<QTimer*>(QStringLiteral("Keepalivetimer"));
        if (!timer) {
            for (QWidget* w : QApplication::topLevelWidgets())
                if ((timer = w->findChild<QTimer*>(QStringLiteral("Keepalivetimer")))) break;
        }
        ASSERT_NE(timer, nullptr);
        EXPECT_EQ(emul().keepalive, r.keepalive);
        EXPECT_EQ(timer->isActive(), r.running) << "an interval of 0 or less is stopped";
        if (r.running) {
            EXPECT_EQ(timer->interval(), int(r.keepalive));
        }
        EXPECT_EQ(kezLogin().KeepAliveInterval->text(), QString::fromLatin1(r.box));
    }

    // The command: off, then on with the box's interval; a box of 0 leaves it stopped.
    WriteConfigValue(QStringLiteral("SendKeepAlives"), QStringLiteral("2500"));
    KeepAliveStartup();
    SendKeepAlivesCommand();
    EXPECT_EQ(emul().keepalive, 0);
    EXPECT_FALSE(timer->isActive());
    kezLogin().KeepAliveInterval->setText(QStringLiteral("1234"));
    KeepAliveSettingsOk();
    EXPECT_EQ(emul().keepalive, 0) << "the box takes effect at OK only while the command is checked";
    SendKeepAlivesCommand();
    EXPECT_EQ(emul().keepalive, 1234);
    EXPECT_TRUE(timer->isActive());
    kezLogin().KeepAliveInterval->setText(QStringLiteral("0"));
    KeepAliveSettingsOk();
    EXPECT_FALSE(timer->isActive());
}

// The timer itself sends, and typing restarts its count.
TEST_F(SendTest, KeepAliveTimerTicks) {
    ASSERT_TRUE(startHost("expect \"\\x01&KEEPALIVE&\"\nsend \"ok\"\nexpect-close\n", {QStringLiteral("--once")}));
    ASSERT_TRUE(connectTo(QStringLiteral("Telnet"), QStringLiteral("telnet")));
    EMULMAIN& e = emul();
    e.guimode = 1;
    e.DATAON = true;
    e.CHECKZZ = 0;
    e.hostversion = 6;
    WriteConfigValue(QStringLiteral("SendKeepAlives"), 50);
    KeepAliveStartup();
    KeepAliveRestart();
    // The host sends "ok" only after the keep-alive has arrived, so this wait proves that the
    // timer's tick sent it.
    EXPECT_TRUE(waitForTokens("ok"));
    WriteConfigValue(QStringLiteral("SendKeepAlives"), 0);
    KeepAliveStartup();
    dconnect(1);
    EXPECT_TRUE(scenarioPassed());
}
