// Pass-through printing: host bytes -> the job's bytes as the CUPS scheduler sent them
// to the printer.
#include "cups_scheduler.h"
#include "platform/printer/rawprint.h"
#include "terminal_fixture.h"

#include "link/handover.h"

#include <cups/cups.h>

namespace {

// The titles of the scheduler's jobs, oldest first.
QStringList jobTitles() {
    cups_job_t* jobs = nullptr;
    const int n = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, nullptr, 0, CUPS_WHICHJOBS_ALL);
    QList<QPair<int, QString>> byId;
    for (int i = 0; i < n; ++i) byId << qMakePair(jobs[i].id, QString::fromUtf8(jobs[i].title));
    cupsFreeJobs(n, jobs);
    std::sort(byId.begin(), byId.end());
    QStringList out;
    for (const auto& j : byId) out << j.second;
    return out;
}

}  // namespace

class TerminalPrintTest : public TerminalTest {
protected:
    void SetUp() override {
        TerminalTest::SetUp();
        if (!cups.start(tmp->path() + QStringLiteral("/cups"))) GTEST_SKIP() << cups.why().toStdString();
        resetPrintServer();
    }
    void TearDown() override {
        cups.stop();
        resetPrintServer();
        TerminalTest::TearDown();
    }
    // Waits for n complete jobs at the printer.
    ::testing::AssertionResult jobsArrived(int n) {
        if (waitUntil([&] { return cups.finishedJobs() >= n; }, 30000)) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << cups.finishedJobs() << " of " << n << " jobs\n"
                                             << cups.errorLog().toStdString();
    }
    CupsScheduler cups;
};

TEST_F(TerminalPrintTest, TransparentPrintingThroughThePipeline) {
    at(0, 0);
    hostSends("\x1b[?5iabc\r\n");
    hostSends("line two\r\n\x1b=  \x12\x14");
    hostSends("\x1b[?4ishown");
    ASSERT_TRUE(jobsArrived(1));
    ASSERT_TRUE(waitUntil([&] { return rowTrimmed(0) == "shown"; })) << rowTrimmed(0).toStdString();
    // Everything between the two sequences, DC2 and DC4 included, and a form feed.
    EXPECT_EQ(cups.jobs.at(0), "abc\r\nline two\r\n\x1b=  \x12\x14\f");
    EXPECT_EQ(jobTitles(), QStringList{QStringLiteral("AAAAAA")});
    EXPECT_EQ(emul().printing, 0);
    EXPECT_EQ(emul().printtransparent, 0);
}

TEST_F(TerminalPrintTest, CopyPrintingThroughThePipeline) {
    at(0, 0);
    hostSends("\x12" "abc");
    hostSends("def\x14");
    ASSERT_TRUE(jobsArrived(1));
    EXPECT_EQ(cups.jobs.at(0), "abcdef\f");
    ASSERT_TRUE(waitUntil([&] { return GetTerm().contains("abc") && GetTerm().contains("def"); }));

    // DC2 ... DC4 in one token: the job holds the text between them, the token goes on.
    at(2, 0);
    hostSends("\x12xyz\x14uvw");
    ASSERT_TRUE(jobsArrived(2));
    EXPECT_EQ(cups.jobs.at(1), "xyz\f");
    ASSERT_TRUE(waitUntil([&] { return rowTrimmed(2) == "xyzuvw"; })) << rowTrimmed(2).toStdString();
}

