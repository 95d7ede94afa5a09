// The main frame: status bar panes, clock and busy indicator, the close question.
#include "core/emulmain.h"
#include "link/login.h"
#include "platform/commandbars/commandbars.h"
#include "shell/dataform.h"
#include "shell/kez.h"
#include "support/shellfixture.h"

#include <QApplication>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QTextEdit>
#include <QTimer>

// The tests call the frame's timer, close and click handlers directly instead of waiting for real
// events, then check the panes, the focus or the shared emul() state. The fixture swaps the
// program's exit hook for one that records the code, so a confirmed close leaves an entry in a
// list and the test process keeps running. Where a question is due, its expected text and answer
// are queued before the call that asks it.
class KezFrame : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        savedExit = programExitHook();
        programExitHook() = [this](int code) { exits << code; };
    }
    void TearDown() override {
        // The recording hook captures this fixture, so it must be gone before the fixture is
        // destroyed. Restoring it ahead of the base TearDown also gives that teardown the hook
        // that was in force before the test.
        programExitHook() = savedExit;
        ShellTest::TearDown();
    }
    QList<int> exits;  // the program's end through the link's close routine
    std::function<void(int)> savedExit;
};

TEST_F(KezFrame, LoadGivesCaptionPanesInOrderAndStartsBothTimers) {
    Kez& k = kez();
    EXPECT_EQ(k.objectName(), QStringLiteral("Kez"));
    EXPECT_EQ(k.windowTitle(), QStringLiteral("Kez-Vo Version %1.%2.%3")
                                   .arg(QORBIN_VERSION_MAJOR)
                                   .arg(QORBIN_VERSION_MINOR)
                                   .arg(QORBIN_VERSION_PATCH));
    CommandBarsStatusBar* sb = k.statusPanes();
    // A fatal check, because the lines below index panes 0 to 6 and would reach past the end of a
    // shorter bar.
    ASSERT_EQ(sb->paneCount(), 7);
    const int ids[7] = {100, 1001, 0, 59137, 59138, 59139, 103};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(sb->pane(i)->id(), ids[i]) << i;
    EXPECT_EQ(sb->pane(0)->text(), QStringLiteral("Brightwell"));
    EXPECT_TRUE(sb->pane(0)->bold());
    EXPECT_EQ(sb->pane(0)->textColor(), QColor(64, 100, 176));
    EXPECT_EQ(sb->pane(0)->backgroundColor(), QColor(245, 245, 245));
    EXPECT_EQ(sb->pane(1)->text(), QStringLiteral("Loading KEZ-VO..."));
    // The mask tests the stretch flag alone, so other style flags may be set as well.
    EXPECT_EQ(sb->pane(1)->style() & StatusBarPane::StretchStyle, StatusBarPane::StretchStyle);
    // operatorref is still empty: "Operator:" and " Ready" meet with one blank.
    EXPECT_EQ(sb->idleText(), QStringLiteral("Operator: Ready"));
    EXPECT_EQ(sb->pane(2)->text(), Kez::dateTimeText());
    EXPECT_TRUE(sb->pane(6)->hasProgress());
    EXPECT_EQ(sb->pane(6)->value(), 0);
    EXPECT_EQ(sb->pane(6)->width(), 100);
    EXPECT_TRUE(k.clocktimer->isActive());
    // Intervals are in milliseconds: the clock ticks once a minute, the progress bar once a
    // second.
    EXPECT_EQ(k.clocktimer->interval(), 60000);
    EXPECT_TRUE(k.progresstimer->isActive());
    EXPECT_EQ(k.progresstimer->interval(), 1000);
}

TEST_F(KezFrame, ProgressCyclesBelowEightyAndTheEndOfBusyLeavesItFull) {
    Kez& k = kez();
    QList<int> seen;
    for (int i = 0; i < 9; ++i) {
        k.progresstimer_Timer();
        seen << k.pane(Kez::ProgressPane)->value();
    }
    // Each tick adds 10 from a start of 0, and the step that would reach 80 goes back to 0
    // instead. The eighth tick therefore gives 0 and the ninth 10.
    EXPECT_EQ(seen, (QList<int>{10, 20, 30, 40, 50, 60, 70, 0, 10}));
    // Ending busy stops the timer as well as filling the bar, so no later tick can overwrite the
    // 100. Starting again resets the value and restarts the timer.
    k.endBusy();
    EXPECT_EQ(k.pane(Kez::ProgressPane)->value(), 100);
    EXPECT_FALSE(k.progresstimer->isActive());
    k.startBusy();
    EXPECT_EQ(k.pane(Kez::ProgressPane)->value(), 0);
    EXPECT_TRUE(k.progresstimer->isActive());
}

TEST_F(KezFrame, ClockTickWritesDateAndTime) {
    Kez& k = kez();
    // Emptied first, so the text checked below can only come from the tick.
    k.pane(Kez::DatePane)->setText(QString());
    k.clocktimer_Timer();
    EXPECT_EQ(k.pane(Kez::DatePane)->text(), Kez::dateTimeText());
}

