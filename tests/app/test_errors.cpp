// The error reporter and the step runner.
#include "app_env.h"
#include "core/debuglog.h"
#include "core/emulmain.h"
#include "core/errors.h"
#include "core/settings.h"
#include "link/reconnect.h"

#include <stdexcept>

// Checks how a failing step becomes an error box, a debug-log line and an answer, and how that
// answer steers the rest of an operation. Tests script the answers beforehand with
// prompts.expectMsg, run lambdas through Operation or call ErrorEval directly, then read back what
// was shown, what ran and what the log gained. The fixture swaps the reconnect action for a
// counter, so a test can see whether Abort asked for one. Tests that compare log text must call
// debugOn first, because newLines cuts the log at the size measured there.
class Errors : public AppEnvTest {
protected:
    void SetUp() override {
        AppEnvTest::SetUp();
        // No host or windows here: Abort's reconnect is counted, not run.
        reconnectOverride() = [this] { ++reconnectCount; };
    }
    void TearDown() override {
        // The override holds a lambda that captured this fixture, so it is emptied before the
        // counter goes away.
        reconnectOverride() = nullptr;
        AppEnvTest::TearDown();
    }
    int reconnects() const { return reconnectCount; }
    int reconnectCount = 0;
    // Turns the debug log on in the scratch folder; returns its text so far.
    void debugOn() {
        QDir().mkpath(tmp->filePath(QStringLiteral("docs")));
        useDebugFolder(tmp->filePath(QStringLiteral("docs")));
        WriteConfigValue(QStringLiteral("DebuggingMode"), 1);
        OpenDebugLogAtStartup();
        ASSERT_EQ(emul().debugon, 1);
        // Whatever opening the log wrote counts as header, measured in bytes, so that newLines
        // yields only what came later.
        headerSize = readAll(debugLogPath()).size();
    }
    // The lines written since debugOn.
    QByteArray newLines() { return readAll(debugLogPath()).mid(headerSize); }

    // The stamp expected before a log line. It is fixed text, so the exact comparisons need the
    // clock to stand at this moment.
    const QByteArray p = "<<3/5/2024 2:07:09 PM>>";
    qsizetype headerSize = 0;
};

TEST_F(Errors, RetryRepeatsTheFailedStepIgnoreGoesOnAbortReconnects) {
    debugOn();
    // The answers are used in this order: Retry belongs to step a, Ignore to b and Abort to c.
    prompts.expectMsg(QStringLiteral("ERROR 53 File not found in Demo"), vbRetry)
        .expectMsg(QStringLiteral("ERROR 53 File not found in Demo"), vbIgnore)
        .expectMsg(QStringLiteral("ERROR 76 Path not found in Demo"), vbAbort);
    QStringList ran;
    int tries = 0;
    Operation op(QStringLiteral("Demo"));
    EXPECT_TRUE(op.step([&] {
        // The name is noted before the throw, so failed attempts count too: a appears twice, b and
        // c once.
        ran << QStringLiteral("a");
        if (++tries < 2) throw AppError(errnum::FileNotFound);
    }));
    EXPECT_EQ(reconnects(), 0);
    EXPECT_TRUE(op.step([&] {
        ran << QStringLiteral("b");
        throw AppError(errnum::FileNotFound);
    }));
    EXPECT_EQ(emul().erroranswer, vbIgnore);
    EXPECT_FALSE(op.step([&] {
        ran << QStringLiteral("c");
        throw AppError(errnum::PathNotFound);
    }));
    // After an abort the operation refuses further steps without calling them, so d is not noted
    // and no fourth box appears.
    EXPECT_FALSE(op.step([&] { ran << QStringLiteral("d"); }));
    EXPECT_EQ(ran, (QStringList{"a", "a", "b", "c"}));
    EXPECT_TRUE(op.aborted());
    EXPECT_EQ(reconnects(), 1);
    EXPECT_EQ(emul().erroranswer, vbAbort);

    // The exact boxes and log lines.
    ASSERT_EQ(prompts.shown().size(), 3u);
    for (const auto& shown : prompts.shown()) EXPECT_EQ(shown.buttons, int(vbAbortRetryIgnore));
    EXPECT_EQ(prompts.shown()[0].text, QStringLiteral("ERROR 53 File not found in Demo"));
    EXPECT_EQ(prompts.shown()[2].text, QStringLiteral("ERROR 76 Path not found in Demo"));
    // The two equal lines for 53 come from the first try of a and from b. The second try of a
    // succeeded and wrote nothing.
    EXPECT_EQ(newLines(), p + "Error:<<53 File not found in Demo>>\r\n" + p + "Error:<<53 File not found in Demo>>\r\n" +
                              p + "Error:<<76 Path not found in Demo>>\r\n");
}

