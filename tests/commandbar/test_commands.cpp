// The front end's own commands: messages, options, paths, keep-alives, lookups, the two
// modes, the dashboard refresh, special characters, web pages, the terminal history and
// printing.
#include "commandbar_fixture.h"

#include "commandbar/commandchecks.h"
#include "commandbar/yarsettings.h"
#include "commands/wordprocessor.h"
#include "dashboard/dashpanes.h"
#include "link/kezlogin.h"
#include "platform/desktop/desktopshell.h"
#include "platform/docking/dockmanager.h"
#include <QLineEdit>
#include <QMainWindow>
#include "core/timinglog.h"
#include "platform/printer/rawprint.h"
#include "platform/termctl/termwind.h"
#include "shell/kez.h"
#include "shell/sqllogpane.h"
#include "tests/terminal/cups_scheduler.h"

#include <QApplication>
#include <QClipboard>
#include <QRadioButton>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTextEdit>
#include <QTimer>

namespace {

// Clicks the front end's own commands by id and checks the state they leave in EMULMAIN, the check
// marks, the panes and windows, the clipboard and the printer. Expected prompts are queued before
// a click, because the command runs to its end inside the click and takes its answers from that
// queue. The fixture starts with both input fields disabled, and the tests that type into them
// enable them. State set by one step stays for the next within a test, so the order of clicks
// matters. Several tests end by checking that the host received nothing.
class Commands : public CommandBarTest {
protected:
    void SetUp() override {
        CommandBarTest::SetUp();
        if (IsSkipped()) return;
        Dataform& d = dataform();
        d.datainput->setEnabled(false);
        d.wpdatainput->setEnabled(false);
        // The lookups come with a host's layout: the built-in one has no item for them.
        for (int id : {1089, 1090, 1091}) bars->bar(3)->addControl(BarControlType::Button, id, QStringLiteral("Lookup"));
        // No passwords: the configuration save has none to give to the keyring.
        emul().hostpassword.clear();
        kezLogin().txtoperatorpassword->clear();
        kezLogin().odbcpassword->clear();
    }
    // The timer is found by its object name among the children of the main window, so renaming it
    // makes this return null.
    QTimer* keepAliveTimer() const { return dataform().findChild<QTimer*>(QStringLiteral("Keepalivetimer")); }
};

}  // namespace

// Each message ends its command with nothing changed.
TEST_F(Commands, MessagesOfTheCommands) {
    EMULMAIN& e = emul();
    // The before step runs just ahead of the click and sets the one condition that leads to the
    // message. What it sets stays for the later cases: GUI mode from the third case is still on in
    // the last.
    struct Case {
        const char* name;
        int id;
        std::function<void()> before;
        const char* message;
    };
    // The profile name is put into the text as it is, so an empty one leaves two blanks after
    // "Configuration".
    const Case cases[] = {
        {"Save without a profile", 1039, [&] { e.profilename.clear(); }, "Configuration  has been saved."},
        {"Save", 1039, [&] { e.profilename = QStringLiteral("SALES"); }, "Configuration SALES has been saved."},
        {"Print Screen As Text in GUI mode", 1042, [&] { e.guimode = 1; }, "This function works in Terminal Mode only"},
        {"Check Now without a path", 1086, [&] { e.upgradepath.clear(); }, "No path to upgrade directory"},
        {"Dashboard Mode without an account", 1093, [&] { e.account.clear(); },
         "You must have an Account set to use the Dashboard."},
        {"Product lookup on a host of level 5", 1089,
         [&] {
             e.hostversion = 5;
             e.dashdefault = 1;
         },
         "Kez Product Fields need to be updated before the Product Lookup can be accessed."},
    };
    // Taken before the loop, since the refused Dashboard Mode must leave both mode marks as they
    // were, whichever was set.
    const bool dashboardMark = checked(1093), terminalMark = checked(1094);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.before();
        // Queued first, as the click does not return until the message has been answered.
        prompts.expectMsg(QLatin1String(c.message));
        click(c.id);
        EXPECT_TRUE(prompts.allAnswered());
        ASSERT_FALSE(prompts.shown().empty());
        EXPECT_EQ(prompts.shown().back().text, QLatin1String(c.message));
        EXPECT_EQ(prompts.shown().back().buttons, int(vbOKOnly));
    }
    EXPECT_EQ(checked(1093), dashboardMark);
    EXPECT_EQ(checked(1094), terminalMark);
    // The product lookup was refused before its load, so nothing is marked as loaded, and the
    // dashboard flag that its own before step set is still 1.
    EXPECT_EQ(e.prodloaded, 0);
    EXPECT_EQ(e.dashdefault, 1);
    EXPECT_EQ(sent(), "");
}

