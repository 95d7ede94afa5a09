// Telnet option negotiation over loopback: kezhost sends each command and checks the
// exact bytes that come back. A row without an answer is followed by one with an
// answer, so any stray byte would fail the next expectation. A request for a state
// already in force is not answered, so the table's rows are each a first request (the
// host switches an option off before it is asked for again).
#include "link/linktest.h"

#include "core/emulmain.h"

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
        {"\\xff\\xfc\\x01", ""},                 // WONT ECHO: no answer; the host's echo is off again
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
        {"\\xff\\xfe\\x18", ""},                                                // DONT TERMINAL-TYPE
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
                          "send \"\\exabc\\xff\\xfd\\x1f\"\nwait 200\nsend \"\\xff\\xfd\\x01\"\n"
                          "expect \"\\xff\\xfc\\x1f\\xff\\xfd\\x01\"\n"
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

// A host that acknowledges every answer and then asks again: each first request gets its
// answer, the acknowledgements and the repeated requests none, so the negotiation ends.
// After each round the terminal-type request shows that nothing else came back.
TEST_F(NegotiationTest, EndsWithAHostThatAcknowledgesEverything) {
    // The host's requests, the program's answers, and the host's acknowledgements of them.
    const QByteArray requests = "\\xff\\xfb\\x01\\xff\\xfb\\x03\\xff\\xfd\\x01\\xff\\xfd\\x18\\xff\\xfd\\x1f\\xff\\xfb\\x26"
                                "\\xff\\xfb\\x05\\xff\\xfd\\x25";
    const QByteArray answers = "\\xff\\xfd\\x01\\xff\\xfd\\x03\\xff\\xfb\\x18\\xff\\xfc\\x1f\\xff\\xfe\\x26\\xff\\xfd\\x05"
                               "\\xff\\xfc\\x25";
    const QByteArray acks = "\\xff\\xfb\\x01\\xff\\xfb\\x03\\xff\\xfd\\x18\\xff\\xfe\\x1f\\xff\\xfc\\x26\\xff\\xfb\\x05"
                            "\\xff\\xfe\\x25";
    const QByteArray ttype = "send \"\\xff\\xfa\\x18\\x01\\xff\\xf0\"\nexpect \"\\xff\\xfa\\x18\\x00wy60\\xff\\xf0\"\n";
    QByteArray script = "send \"" + requests + "\"\nexpect \"" + answers + "\"\n";
    for (int round = 0; round < 3; ++round) script += "send \"" + acks + requests + "\"\n" + ttype;
    script += "send \"done\"\nexpect-close\n";
    ASSERT_TRUE(startHost(script, {QStringLiteral("--once")}));
    ASSERT_TRUE(connectTo(QStringLiteral("Telnet"), QStringLiteral("telnet")));
    ASSERT_TRUE(waitForTokens("done"));
    dconnect(1);
    EXPECT_TRUE(scenarioPassed());
}