TEST_F(Errors, StepsRunInOrderAndStopAtAbort) {
    prompts.expectMsg(QStringLiteral("ERROR 5 Invalid procedure call or argument in Steps"), vbAbort);
    QStringList ran;
    Operation op(QStringLiteral("Steps"));
    EXPECT_FALSE(op.steps({
        [&] { ran << QStringLiteral("1"); },
        [&] {
            ran << QStringLiteral("2");
            // The number alone is enough, since AppError fills in the standard description that
            // the box shows.
            throw AppError(5);
        },
        [&] { ran << QStringLiteral("3"); },
    }));
    EXPECT_EQ(ran, (QStringList{"1", "2"}));
    EXPECT_EQ(reconnects(), 1);
}

TEST_F(Errors, AnyOtherAnswerCountsAsIgnore) {
    // Only part of the message is given, which is enough for a match. Cancel is not a button of
    // this box, yet it is stored as Ignore and the operation goes on.
    prompts.expectMsg(QStringLiteral("ERROR 53"), vbCancel);
    Operation op(QStringLiteral("Demo"));
    bool next = false;
    EXPECT_TRUE(op.step([] { throw AppError(53); }));
    EXPECT_TRUE(op.step([&] { next = true; }));
    EXPECT_TRUE(next);
    EXPECT_EQ(emul().erroranswer, vbIgnore);
}

TEST_F(Errors, OwnCasesComeBeforeTheCommonReporter) {
    int retries = 0;
    QStringList seen;
    Operation op(QStringLiteral("Own"));
    // Handlers are asked in the order they were added. Report hands the failure to the next
    // handler and, after the last, to the common error box.
    op.handle([&](const AppError& e) {
          seen << QString::number(e.number);
          if (e.number == 91 && ++retries < 3) return Recovery::Retry;
          if (e.number == 76) return Recovery::Next;
          return Recovery::Report;
      })
        .handle([&](const AppError& e) { return e.number == 52 ? Recovery::End : Recovery::Report; });

    int runs = 0;
    EXPECT_TRUE(op.step([&] {
        // Runs 1 and 2 throw 91 and are retried, run 3 passes. The handler's counter ends at 2,
        // below its own limit of 3.
        if (++runs < 3) throw AppError(91);
    }));
    EXPECT_EQ(runs, 3);
    // Next drops the failure without a box and the step still counts as done.
    EXPECT_TRUE(op.step([] { throw AppError(76); }));
    prompts.expectMsg(QStringLiteral("ERROR 53 File not found in Own"), vbIgnore);
    EXPECT_TRUE(op.step([] { throw AppError(53); }));
    EXPECT_FALSE(op.step([] { throw AppError(52); }));  // ends quietly
    EXPECT_TRUE(op.ended());
    // End stops the operation like Abort, but with no box and no reconnect, so the two states are
    // kept apart.
    EXPECT_FALSE(op.aborted());
    EXPECT_EQ(reconnects(), 0);
    // The first handler sees 52 as well, although the second one decides it.
    EXPECT_EQ(seen, (QStringList{"91", "91", "76", "53", "52"}));
    EXPECT_EQ(op.lastError().number, 52);
}

TEST_F(Errors, UntrappedFailuresAreReportedUnderTheCallersName) {
    Operation inner(QStringLiteral("Inner"));
    // Rethrow lets the failure leave inner.step, so the outer step catches it and the box names
    // Outer instead of Inner.
    inner.handle([](const AppError&) { return Recovery::Rethrow; });
    auto untrapped = [] { throw std::runtime_error("disk on fire"); };
    prompts.expectMsg(QStringLiteral("ERROR 91 Object variable or With block variable not set in Outer"), vbIgnore)
        .expectMsg(QStringLiteral("ERROR 5 disk on fire in Outer"), vbIgnore);
    Operation outer(QStringLiteral("Outer"));
    EXPECT_TRUE(outer.step([&] { inner.step([] { throw AppError(91); }); }));
    EXPECT_TRUE(outer.step(untrapped));
}

