// kezhost driven by a plain socket client: negotiation, login styles and refusals, scenarios,
// the demo's Wyse 60 screens and the host's own limits.

#include "hostclient.h"
#include "support/fixtures.h"
#include "support/kezhost_process.h"

#include <QDir>
#include <QFile>

namespace {

constexpr char ESC = '\x1b';

class KezHostTest : public QorbinTest {
protected:
    void startHost(const QStringList& args) {
        ASSERT_TRUE(host.start(args)) << host.error().toStdString();
        ASSERT_NE(host.port(QStringLiteral("telnet")), 0);
        ASSERT_TRUE(client.connectTo(host.port(QStringLiteral("telnet"))));
    }
    QString writeFile(const QString& name, const QByteArray& text) {
        const QString path = QDir(tmp->path()).filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
        return path;
    }
    // Reads up to needle and returns that piece (fails the test when it does not come).
    QByteArray expectText(const QByteArray& needle) {
        EXPECT_TRUE(client.readUntil(needle)) << "waited for \"" << needle.toStdString() << "\", got \""
                                              << client.received.toStdString() << "\"";
        return client.take(needle);
    }
    // The front end's way of answering a user-name prompt: trimmed, lower case, one char a
    // write, then CR.
    void answerChars(const QByteArray& text) {
        client.sendChars(text.trimmed().toLower());
        client.send("\r");
    }

