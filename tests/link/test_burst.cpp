// A long burst of host output: the message loop runs now and then while the receive
// road works through it (at most once per slice), and text that arrives meanwhile waits
// for the running hand-over and follows it in order.
#include "link/linktest.h"

#include "core/emulmain.h"
#include "core/ui.h"
#include "link/handover.h"
#include "terminal/terminal.h"

#include <QTimer>

class BurstTest : public LinkTest {};

TEST_F(BurstTest, LoopRunsDuringALongBurstAndLaterTextWaits) {
    struct Case {
        const char* name;
        QByteArray lineHead;  // before each report line
    };
    // One token of 250 KB (the interpreter's pieces), and a token per line.
    const QList<Case> cases = {{"one long token", ""}, {"a token per line", "\x1bT"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        handovers.clear();
        tokens.clear();
        resetTermwind();
        QByteArray burst;
        for (int i = 0; i < 8000; ++i)
            burst += c.lineHead + "line " + QByteArray::number(i).rightJustified(6, '0') + " of the report\r\n";
        ASSERT_GT(burst.size(), 3 * LoopSlice);

        bool ran = false;
        QByteArray screenThen;
        QTimer::singleShot(0, [&] {
            ran = true;
            screenThen = GetTerm();
            receiveText("tail");  // the pipeline is running: held, not run again
            EXPECT_EQ(emul().HOLDTEXT, "tail");
        });
        const quint64 loopsBefore = doEventsStats().calls;
        receiveText(burst);
        const quint64 loops = doEventsStats().calls - loopsBefore;

        ASSERT_TRUE(ran) << "the message loop never ran during the burst";
        EXPECT_TRUE(screenThen.contains("line 00")) << "it ran before any line was shown";
        EXPECT_FALSE(screenThen.contains("line 007999")) << "it ran only after the burst";
        EXPECT_GE(loops, 2u);
        EXPECT_LE(loops, quint64(burst.size() / LoopSlice)) << "more than once per slice";
        EXPECT_EQ(handovers, (QList<QByteArray>{burst, "tail"}));
        ASSERT_FALSE(tokens.isEmpty());
        EXPECT_EQ(tokens.last(), "tail");
        EXPECT_TRUE(GetTerm().contains("line 007999 of the report"));
        EXPECT_TRUE(emul().HOLDTEXT.isEmpty());
        EXPECT_EQ(emul().receiveidle, 1);
    }
}