TEST_F(Commands, LookupGuards) {
    EMULMAIN& e = emul();
    e.dashdefault = 1;
    e.hostversion = 6;
    // The product lookup starts its load (here without a file DSN to query through).
    const qsizetype logged = timingLogText().size();
    prompts.expectMsg(QStringLiteral(" in loadprod "), vbIgnore);
    click(1089);
    EXPECT_TRUE(timingLogText().mid(logged).contains(" Product Load started. "));
    // Level 6 let the product lookup through and 5 is refused there, yet the two lookups below
    // must still run at 5.
    e.hostversion = 5;  // only the product lookup looks at the host's level
    // The customer and vendor lookups load too; their fills find no rows to sort.
    for (const char* name : {"cust", "vend"}) {
        prompts.expectMsg(QStringLiteral(" in load%1 ").arg(QLatin1String(name)), vbIgnore);
        // Each of the two lookups reports one error from its load and two from its filters, so
        // three prompts are queued per name before either is clicked.
        for (int i = 0; i < 2; ++i) prompts.expectMsg(QStringLiteral(" in filter%1_error").arg(QLatin1String(name)), vbIgnore);
    }
    click(1090);
    click(1091);
    // The loaded flags are set although the fills reported errors.
    EXPECT_EQ(e.custloaded, 1);
    EXPECT_EQ(e.vendloaded, 1);

    // Without the dashboard the ODBC set-up decides; here the host has no such reports folder.
    e.docsfolder = tmp->filePath(QStringLiteral("docs"));
    e.workfolder = tmp->filePath(QStringLiteral("work"));
    QDir().mkpath(e.workfolder);
    // The message names the folder without its leading backslash, as FORM.ARCHIVE,NOSUCH.
    e.reportsfolder = QStringLiteral("\\NOSUCH");
    // With the dashboard off the lookup needs a working ODBC set-up, so it first tries to read the
    // host's configuration and then gives up.
    e.dashdefault = 0;
    prompts.expectMsg(QStringLiteral("Unable to open file FORM.ARCHIVE,NOSUCH uci.config.kez"));
    prompts.expectMsg(QStringLiteral("ODBC is not set up properly to run Vendor Lookup."));
    click(1091);
    EXPECT_TRUE(prompts.allAnswered());
    // Still 1 from the lookup above; the refused one does not reset it.
    EXPECT_EQ(e.vendloaded, 1);
}

TEST_F(Commands, OptionMarks) {
    EMULMAIN& e = emul();
    // 1067 and 1068 act as a pair over one flag: choosing either marks it and unmarks the other.
    click(1067);
    EXPECT_EQ(e.mousereport, 1);
    EXPECT_TRUE(checked(1067));
    EXPECT_FALSE(checked(1068));
    click(1068);
    EXPECT_EQ(e.mousereport, 0);
    EXPECT_FALSE(checked(1067));
    EXPECT_TRUE(checked(1068));

    e.downlinefeed = 0;
    // The command flips its state, so the mark and the flag have to agree before the first click.
    setCommandChecked(1069, false);
    click(1069);
    EXPECT_EQ(e.downlinefeed, 1);
    EXPECT_TRUE(checked(1069));
    click(1069);
    EXPECT_EQ(e.downlinefeed, 0);
    EXPECT_FALSE(checked(1069));

    // The starting mark depends on the stored settings, so the expected values are worked out from
    // it. From unmarked, the first click gives mode 3 and flag 1 and the second returns the mode
    // to 0; from marked, it is the other way round.
    const bool spell = checked(1075);
    click(1075);
    EXPECT_EQ(checked(1075), !spell);
    EXPECT_EQ(spellOptions().mode, spell ? 0 : 3);
    EXPECT_EQ(spellOptions().flag, spell ? 0 : 1);
    click(1075);
    EXPECT_EQ(spellOptions().mode, spell ? 3 : 0);
    const bool capitals = checked(1076);
    click(1076);
    EXPECT_EQ(spellOptions().capitals, !capitals);

    // For these three the test asks no more than that a click flips the mark, whatever it was
    // before.
    for (int id : {1077, 1078, 1087}) {
        const bool before = checked(id);
        click(id);
        EXPECT_EQ(checked(id), !before) << id;
    }
    EXPECT_EQ(sent(), "");
}