TEST_F(Errors, SomeOperationsWriteTheirLineDifferently) {
    debugOn();
    emul().odbcuser = QStringLiteral("dbuser");
    emul().odbcpassword = QStringLiteral("dbSecret9");
    ErrorDetail fillAList;
    // The tails replace the usual ending made from the operation's name, separately for box and
    // log. The copy detail sets only the box tail, so its log line falls back to the plain name
    // and leaves out the path.
    fillAList.boxTail = QStringLiteral(" on line 7 in FillAList");
    fillAList.logTail = fillAList.boxTail;
    ErrorDetail copy;
    copy.boxTail = QStringLiteral(" in copyuvfile, copying REC to path /tmp/x");

    prompts.expectMsg(QString(), vbIgnore).expectMsg(QString(), vbIgnore).expectMsg(QString(), vbIgnore).expectMsg(QString(), vbIgnore);
    ErrorEval(QStringLiteral("Form_Load"), 91, QStringLiteral("Object variable or With block variable not set"));
    ErrorEval(QStringLiteral("loadprod"), 3704, QStringLiteral("Operation is not allowed when the object is closed."));
    ErrorEval(QStringLiteral("FillAList"), 9, QStringLiteral("Subscript out of range"), fillAList);
    ErrorEval(QStringLiteral("copyuvfile"), 53, QStringLiteral("File not found"), copy);

    EXPECT_EQ(prompts.shown()[0].text, QStringLiteral("ERROR 91 Object variable or With block variable not set in Form_Load"));
    EXPECT_EQ(prompts.shown()[1].text,
              QStringLiteral("ERROR 3704 Operation is not allowed when the object is closed. in loadprod"));
    EXPECT_EQ(prompts.shown()[2].text, QStringLiteral("ERROR 9 Subscript out of range on line 7 in FillAList"));
    EXPECT_EQ(prompts.shown()[3].text, QStringLiteral("ERROR 53 File not found in copyuvfile, copying REC to path /tmp/x"));
    const QByteArray lines = newLines();
    // The Form_Load line carries the stamp twice, the others once. The 3704 line also names the
    // database user, which its box does not.
    EXPECT_EQ(lines, p + p + "Error:<<91 Object variable or With block variable not set in Form_Load>>\r\n" + p +
                         "Error:<<3704 Operation is not allowed when the object is closed. user dbuser in loadprod>>\r\n" +
                         p + "Error:<<9 Subscript out of range on line 7 in FillAList>>\r\n" + p +
                         "Error:<<53 File not found in copyuvfile>>\r\n");
    EXPECT_FALSE(lines.contains("dbSecret9"));
}

TEST_F(Errors, NoLineWhileDebuggingIsOff) {
    prompts.expectMsg(QStringLiteral("ERROR 53 File not found in Demo"), vbIgnore);
    // Without debugOn the box and the returned answer work as usual, but no log file may be
    // created.
    EXPECT_EQ(ErrorEval(QStringLiteral("Demo"), 53, QStringLiteral("File not found")), vbIgnore);
    EXPECT_FALSE(QFileInfo::exists(debugLogPath()));
}

TEST_F(Errors, ForeignExceptionsBecomeNumberedFailures) {
    EXPECT_EQ(toAppError(std::make_exception_ptr(std::bad_alloc())).number, 7);
    const AppError e = toAppError(std::make_exception_ptr(std::runtime_error("boom")));
    EXPECT_EQ(e.number, 5);
    EXPECT_EQ(e.description, QStringLiteral("boom"));
    // A thrown int has no text to take over, yet it still arrives as a numbered failure.
    EXPECT_EQ(toAppError(std::make_exception_ptr(42)).number, 5);
    EXPECT_EQ(AppError(76).description, QStringLiteral("Path not found"));
}