    KezHostProcess host;
    HostClient client;
};

TEST_F(KezHostTest, NegotiatesAsAUnixHostAndRecordsTheTerminalType) {
    startHost({});
    // DO TTYPE, WILL ECHO, WILL SGA first, in one piece.
    ASSERT_TRUE(client.readUntil(iac(251, 3)));
    EXPECT_EQ(client.take(), iac(253, 24) + iac(251, 1) + iac(251, 3));
    // The terminal-type request follows the client's WILL TTYPE.
    client.send(iac(251, 24));
    QByteArray sbSend = iac(250, 24) + QByteArray("\x01\xff\xf0", 3);
    ASSERT_TRUE(client.readUntil(sbSend));
    EXPECT_EQ(client.take(), sbSend);
    client.send(iac(253, 1) + iac(253, 3) + iac(253, 31));   // NAWS is not offered: refused
    client.send(iac(250, 24) + QByteArray("\x00wy60\xff\xf0", 7));
    EXPECT_TRUE(client.readUntil(iac(252, 31)));
    expectText("login: ");
    EXPECT_FALSE(host.waitForEvent(QStringLiteral("telnet ttype \"wy60\"")).isEmpty());
    const QStringList events = host.events();
    EXPECT_TRUE(events.contains(QStringLiteral("telnet#1 telnet client DO 1")));
    EXPECT_TRUE(events.contains(QStringLiteral("telnet#1 telnet client DO 3")));
}

TEST_F(KezHostTest, WrongTerminalTypeIsRecordedAndARefusedTypeStillLogsIn) {
    startHost({});
    ASSERT_TRUE(client.negotiate("vt100"));
    expectText("login: ");
    EXPECT_FALSE(host.waitForEvent(QStringLiteral("ttype is not \"wy60\"")).isEmpty());

    HostClient second;
    ASSERT_TRUE(second.connectTo(host.port(QStringLiteral("telnet"))));
    ASSERT_TRUE(second.readUntil(iac(251, 3)));
    second.send(iac(252, 24));   // WONT TTYPE: the login starts without a type
    EXPECT_TRUE(second.readUntil("login: "));
}

TEST_F(KezHostTest, LiteralByte255IsDoubledInDataBothWays) {
    startHost({});
    ASSERT_TRUE(client.negotiate());
    expectText("login: ");
    client.send(QByteArray("a\xff\xff" "b", 4));   // the user name a, 255, b; echoed with 255 doubled
    EXPECT_EQ(expectText("b"), QByteArray("a\xff\xff" "b", 4));
    client.send("\r");
    expectText("Password: ");
    EXPECT_FALSE(host.waitForEvent(QStringLiteral("login user=\"a\\xffb\"")).isEmpty());
}

TEST_F(KezHostTest, EachLoginStyleLeadsToTheOperatorStage) {
    // UNIX: login: / Password: (password, then CR in a write of its own), then the Kez prompts.
    {
        startHost({});
        ASSERT_TRUE(client.negotiate());
        expectText("login: ");
        answerChars("  DEMO ");
        expectText("Password: ");
        client.send("demo");
        client.send("\r");
        expectText("ENTER ACCOUNT NAME: ");
        client.send("DEMO\r");
        expectText("OPERATOR CODE: ");
        client.send("DEMO|demo\r");
        expectText("WELCOME TO KEZ, Demo Operator\r\n");
        EXPECT_FALSE(host.waitForEvent(QStringLiteral("login done account=\"DEMO\" operator=\"DEMO\"")).isEmpty());
        host.stop();
        client.socket.abort();
        client.received.clear();
    }
    // NT: USER NAME / PASSWORD (answered with CR LF) / ACCOUNT NAME, then the operator stage.
    {
        startHost({QStringLiteral("--login"), QStringLiteral("NT")});
        ASSERT_TRUE(client.negotiate());
        expectText("USER NAME: ");
        answerChars("kez");
        expectText("PASSWORD: ");
        client.send("kezpw\r\n");
        expectText("ACCOUNT NAME: ");
        client.send("DEMO\r");
        const QByteArray toCode = expectText("OPERATOR CODE: ");
        EXPECT_FALSE(toCode.contains("ENTER ACCOUNT NAME"));
        client.send("JS|js123\r");
        expectText("WELCOME TO KEZ, Jane Smith\r\n");
        host.stop();
        client.socket.abort();
        client.received.clear();
    }
    // NONE: straight to the account; a password-only account asks ENTER PASSWORD.
    {
        startHost({QStringLiteral("--login"), QStringLiteral("NONE")});
        ASSERT_TRUE(client.negotiate());
        const QByteArray first = expectText("ENTER ACCOUNT NAME: ");
        EXPECT_FALSE(first.contains("login:"));
        client.send("sales\r");
        expectText("ENTER PASSWORD: ");
        client.send("sales\r");
        expectText("WELCOME TO KEZ, Sales Desk\r\n");
    }
}

TEST_F(KezHostTest, OperatorCodeWithoutPasswordAsksForItAndTheOptionMenuComesFirst) {
    startHost({QStringLiteral("--login"), QStringLiteral("NONE"), QStringLiteral("--option-menu")});
    ASSERT_TRUE(client.negotiate());
    expectText("ENTER OPTION OR Q :");
    client.send("1\r");
    expectText("ENTER ACCOUNT NAME: ");
    client.send("DEMO\r");
    expectText("OPERATOR CODE: ");
    client.send("JS\r");
    expectText("ENTER PASSWORD: ");
    // typed character by character, as the front end answers this prompt in its last stage
    client.sendChars("js123");
    client.send("\r");
    expectText("WELCOME TO KEZ, Jane Smith");
}

TEST_F(KezHostTest, RefusalsUseTheTextsTheFrontEndLooksFor) {
    startHost({});
    ASSERT_TRUE(client.negotiate());
    expectText("login: ");
    answerChars("demo");
    expectText("Password: ");
    client.send("wrong\r");
    expectText("INVALID LOGIN\r\n");
    // the prompt comes again after a pause, in a piece of its own
    EXPECT_EQ(expectText("login: "), QByteArray("login: "));
    answerChars("demo");
    expectText("Password: ");
    client.send("demo\r");
    expectText("ENTER ACCOUNT NAME: ");
    client.send("NOSUCH\r");
    expectText("ACCOUNT ENTERED DOES NOT EXIST\r\n");
    expectText("ENTER ACCOUNT NAME: ");
    client.send("DEMO\r");
    expectText("OPERATOR CODE: ");
    // a third refusal ends the link
    client.send("XX|yy\r");
    expectText("OPERATOR NOT ON FILE\r\n");
    expectText("TOO MANY ATTEMPTS");
    EXPECT_TRUE(client.waitClosed());
    EXPECT_FALSE(host.waitForEvent(QStringLiteral("telnet#1 ended")).isEmpty());
    const QStringList events = host.events();
    EXPECT_TRUE(events.contains(QStringLiteral("telnet#1 login refused INVALID LOGIN")));
    EXPECT_TRUE(events.contains(QStringLiteral("telnet#1 login refused OPERATOR NOT ON FILE")));
    EXPECT_FALSE(events.join(u'\n').contains(QLatin1String("wrong")));   // passwords never reach the log
}

TEST_F(KezHostTest, WrongOperatorPasswordIsInvalid) {
    startHost({QStringLiteral("--login"), QStringLiteral("NONE")});
    ASSERT_TRUE(client.negotiate());
    expectText("ENTER ACCOUNT NAME: ");
    client.send("DEMO\r");
    expectText("OPERATOR CODE: ");
    client.send("DEMO|nope\r");
    // The line end and the refusal come as one piece: the front end's login takes any piece
    // without a prompt in its last stage as the end of the login.
    ASSERT_TRUE(client.socket.waitForReadyRead(5000));
    EXPECT_EQ(client.socket.readAll(), QByteArray("\r\nINVALID PASSWORD\r\n"));
    expectText("OPERATOR CODE: ");
    client.send("GUEST|\r");   // an operator without a password
    expectText("WELCOME TO KEZ, Guest User");
}

TEST_F(KezHostTest, UserTableComesFromTheDataFolder) {
    ASSERT_TRUE(KezHostProcess::copyDefaultData(QDir(tmp->path()).filePath(QStringLiteral("data"))));
    writeFile(QStringLiteral("data/users.txt"), "user ann secret\naccount ACC code\noperator ACC A1 pw Ann\n");
    startHost({QStringLiteral("--data"), QDir(tmp->path()).filePath(QStringLiteral("data"))});
    ASSERT_TRUE(client.negotiate());
    expectText("login: ");
    answerChars("ann");
    expectText("Password: ");
    client.send("secret\r");
    expectText("ENTER ACCOUNT NAME: ");
    client.send("DEMO\r");   // not in this table
    expectText("ACCOUNT ENTERED DOES NOT EXIST");
}

TEST_F(KezHostTest, ScenarioThatPassesEndsTheHostWithExitCodeZero) {
    const QString script = writeFile(QStringLiteral("pass.txt"),
                                     "# greeting, then the client's answers\n"
                                     "send \"HELLO\\r\\n\" \\xff\\xfb\\x01\n"
                                     "expect ABC\n"
                                     "expect-until \\r \"a line\"\n"
                                     "expect-until \\x00\n"
                                     "wait 10\n"
                                     "send BYE\n"
                                     "close\n");
    startHost({QStringLiteral("--scenario"), script, QStringLiteral("--once")});
    EXPECT_EQ(expectText("\xff\xfb\x01"), QByteArray("HELLO\r\n\xff\xfb\x01"));
    client.send("AB");
    client.send("Ca line\r");
    client.send(QByteArray("anything\0", 9));
    expectText("BYE");
    EXPECT_TRUE(client.waitClosed());
    EXPECT_EQ(host.waitForExit(), 0) << host.errorOutput().toStdString();
    EXPECT_TRUE(host.events().contains(QStringLiteral("telnet#1 scenario passed")));
}

TEST_F(KezHostTest, ScenarioThatFailsShowsExpectedAndReceivedBytes) {
    const QString script = writeFile(QStringLiteral("fail.txt"), "send \"login: \"\nexpect \"demo\\r\"\n");
    startHost({QStringLiteral("--scenario"), script});
    expectText("login: ");
    client.send(QByteArray("dem\x1bx\r", 6));
    EXPECT_EQ(host.waitForExit(), 1);
    const QString err = host.errorOutput();
    EXPECT_TRUE(err.contains(QLatin1String("fail.txt line 2 (expect)"))) << err.toStdString();
    EXPECT_TRUE(err.contains(QLatin1String("expected: \"demo\\r\""))) << err.toStdString();
    EXPECT_TRUE(err.contains(QLatin1String("received: \"dem\\ex\\r\""))) << err.toStdString();
    EXPECT_TRUE(err.contains(QLatin1String("first difference at byte 3"))) << err.toStdString();
}

TEST_F(KezHostTest, ScenarioWaitsAreTimeLimited) {
    const QString script = writeFile(QStringLiteral("slow.txt"), "timeout 1\nexpect-until \\r OK\n");
    startHost({QStringLiteral("--scenario"), script});
    client.send("O");
    EXPECT_EQ(host.waitForExit(), 1);
    const QString err = host.errorOutput();
    EXPECT_TRUE(err.contains(QLatin1String("timed out after 1 s"))) << err.toStdString();
    EXPECT_TRUE(err.contains(QLatin1String("received: \"O\""))) << err.toStdString();
}

TEST_F(KezHostTest, ScenarioCanUseTheNegotiationAndTheLogin) {
    const QString script = writeFile(QStringLiteral("login.txt"),
                                     "negotiate\n"
                                     "expect-ttype wy60\n"
                                     "login NONE\n"
                                     "send \\e=\\x20\\x20READY\n"
                                     "expect \\x01@\\r\n"
                                     "close\n");
    startHost({QStringLiteral("--scenario"), script, QStringLiteral("--once")});
    ASSERT_TRUE(client.negotiate());
    expectText("ENTER ACCOUNT NAME: ");
    client.send("DEMO\r");
    expectText("OPERATOR CODE: ");
    client.send("DEMO|demo\r");
    expectText(QByteArray("\x1b=  READY"));
    client.send("\x01@\r");
    EXPECT_TRUE(client.waitClosed());
    EXPECT_EQ(host.waitForExit(), 0) << host.errorOutput().toStdString();
}

TEST_F(KezHostTest, BadScenarioOrOptionsStopBeforeTheReadyLine) {
    const QString script = writeFile(QStringLiteral("bad.txt"), "send ok\nexpect \\xZZ\n");
    EXPECT_FALSE(host.start({QStringLiteral("--scenario"), script}));
    EXPECT_TRUE(host.error().contains(QLatin1String("bad.txt:2: bad escape"))) << host.error().toStdString();
    EXPECT_FALSE(host.start({QStringLiteral("--login"), QStringLiteral("VMS")}));
    EXPECT_FALSE(host.start({QStringLiteral("--no-such-option")}));
}

TEST_F(KezHostTest, DemoDrawsItsMenuInWyse60AndAnswersKeys) {
    startHost({QStringLiteral("--demo"), QStringLiteral("--login"), QStringLiteral("NONE")});
    ASSERT_TRUE(client.negotiate());
    expectText("ENTER ACCOUNT NAME: ");
    client.send("DEMO\r");
    expectText("OPERATOR CODE: ");
    client.send("DEMO|demo\r");
    expectText("WELCOME TO KEZ, Demo Operator\r\n");
    // The identity request, then the menu: clear (SUB), cursor addressing, reverse title,
    // a line-drawn box, the status line and the function-key labels.
    const QByteArray screen = expectText(QByteArray("\x1b=4,"));   // the cursor parked in the selection field
    EXPECT_TRUE(screen.startsWith(QByteArray("\x1b \x1a\x1b=  \x1bG4 KEZ DEMONSTRATION")));
    EXPECT_TRUE(screen.contains(QByteArray("\x1b=$4\x1bH\x02" "2::::")));   // row 4, column 20: top-left corner
    EXPECT_TRUE(screen.contains(QByteArray("::::5\x1bH\x03")));
    EXPECT_TRUE(screen.contains(QByteArray("\x1b=(81. CUSTOMER INQUIRY")));
    EXPECT_TRUE(screen.contains(QByteArray("\x1b" "FKEZ DEMO  Account:DEMO")));
    EXPECT_TRUE(screen.contains(QByteArray("\x1bz0HELP\r\x1bz7LOG OFF\r")));
    client.send("QPM V1.0.0\r");   // the terminal's identity answer is taken, not typed
    EXPECT_FALSE(host.waitForEvent(QStringLiteral("demo terminal id \"QPM V1.0.0\"")).isEmpty());

    client.send("1\r");
    expectText("CUSTOMER NO:");
    expectText(QByteArray("\x1bz7" "BACK\r"));
    client.sendChars("1001");
    client.send("\r");
    const QByteArray details = expectText("ENTER ANOTHER NUMBER");
    EXPECT_TRUE(details.contains(QByteArray("\x1bGpNAME\x1bG0\x1b=%0ACME HARDWARE LTD")));
    EXPECT_TRUE(details.contains("INV5002"));
    client.send("9999\r");
    expectText("CUSTOMER 9999 NOT FOUND");
    client.send("\x01G\r");   // F8: back to the menu
    expectText("MAIN MENU");
    client.send("\x01G\r");   // F8 on the menu: log off
    expectText("LOGGED OFF");
    EXPECT_TRUE(client.waitClosed());
}

// The terminal's click reports (STX "p" CR "ccc.rr" CR) are read as clicks, as a Kez host
// reads them: at the login prompt and on the inquiry they are passed over, never echoed or
// typed; on the menu a click on a choice chooses it.
TEST_F(KezHostTest, DemoReadsClickReportsAndNeverTypesThem) {
    startHost({QStringLiteral("--demo"), QStringLiteral("--login"), QStringLiteral("NONE")});
    ASSERT_TRUE(client.negotiate());
    expectText("ENTER ACCOUNT NAME: ");
    client.send("\x02p\r005.");   // a report cut across two writes
    client.send("01\r");
    client.send("DEMO\r");
    EXPECT_EQ(expectText("OPERATOR CODE: "), QByteArray("DEMO\r\n\r\nOPERATOR CODE: "));
    client.send("DEMO|demo\r");
    expectText(QByteArray("\x1b=4,"));   // the menu, the cursor in its field
    EXPECT_FALSE(host.waitForEvent(QStringLiteral("login click p 5.1 ignored")).isEmpty());

    // Outside the menu's box, or the right button: nothing happens on the screen.
    client.send("\x02p\r070.08\r\x02q\r030.08\r");
    EXPECT_FALSE(host.waitForEvent(QStringLiteral("demo click q 30.8 ignored")).isEmpty());
    EXPECT_EQ(client.readFor(300), QByteArray());

    // A left click on "1. CUSTOMER INQUIRY" (row 8) chooses it; there a click is no key.
    client.send("\x02p\r030.08\r");
    expectText("CUSTOMER NO:");
    expectText(QByteArray("\x1bz7" "BACK\r"));
    client.send("\x02p\r016.03\r");
    EXPECT_FALSE(host.waitForEvent(QStringLiteral("demo click p 16.3 ignored")).isEmpty());
    client.send("1001\r");
    const QByteArray details = expectText("ENTER ANOTHER NUMBER");
    EXPECT_TRUE(details.contains("ACME HARDWARE LTD")) << details.toStdString();
    EXPECT_FALSE(details.contains("NOT FOUND"));

    // Back on the menu, a click on "F8 LOG OFF" logs off.
    client.send("\x01G\r");
    expectText("MAIN MENU");
    client.send("\x02p\r026.10\r");
    expectText("LOGGED OFF");
    EXPECT_TRUE(client.waitClosed());
}

TEST_F(KezHostTest, HostStopsWhenIdleAndBoundsUnreadInput) {
    ASSERT_TRUE(host.start({QStringLiteral("--idle-exit"), QStringLiteral("1")}));
    EXPECT_EQ(host.waitForExit(10000), 0);
    EXPECT_TRUE(host.errorOutput().contains(QLatin1String("no traffic for 1 s")));

    const QString script = writeFile(QStringLiteral("flood.txt"), "wait 20000\nclose\n");
    startHost({QStringLiteral("--scenario"), script});
    client.send(QByteArray(70000, 'x'));
    EXPECT_EQ(host.waitForExit(), 1);
    EXPECT_TRUE(host.errorOutput().contains(QLatin1String("left unread"))) << host.errorOutput().toStdString();
}

} // namespace