TEST_F(TerminalPrintTest, InterpreterSequences) {
    // ESC d # DC2 starts a transparent capture; nothing is shown.
    at(0, 0);
    host("\x1b" "d#\x12" "data");
    EXPECT_EQ(emul().printbuffer, "data");
    EXPECT_EQ(emul().printtransparent, 1);
    EXPECT_EQ(rowTrimmed(0), "");
    // ESC [?4i prints the job; the rest of the token is shown.
    host("\x1b[?4ixyz");
    ASSERT_TRUE(jobsArrived(1));
    EXPECT_EQ(cups.jobs.at(0), "data\f");
    EXPECT_EQ(rowTrimmed(0), "xyz");
    // Again with no capture open: the last capture is printed again.
    host("\x1b[?4i");
    ASSERT_TRUE(jobsArrived(2));
    EXPECT_EQ(cups.jobs.at(1), "data\f");
    // ESC [?5i DC2: the DC2 is not captured.
    host("\x1b[?5i\x12" "abc");
    EXPECT_EQ(emul().printbuffer, "abc");
    // DC2 later in a token starts a copy capture with the token; DC4 ends it.
    emul().printing = emul().printtransparent = 0;
    at(1, 0);
    host("ab\x12" "cd");
    EXPECT_EQ(emul().printing, 1);
    EXPECT_EQ(emul().printbuffer, "abcd");
    EXPECT_EQ(rowTrimmed(1), "abcd");
    host("ef\x14gh");
    ASSERT_TRUE(jobsArrived(3));
    EXPECT_EQ(cups.jobs.at(2), "abcdef\f");
    EXPECT_EQ(emul().printing, 0);
    // Raw bytes go as they are, escape sequences and high bytes included.
    emul().printbuffer = QByteArray("\x1b(s3B\x00\xff\xc4", 8);
    PrintSub();
    ASSERT_TRUE(jobsArrived(4));
    EXPECT_EQ(cups.jobs.at(3), QByteArray("\x1b(s3B\x00\xff\xc4\f", 9));
    EXPECT_EQ(jobTitles().size(), 4);
}

TEST_F(TerminalPrintTest, CaptureWithoutEndIsSentOnAtTheLimit) {
    // A host that starts transparent printing and goes on and on: each time the capture
    // reaches the limit, what it holds goes to the printer as a job of its own (no form
    // feed) and the capture goes on; the end sequence prints the rest with the form feed.
    QByteArray start = "\x1b[?5i";
    ASSERT_TRUE(PrintCapture(start));
    constexpr qsizetype tokenSize = 100000;  // the limit is not a multiple of it
    const qsizetype toLimit = (printBufferLimit + tokenSize - 1) / tokenSize;
    QByteArray all;
    qsizetype largest = 0;
    for (qsizetype i = 0; i < toLimit + 3; ++i) {
        QByteArray token(tokenSize, char('a' + i % 26));
        all += token;
        EXPECT_TRUE(PrintCapture(token));
        largest = std::max(largest, emul().printbuffer.size());
    }
    EXPECT_LT(largest, printBufferLimit);
    EXPECT_EQ(emul().printtransparent, 1);
    EXPECT_EQ(emul().printbuffer.size(), 3 * tokenSize);
    QByteArray end = "\x1b[?4i";
    EXPECT_FALSE(PrintCapture(end));
    ASSERT_TRUE(jobsArrived(2));
    EXPECT_EQ(cups.jobs.at(0).size(), toLimit * tokenSize);
    EXPECT_EQ(cups.jobs.at(0), all.left(toLimit * tokenSize));
    EXPECT_EQ(cups.jobs.at(1), all.mid(toLimit * tokenSize) + '\f');
    EXPECT_EQ(emul().printtransparent, 0);
}

TEST_F(TerminalTest, NoDefaultPrinter) {
    ASSERT_TRUE(useNoPrintServer());
    emul().printbuffer = "keep me";
    prompts.expectMsg(QStringLiteral("The Printer Name you typed wasn't recognized."));
    PrintSub();
    EXPECT_EQ(emul().printbuffer, "keep me");
    // A capture at the limit cannot be held on: the operator is told and it goes on empty.
    QByteArray start = "\x1b[?5i";
    ASSERT_TRUE(PrintCapture(start));
    QByteArray token(printBufferLimit, 'z');
    prompts.expectMsg(QStringLiteral("The Printer Name you typed wasn't recognized."));
    EXPECT_TRUE(PrintCapture(token));
    EXPECT_TRUE(emul().printbuffer.isEmpty());
    EXPECT_EQ(emul().printtransparent, 1);
    useDefaultPrintServer();
}

// Host output full of DC4 with no printer: one box per hand-over, the repeats go to the
// debug log only.
TEST_F(TerminalTest, RepeatedPrintFailuresShowOneBox) {
    ASSERT_TRUE(useNoPrintServer());
    QByteArray flood;
    for (int i = 0; i < 40; ++i) flood += "x\x14\r\n";
    prompts.expectMsg(QStringLiteral("The Printer Name you typed wasn't recognized."));
    receiveText(flood);
    EXPECT_EQ(prompts.shown().size(), 1u);
    prompts.expectMsg(QStringLiteral("The Printer Name you typed wasn't recognized."));
    receiveText("y\x14z\x14");
    EXPECT_EQ(prompts.shown().size(), 2u) << "a later hand-over shows it again, once";
    useDefaultPrintServer();
}