TEST_F(KezFrame, OperatorCloseAsksAndCancelKeepsEverything) {
    Kez& k = kez();
    prompts.expectMsg(QStringLiteral("Are You sure you want to Terminate this session ?"), vbCancel);
    // False refuses the close. With Cancel the unload state also stays 0, so a later close request
    // starts from the beginning.
    EXPECT_FALSE(k.QueryUnload(Kez::CloseReason::Operator));
    EXPECT_EQ(emul().unloadstate, 0);
    EXPECT_TRUE(exits.isEmpty());
}

TEST_F(KezFrame, OperatorCloseWithOkDropsTheLinkAndRefusesTheWindowClose) {
    Kez& k = kez();
    prompts.expectMsg(QStringLiteral("Are You sure you want to Terminate this session ?"), vbOK);
    // OK also returns false: the program ends through the exit hook, not by letting this window
    // close go ahead. The state is 2 by then, which is why the next request returns true at once
    // and adds no second exit code.
    EXPECT_FALSE(k.QueryUnload(Kez::CloseReason::Operator));
    EXPECT_EQ(emul().unloadstate, 2);
    EXPECT_EQ(exits, QList<int>{0});  // the link dropped and the program ended
    // A second request while ending asks nothing more.
    EXPECT_TRUE(k.QueryUnload(Kez::CloseReason::Program));
    EXPECT_EQ(exits.size(), 1);
}

TEST_F(KezFrame, ParentClosingAsksLikeTheOperator) {
    prompts.expectMsg(QStringLiteral("Are You sure you want to Terminate this session ?"), vbCancel);
    EXPECT_FALSE(kez().QueryUnload(Kez::CloseReason::ParentClosing));
}

TEST_F(KezFrame, ProgramsOwnCloseAndSessionEndShutDownCleanlyWithoutTheQuestion) {
    Kez& k = kez();
    // Shown first, so that the later check for an invisible frame proves the close hid it.
    k.show();
    emul().hostsession = QStringLiteral("dtach-1");
    EXPECT_TRUE(k.close());  // not from the window system: no question
    EXPECT_EQ(emul().unloadstate, 2);
    EXPECT_EQ(exits, QList<int>{0});
    EXPECT_FALSE(k.isVisible());
    // A deferred delete normally waits for the event loop, so it is delivered by hand here;
    // otherwise the frame would still count as loaded in the next check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(kezLoaded()) << "the frame is taken down";

    // The first close left the unload state at 2, which would let the next request through without
    // any shutdown. Windows, shared state and recorded codes are therefore reset, so the single 0
    // expected below comes from the session end alone.
    unloadAllWindows();
    resetEmul();
    InitSharedState();
    exits.clear();
    EXPECT_TRUE(kez().QueryUnload(Kez::CloseReason::SessionEnd));
    EXPECT_EQ(exits, QList<int>{0});
}

TEST_F(KezFrame, ClickOnTheClientAreaFocusesTheLastEnabledInputField) {
    Kez& k = kez();
    k.MDIForm_Click();  // Dataform not loaded: nothing happens, nothing is loaded
    // Asked through dataformLoaded(), since dataform() would itself load the form and spoil the
    // check.
    EXPECT_FALSE(dataformLoaded());

    Dataform& d = dataform();
    k.show();
    d.subWindow()->showMaximized();
    QApplication::setActiveWindow(&k);
    d.termwindbox->show();
    d.datainput->show();
    // Two fields stay enabled, datainput and termwind, and two are disabled. Focus on termwind
    // shows that the later enabled candidate wins over the earlier one.
    d.datainput->setEnabled(true);
    d.termwind->setEnabled(true);
    d.dateinput->setEnabled(false);
    d.wpdatainput->setEnabled(false);
    k.MDIForm_Click();
    // The window's own focusWidget() is read because it remembers the focused child even if the
    // window system hasn't made the window active, when QApplication::focusWidget() could be null.
    EXPECT_EQ(d.termwind->window()->focusWidget(), d.termwind);
}

// The state the link writes into Dataform's caption ("Disconnected", the session name)
// shows in the frame's title, as a maximised child's caption does.
TEST_F(KezFrame, MaximisedChildsCaptionShowsInTheFrameTitle) {
    Kez& k = kez();
    k.setWindowTitle(QStringLiteral("branch1"));
    Dataform& d = dataform();
    d.setWindowTitle(QStringLiteral("Disconnected"));
    // The title is the frame's own caption followed by the child's in brackets, and it is rebuilt
    // whenever either changes. The next child caption replaces the bracketed part and does not add
    // a second one.
    EXPECT_EQ(k.windowTitle(), QStringLiteral("branch1 - [Disconnected]"));
    d.setWindowTitle(QStringLiteral("KEZ0001-KEZ-"));
    EXPECT_EQ(k.windowTitle(), QStringLiteral("branch1 - [KEZ0001-KEZ-]"));
    k.setWindowTitle(QStringLiteral("branch2"));  // a new caption of the frame keeps the child's
    EXPECT_EQ(k.windowTitle(), QStringLiteral("branch2 - [KEZ0001-KEZ-]"));
    // The frame's caption is kept apart from the composed title, so it reads back without the
    // bracketed part.
    EXPECT_EQ(k.ownCaption(), QStringLiteral("branch2"));
    // An empty child caption removes the dash and brackets too, leaving just "branch2".
    d.setWindowTitle(QString());
    EXPECT_EQ(k.windowTitle(), QStringLiteral("branch2"));
}