TEST_F(Commands, PathsFromAnInputBox) {
    EMULMAIN& e = emul();
    // Old values that differ from each other and from the answers show whether a path was
    // replaced, kept, or written to the wrong field.
    e.docpath = QStringLiteral("/old/docs");
    e.upgradepath = QStringLiteral("/old/upgrade");
    e.reportsfolder = QStringLiteral("/old/reports");
    prompts.expectInput(QStringLiteral("Documentation Path"), QStringLiteral("/srv/docs"));
    click(1071);
    prompts.expectInput(QStringLiteral("Upgrade Path"), std::nullopt);  // Cancel
    click(1072);
    prompts.expectInput(QStringLiteral("Report Path"), QStringLiteral("   "));  // blanks are an answer
    click(1073);
    // Cancel gives no answer and keeps the old path, while an answer of three blanks is stored
    // untrimmed.
    EXPECT_TRUE(prompts.allAnswered());
    EXPECT_EQ(e.docpath, QStringLiteral("/srv/docs"));
    EXPECT_EQ(e.upgradepath, QStringLiteral("/old/upgrade"));
    EXPECT_EQ(e.reportsfolder, QStringLiteral("   "));
}

TEST_F(Commands, KeepAlivesOnAndOff) {
    EMULMAIN& e = emul();
    setCommandChecked(1079, false);
    // Text without a leading number gives an interval of 0: the option is still marked as on, but
    // the timer does not run.
    kezLogin().KeepAliveInterval->setText(QStringLiteral("abc"));
    click(1079);
    EXPECT_TRUE(checked(1079));
    EXPECT_EQ(e.keepalive, 0);
    EXPECT_FALSE(keepAliveTimer()->isActive());
    // Turns the option off again, so that the next click turns it on and reads the new interval.
    click(1079);
    EXPECT_FALSE(checked(1079));
    // The leading digits count and the rest is dropped, so "45000ms" gives 45000, which goes to
    // the timer as milliseconds unchanged.
    kezLogin().KeepAliveInterval->setText(QStringLiteral("45000ms"));
    click(1079);
    EXPECT_EQ(e.keepalive, 45000);
    EXPECT_TRUE(keepAliveTimer()->isActive());
    EXPECT_EQ(keepAliveTimer()->interval(), 45000);
    click(1079);
    EXPECT_EQ(e.keepalive, 0);
    EXPECT_FALSE(keepAliveTimer()->isActive());
}

TEST_F(Commands, TerminalModeStepsInOrder) {
    EMULMAIN& e = emul();
    // Starts from the opposite state, with GUI mode, dashboard, menu and data flags on and two
    // panes open, so that each value checked below has to be changed by the command.
    e.guimode = 1;
    e.dashdefault = 1;
    e.MENUSON = true;
    e.DATAON = true;
    showPane(MenuPaneId);
    showPane(HistoryPaneId);
    click(1094);
    EXPECT_FALSE(paneHidden(PlaceholderPaneId));
    EXPECT_FALSE(paneHidden(TerminalPaneId));
    for (int id : {MenuPaneId, e.dockchartsid, e.docktaskid, HistoryPaneId}) EXPECT_TRUE(paneHidden(id)) << id;
    // The docking members must point at the panes that exist now, as found by their ids.
    EXPECT_EQ(dashPanes().dockterminal, findPane(TerminalPaneId));
    EXPECT_EQ(dashPanes().dockhistory, findPane(HistoryPaneId));
    EXPECT_FALSE(checked(1093));
    EXPECT_TRUE(checked(1094));
    EXPECT_EQ(e.guimode, 0);
    EXPECT_EQ(e.dashdefault, 0);
    EXPECT_FALSE(e.MENUSON);
    EXPECT_FALSE(e.DATAON);
    // The fixture set the echo to 0, so -1 comes from the command.
    EXPECT_EQ(e.termecho, -1);
    EXPECT_EQ(e.dockterminal, 12);
    EXPECT_TRUE(dataform().termwind->isEnabled());
    // Again: the same steps and the same state.
    click(1094);
    EXPECT_FALSE(paneHidden(TerminalPaneId));
    EXPECT_TRUE(paneHidden(MenuPaneId));
    EXPECT_EQ(e.guimode, 0);
    EXPECT_EQ(sent(), "");
}

