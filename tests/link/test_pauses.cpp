// Host output that pauses in the middle (a lost segment costs at least 200 ms on Linux):
// an unfinished sequence waits for its rest however late it comes, while text that only
// shows differently once more follows goes on by itself when nothing follows.
#include "link/linktest.h"

#include "core/emulmain.h"
#include "link/senddata.h"
#include "platform/termctl/termwind.h"
#include "terminal/terminal.h"

class PausesTest : public LinkTest {
protected:
    void SetUp() override {
        LinkTest::SetUp();
        emul().termrows = 26;
        resetTermwind();
    }
    void TearDown() override {
        resetTermwind();
        LinkTest::TearDown();
    }
    static char cell(int row, int column) { return termwind()->screen().rowText(row).at(column); }
};

TEST_F(PausesTest, CursorAddressWaitsForItsRestAfterAnyPause) {
    // ESC "=" and its row character, then the pause, then the column and a letter: row 8
    // is "(", column 24 is "8". Each letter goes to its own row.
    const QList<int> pauses = {50, 120, 200, 300};
    QByteArray script;
    for (int i = 0; i < pauses.size(); ++i)
        script += "send \"\\e=" + QByteArray(1, char('(' + i)) + "\"\nwait " + QByteArray::number(pauses[i]) +
                  "\nsend \"8" + QByteArray(1, char('A' + i)) + "\"\n";
    script += "send \"\\e=!!done\"\nexpect-close\n";
    ASSERT_TRUE(startHost(script, {QStringLiteral("--once")}));
    ASSERT_TRUE(connectTo(QStringLiteral("Telnet"), QStringLiteral("telnet")));
    ASSERT_TRUE(waitForTokens("done", 10000));
    for (int i = 0; i < pauses.size(); ++i) {
        SCOPED_TRACE(pauses[i]);
        EXPECT_EQ(cell(8 + i, 24), 'A' + i);
        EXPECT_EQ(termwind()->screen().rowText(8 + i).trimmed(), QByteArray(1, char('A' + i)));
    }
    EXPECT_EQ(termwind()->screen().rowText(0).trimmed(), "") << "no address was shown as text";
    dconnect(1);
    EXPECT_TRUE(scenarioPassed());
}

TEST_F(PausesTest, TextAtARowsEndGoesOnWhenNothingFollows) {
    // The last character of row 3 waits for a read that would wrap it differently; the
    // host sends nothing more until the program has shown it (and says so).
    ASSERT_TRUE(startHost("send \"\\e=# " + QByteArray(79, 'x') + "Z\"\nexpect \"seen\"\nsend \"\\e=$ next\"\n"
                          "expect-close\n",
                          {QStringLiteral("--once")}));
    ASSERT_TRUE(connectTo(QStringLiteral("Telnet"), QStringLiteral("telnet")));
    ASSERT_TRUE(waitUntil([] { return cell(3, 79) == 'Z'; }, 5000)) << "released without a further read";
    senddata("seen");
    ASSERT_TRUE(waitForTokens("next"));
    EXPECT_EQ(termwind()->screen().rowText(3), QByteArray(79, 'x') + 'Z');
    EXPECT_EQ(termwind()->screen().rowText(4).trimmed(), "next");
    dconnect(1);
    EXPECT_TRUE(scenarioPassed());
}
