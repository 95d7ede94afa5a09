// Telnet option negotiation over loopback: kezhost sends each command and checks the
// exact bytes that come back. A row without an answer is followed by one with an
// answer, so any stray byte would fail the next expectation.
#include "link/linktest.h"

#include "app/emulmain.h"

class NegotiationTest : public LinkTest {};

TEST_F(NegotiationTest, EveryRowByteExact) {
    // Each line: what the host sends, what must come back ("" = nothing).
    const QList<std::pair<const char*, const char*>> rows = {
        {"\\xff\\xfd\\x25", "\\xff\\xfc\\x25"},  // DO AUTHENTICATION -> WONT
        {"\\xff\\xfd\\x27", "\\xff\\xfc\\x27"},  // DO NEW-ENVIRON
        {"\\xff\\xfd\\x24", "\\xff\\xfc\\x24"},  // DO ENVIRON
        {"\\xff\\xfd\\x20", "\\xff\\xfc\\x20"},  // DO TERMINAL-SPEED
        {"\\xff\\xfd\\x26", "\\xff\\xfc\\x26"},  // DO ENCRYPT
        {"\\xff\\xfd\\x23", "\\xff\\xfc\\x23"},  // DO X-DISPLAY-LOCATION
        {"\\xff\\xfd\\x18", "\\xff\\xfb\\x18"},  // DO TERMINAL-TYPE -> WILL
        {"\\xff\\xfd\\x01", "\\xff\\xfd\\x01"},  // DO ECHO -> DO ECHO
        {"\\xff\\xfd\\x1f", "\\xff\\xfc\\x1f"},  // DO NAWS -> WONT
        {"\\xff\\xfd\\x63", ""},                 // DO other
        {"\\xff\\xfb\\x01", "\\xff\\xfd\\x01"},  // WILL ECHO -> DO
        {"\\xff\\xfb\\x03", "\\xff\\xfd\\x03"},  // WILL SUPPRESS-GO-AHEAD
        {"\\xff\\xfb\\x05", "\\xff\\xfd\\x05"},  // WILL STATUS
        {"\\xff\\xfb\\x26", "\\xff\\xfe\\x26"},  // WILL ENCRYPT -> DONT
        {"\\xff\\xfb\\x63", ""},                 // WILL other
        {"\\xff\\xfe\\x01", ""},                 // DONT
        {"\\xff\\xfc\\x01", ""},                 // WONT
        {"\\xff\\xfa\\x18\\x01\\xff\\xf0", "\\xff\\xfa\\x18\\x00wy60\\xff\\xf0"},  // SB TTYPE SEND
        {"\\xff\\xfa\\x20\\x01\\xff\\xff\\x02\\xff\\xf0", ""},                     // other SB: skipped to IAC SE
        {"\\xff\\xf1\\xff\\xf9\\xff\\xf2", ""},                                    // NOP, GA, DM: consumed
        {"\\xff\\xfd\\x18", "\\xff\\xfb\\x18"},                                    // sentinel
    };
    QByteArray script;
    for (const auto& [send, answer] : rows) {
        script += QByteArray("send \"") + send + "\"\n";
        if (*answer) script += QByteArray("expect \"") + answer + "\"\n";
    }
    script += "send \"done\"\nexpect-close\n";
    ASSERT_TRUE(startHost(script, {QStringLiteral("--once")}));
    ASSERT_TRUE(connectTo(QStringLiteral("Telnet"), QStringLiteral("telnet")));
    ASSERT_TRUE(waitForTokens("done"));
    EXPECT_EQ(tokensJoined(), "done") << "no command reaches the interpreters";
    dconnect(1);
    EXPECT_TRUE(scenarioPassed());
}

// Commands first, then the prompt in the same piece: answered in order, and the text
// goes on to the login.
TEST_F(NegotiationTest, AnswersThenTextInOnePiece) {
    ASSERT_TRUE(startHost("send \"\\xff\\xfd\\x18\\xff\\xfb\\x01\\xff\\xfb\\x03login:\"\n"
                          "expect \"\\xff\\xfb\\x18\\xff\\xfd\\x01\\xff\\xfd\\x03\"\nexpect-close\n",
                          {QStringLiteral("--once")}));
    emul().loginstate = 0;
    ASSERT_TRUE(connectTo(QStringLiteral("Telnet"), QStringLiteral("telnet")));
    ASSERT_TRUE(waitForTokens("login:"));
    EXPECT_EQ(emul().loginstate, 1) << "the prompt reached the scripted login";
    dconnect(1);
    EXPECT_TRUE(scenarioPassed());
}

// Mended: commands the old negotiation never consumed (IAC IAC, NOP ...) and commands
// split across reads no longer lose host text; a command inside text is negotiated
// like one at the head of a read.
TEST_F(NegotiationTest, TextAfterAnyCommandsIsKept) {
    QByteArray nops;
    for (int i = 0; i < 1200; ++i) nops += "\\xff\\xf1";
    ASSERT_TRUE(startHost("send \"" + nops + "one\"\n"
                          "wait 200\nsend \"\\xff\"\nwait 300\nsend \"\\xfd\\x18\"\nexpect \"\\xff\\xfb\\x18\"\n"
                          "send \"\\xff\\xfa\\x18\"\nwait 300\nsend \"\\x01\\xff\\xf0\"\n"
                          "expect \"\\xff\\xfa\\x18\\x00wy60\\xff\\xf0\"\n"
                          "wait 200\nsend \"\\xff\"\nwait 300\nsend \"\\xfftwo\"\n"
                          "send \"\\exabc\\xff\\xfd\\x18\"\nwait 200\nsend \"\\xff\\xfd\\x01\"\n"
                          "expect \"\\xff\\xfb\\x18\\xff\\xfd\\x01\"\n"
                          "send \"\\eend\"\nexpect-close\n",
                          {QStringLiteral("--once")}));
    ASSERT_TRUE(connectTo(QStringLiteral("Telnet"), QStringLiteral("telnet")));
    ASSERT_TRUE(waitForTokens(bytes("\\eend")));
    const QByteArray all = tokensJoined();
    EXPECT_TRUE(all.startsWith("one")) << "1,200 commands in front of the text lose nothing";
    EXPECT_TRUE(all.contains(bytes("\\xfftwo"))) << "IAC IAC split across reads is the data byte 255";
    EXPECT_TRUE(all.contains(bytes("\\exabc\\eend"))) << "a command after text is answered and never shown";
    dconnect(1);
    EXPECT_TRUE(scenarioPassed());
}