TEST_F(Commands, DashboardModeAndRefresh) {
    EMULMAIN& e = emul();
    // Without an account the command stops at a message and never reaches the load.
    e.account = QStringLiteral("KEZ");
    e.guimode = 0;
    e.dashdefault = 0;
    // Dashboard Mode turns the dashboard on and loads it; here the host holds no ODBC
    // set-up for the reports folder, so the load says so and turns it off again.
    prompts.expectMsg(QStringLiteral("Unable to open file FORM.ARCHIVE"));
    prompts.expectMsg(QStringLiteral("ODBC is not set up properly, Dashboard functions turned off."));
    click(1093);
    // The failed load turns off the dashboard flag alone: GUI mode and the Dashboard Mode mark
    // stay on.
    EXPECT_EQ(e.guimode, 1);
    EXPECT_EQ(e.dashdefault, 0);
    EXPECT_TRUE(checked(1093));
    EXPECT_FALSE(checked(1094));
    // Override cursors stack up in Qt, so a wait cursor set for the load has to be taken off on
    // the failing path as well.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    e.operatorref = QStringLiteral("OP1");
    click(1099);
    // A finished refresh names the operator in the status text, leaves the progress bar full and
    // stops its timer.
    EXPECT_EQ(kez().message(), QStringLiteral("Operator:OP1 Ready"));
    EXPECT_EQ(kez().pane(Kez::ProgressPane)->value(), 100);
    EXPECT_FALSE(kez().progresstimer->isActive());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(sent(), "");
}

TEST_F(Commands, SpecialCharactersTypedIntoTheEnabledFields) {
    Dataform& d = dataform();
    // Neither field enabled: nothing happens.
    d.datainput->setText(QStringLiteral("ab"));
    click(1059);
    EXPECT_EQ(d.datainput->text(), QStringLiteral("ab"));

    // The registered sign goes in at the caret; a cent sign already there stays.
    d.datainput->setEnabled(true);
    d.datainput->setText(QStringLiteral("x\u00a2yz"));
    // Position 3 is after the 'y', so the sign goes in before the 'z' and the caret ends at 4,
    // right behind it.
    d.datainput->setCursorPosition(3);
    click(1062);
    EXPECT_EQ(d.datainput->text(), QStringLiteral("x\u00a2y\u00aez"));
    EXPECT_EQ(d.datainput->cursorPosition(), 4);
    EXPECT_FALSE(d.datainput->hasSelectedText());

    // Both fields: each gets the character.
    d.wpdatainput->setEnabled(true);
    d.wpdatainput->setPlainText(QString());
    d.datainput->setText(QString());
    // The registered sign, 1062, is left out here because it was typed above.
    const struct {
        int id;
        char16_t ch;
    } table[] = {{1059, u'\u00a9'}, {1060, u'\u2122'}, {1061, u'\u20ac'}, {1063, u'\u00bc'}, {1064, u'\u00bd'}, {1065, u'\u00be'}};
    QString expected;
    for (const auto& t : table) {
        click(t.id);
        // Neither field is cleared between clicks, so the text grows by one character per click,
        // in click order, and the caret must stay behind the last one.
        expected += QChar(t.ch);
    }
    EXPECT_EQ(d.datainput->text(), expected);
    EXPECT_EQ(d.wpdatainput->toPlainText(), expected);
}

TEST_F(Commands, WebPagesThroughTheDesktop) {
    QList<QUrl> opened;
    bool browser = true;
    // Takes the place of the desktop's opener, so no browser starts. Its result stands for whether
    // a browser took the address, and the test switches that through the captured flag.
    desktopshell::setOpener([&](const QUrl& u) {
        opened << u;
        return browser;
    });
    // An old argument, to show that the command overwrites it with the address it opens.
    emul().commandarg = "C:\\REPORTS\\X.PDF";
    click(1102);
    EXPECT_EQ(emul().commandarg, trainingGuideAddress().toUtf8());
    click(1103);
    EXPECT_TRUE(prompts.shown().empty());
    // No browser on the desktop: the operator is told, for each try.
    browser = false;
    const QString noBrowser = QStringLiteral("No web browser could open %1. Set a default web browser for this "
                                             "desktop (xdg-settings set default-web-browser ...) and try again.");
    prompts.expectMsg(noBrowser.arg(supportSiteAddress()));
    click(1103);
    // The address is stored even when no browser took it.
    EXPECT_EQ(emul().commandarg, supportSiteAddress().toUtf8());
    prompts.expectMsg(noBrowser.arg(trainingGuideAddress()));
    click(1102);
    EXPECT_NE(emul().desktopwindow, 0u);
    // Four clicks gave four tries: a failed one is neither repeated nor left out. The order is
    // guide, support, support, guide, so entries 0 and 2 cover both addresses.
    ASSERT_EQ(opened.size(), 4);
    EXPECT_EQ(opened[0], QUrl(trainingGuideAddress()));
    EXPECT_EQ(opened[2], QUrl(supportSiteAddress()));
}

TEST_F(Commands, TerminalHistoryThenScreenOnTheClipboard) {
    auto* t = qobject_cast<TermWind*>(dataform().termwind);
    ASSERT_NE(t, nullptr);
    t->setScrollbackRows(2);
    t->clearScreen();
    // Each line ends with a line feed, so the cursor finishes on an empty row. On 24 rows, for
    // example, line0 to line26 are written, the screen shows line4 to line26 and that empty row,
    // and the history of two keeps line2 and line3.
    for (int i = 0; i < t->Rows() + 3; ++i) t->write("line" + QByteArray::number(i) + "\r\n");
    click(1055);
    const QString text = QGuiApplication::clipboard()->text();
    // Three rows went off the top; two are kept, and the screen follows them.
    EXPECT_TRUE(text.startsWith(QStringLiteral("line2 "))) << text.left(40).toStdString();
    const QStringList rows = text.split(QStringLiteral("\r\n"));
    // The last row has no CR LF behind it, or the split would give one more, empty, piece.
    EXPECT_EQ(rows.size(), 2 + t->Rows());
    EXPECT_TRUE(rows[1].startsWith(QStringLiteral("line3 ")));
    EXPECT_TRUE(rows[2].startsWith(QStringLiteral("line4 ")));
}

TEST_F(Commands, ExitCancelledAndWindowsShown) {
    // The answer is Cancel, so the command must return before it closes the session.
    prompts.expectMsg(QStringLiteral("Are You sure you want to Terminate this session ?"), vbCancel);
    click(1045);
    EXPECT_TRUE(prompts.allAnswered());
    EXPECT_EQ(prompts.shown().back().buttons, int(vbOKCancel));
    EXPECT_NE(checkstate(1), 0);  // the link is still up

    click(1056);
    EXPECT_TRUE(kezLogin().isVisible());
    // No colour theme stored: the window opens with the theme the program shows checked.
    for (QRadioButton* r : {yarSettings().ThemeBlue, yarSettings().ThemeTan, yarSettings().themewhite}) r->setChecked(false);
    click(1057);
    EXPECT_TRUE(yarSettings().isVisible());
    EXPECT_TRUE(yarSettings().ThemeTan->isChecked());
    EXPECT_FALSE(yarSettings().ThemeBlue->isChecked());
    // A dialog of the frame with its title bar, below the frame's menu bar.
    EXPECT_TRUE(yarSettings().windowFlags().testFlag(Qt::Dialog));
    // The window's corner is compared in screen coordinates with the top left of the docking area.
    EXPECT_EQ(yarSettings().pos(), dataform().DockingPane1->mapToGlobal(QPoint(0, 0)));
    dataform().resize(640, 480);
    click(1104);
    QWidget* log = dataform().sqllog;
    // Asks whether the log would show if the main window did, so the test does not depend on that
    // window being visible.
    EXPECT_TRUE(log->isVisibleTo(&dataform()));
    EXPECT_EQ(log->geometry(), QRect(0, 0, 640, 480));
}

TEST_F(Commands, PrintScreenAndScreenAsTextReachThePrinter) {
    CupsScheduler cups;
    // Needs a print scheduler that can run on this machine; where it cannot start, the test is
    // skipped with the reason.
    if (!cups.start(tmp->filePath(QStringLiteral("cups")))) GTEST_SKIP() << cups.why().toStdString();
    resetPrintServer();
    kez().show();
    EMULMAIN& e = emul();
    // Print Screen As Text refuses to work in GUI mode.
    e.guimode = 0;
    auto* t = qobject_cast<TermWind*>(dataform().termwind);
    t->clearScreen();
    t->write("PRINT ME");
    // The text goes first and the picture second, and the jobs below are told apart by this order.
    click(1042);
    click(1041);
    // The jobs finish in the scheduler after the clicks have returned, so the test waits up to 30
    // seconds for both.
    ASSERT_TRUE(waitUntil([&] { return cups.finishedJobs() >= 2; }, 30000)) << cups.errorLog().toStdString();
    EXPECT_TRUE(cups.jobs[0].startsWith("PRINT ME")) << cups.jobs[0].left(20).toStdString();
    EXPECT_GT(cups.jobs[1].size(), 100);  // the picture, as the print system renders it
    EXPECT_TRUE(prompts.shown().empty());
}
