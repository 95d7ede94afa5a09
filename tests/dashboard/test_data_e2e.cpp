// The program against kezhost under Xvfb with the dashboard on for operator OP1: the
// load checks the ODBC set-up over the gateway, fetches the file DSN and fills the lists
// and charts through the real driver manager; the screen is photographed
// (tests/artifacts/dashboard-data.png). Then the Tasks pane is photographed
// (tests/artifacts/tasks-loaded.png), a task is exported, added and deleted through the
// pane's own clicks. The work runs in a child of this test program on its own X server
// (xvfb-run).
#include "support/fixtures.h"
#include "support/hostscenario.h"

#include "app/startup.h"
#include "core/emulmain.h"
#include "core/prompter.h"
#include "core/settings.h"
#include "dashboard/dashdata.h"
#include "dashboard/dashpanes.h"
#include "dashboard/tasks.h"
#include "platform/chart/chart.h"
#include "platform/commandbars/commandbars.h"
#include "platform/desktop/desktopshell.h"
#include "platform/odbc/odbcworker.h"
#include "platform/reportlist/reportlist.h"
#include "shell/dataform.h"
#include "shell/kez.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

namespace {

// The test sets both variables in the child's environment: the first makes this same program run
// runChild, the second carries the path of the full screenshot, whose folder also takes
// tasks-loaded.png.
constexpr const char* childVar = "QORBIN_DASHDATA_CHILD";
constexpr const char* shotVar = "QORBIN_DASHDATA_SHOT";

// The Tasks pane after the load: photographed, then a task exported, one added and one
// deleted through the pane's clicks; what the host's table holds after each.
void taskActions(QStringList& found, ScriptedPrompter& prompts, const QString& shot) {
    // The steps build on each other: the list is read before any click, and the row added later is
    // the one then deleted, so their order can't be changed freely.
    Dataform& d = dataform();
    ReportList* list = d.dashtasklist;
    // Joins one column's shown text in row order, so a finding checks both the content and the
    // sorting.
    auto col = [list](int item) {
        QStringList out;
        for (int r = 0; r < list->rowCount(); ++r) out << list->text(r, item);
        return out.join(u',');
    };
    found << QStringLiteral("Tasks=") + col(TaskItem::Number) + QLatin1Char('|') + col(TaskItem::Status);
    showPane(emul().docktaskid);
    // The condition never turns true, so this is a plain pause of 800 ms that lets the pane be
    // drawn before it is grabbed.
    waitUntil([] { return false; }, 800);
    // The frame's parent is preferred so that the picture takes in the pane around the frame; a
    // frame without a parent is photographed by itself.
    QWidget* pane = d.dashtaskframe->parentWidget() ? d.dashtaskframe->parentWidget() : d.dashtaskframe;
    // Window 0 in the grab below is the whole screen, so the pane's corner has to be turned into
    // screen coordinates first.
    const QRect area(pane->mapToGlobal(QPoint(0, 0)), pane->size());
    found << QStringLiteral("TaskShot=%1").arg(QGuiApplication::primaryScreen()
                                                   ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
                                                   .save(shot)
                                               ? 1
                                               : 0);
    // Finds the row by task number and not by position, because adding and deleting shift the
    // rows. An unknown number clicks nothing and returns false; the finding recorded afterwards
    // then differs from the expected one.
    const auto click = [list](const QString& number, int item) {
        for (int r = 0; r < list->rowCount(); ++r)
            if (list->text(r, TaskItem::Number) == number) {
                // cellRect is in viewport coordinates, so the row is scrolled into view before its
                // cell is measured and clicked.
                list->scrollTo(list->model()->index(r, 0));
                QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, list->cellRect(r, item).center());
                return true;
            }
        return false;
    };
    // Reads the task over a connection of its own, past the pane, so the finding tells what the
    // host stored and not what the list shows. A number without a row gives "none", which is what
    // the deletion is expected to leave.
    const auto table = [](const QString& number) {
        OdbcConnection c;
        c.open(DashConnectionString());
        const OdbcRows r = c.query(
            QStringLiteral("SELECT DESCRIPTION, START_TIME, OPERATOR FROM TASK_LISTS WHERE Z_ID = ?"), {number});
        return r.rows.isEmpty() ? QStringLiteral("none")
                                : r.rows[0][0].toString() + QLatin1Char('/') + r.rows[0][1].toString() +
                                      QLatin1Char('/') + r.rows[0][2].toString();
    };
    QStringList opened;
    // Takes the place of the desktop's opener: the path is noted and true reports the file as
    // opened, so the export needs no calendar program.
    desktopshell::setOpener([&opened](const QUrl& u) {
        opened << u.toLocalFile();
        return true;
    });
    click(QStringLiteral("0000032"), TaskItem::Export);
    // If nothing was opened, value(0) is an empty name, the open below fails and the finding stays
    // a bare "Opened=".
    QFile vcs(opened.value(0));
    found << QStringLiteral("Opened=") + QFileInfo(vcs.fileName()).fileName() +
                 (vcs.open(QIODevice::ReadOnly) && vcs.readAll().contains("SUMMARY:Review open quotes\r\n")
                      ? QStringLiteral(":summary")
                      : QString());
    // The opener holds a reference to the local list, so it must be taken out before this function
    // returns.
    desktopshell::setOpener(nullptr);

    TaskPane& p = taskPane();
    // The time is typed as free text; the same "10:00 am" is expected back from START_TIME.
    p.tasktime->setEditText(QStringLiteral("10:00 am"));
    p.tasktext->setText(QStringLiteral("Order more pallets"));
    p.taskadd->click();
    found << QStringLiteral("Added=") + table(QStringLiteral("0000041")) + QLatin1Char('|') + col(TaskItem::Number);
    // The message has to be announced before the click, since the deletion raises it while the
    // click is being handled.
    prompts.expectMsg(QStringLiteral("Task 0000041 has been deleted."));
    click(QStringLiteral("0000041"), TaskItem::Remove);
    found << QStringLiteral("Deleted=") + table(QStringLiteral("0000041")) + QLatin1Char('|') + col(TaskItem::Number);
}

int runChild(const QString&) {
    QStringList found;
    // Recording starts before the program does, so that prompts raised during the load reach the
    // findings too.
    noteEveryPrompt();
    // This names the profile the test wrote under "dashdata"; the two names must match, and it
    // must be set before logo() starts the program.
    setCommandLine(QStringLiteral("dashdata"));
    logo();
    // The checks run in this order so that the form is touched only once loaded and the list only
    // once it exists. A first row in the shortcut list counts as the sign that data has arrived.
    const bool loaded = waitUntil(
        [] { return dataformLoaded() && dataform().dashcutlist && dataform().dashcutlist->rowCount() > 0; }, 60000);
    found << QStringLiteral("Loaded=%1").arg(loaded);
    if (loaded) {
        Dataform& d = dataform();
        kez().setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
        if (QMdiSubWindow* sub = d.subWindow()) sub->showMaximized();
        // The charts in front of their group, chart one shown.
        showPane(emul().dockchartsid);
        if (CommandBarControl* one = requireControl(*d.chartbar, 1020)) chartbar_Execute(one);
        waitUntil([] { return false; }, 1500);
        auto col = [](ReportList* l, int item) {
            QStringList out;
            for (int r = 0; r < l->rowCount(); ++r) out << l->text(r, item);
            return out.join(u',');
        };
        found << QStringLiteral("Shortcuts=") + col(d.dashcutlist, 1);
        found << QStringLiteral("History=") + col(d.dashhistlist, 1);
        found << QStringLiteral("Keys=") + col(d.dashkeylist, 0) + QLatin1Char('|') + col(d.dashkeylist, 1);
        found << QStringLiteral("Operator=") + emul().operatorref;
        found << QStringLiteral("Bars=%1:%2").arg(dash::axisChart(1)->isVisible()).arg(dash::axisChart(1)->seriesCount());
        found << QStringLiteral("Pie=%1").arg(dash::pieChart(2)->sliceCount());
        const QString shot = qEnvironmentVariable(shotVar);
        // Saving an image doesn't create missing folders.
        QDir().mkpath(QFileInfo(shot).absolutePath());
        found << QStringLiteral("Shot=%1").arg(QGuiApplication::primaryScreen()->grabWindow(0).save(shot) ? 1 : 0);
        // Runs last, so the full screenshot and the findings above show the dashboard before any
        // task is changed.
        taskActions(found, childPrompter(), QFileInfo(shot).absolutePath() + QStringLiteral("/tasks-loaded.png"));
    }
    // Written even when the load failed, so the test can print the prompts that tell why.
    writeChildFindings(found << promptsFinding());
    return 0;
}

// Initialised before main, so the switch is in place before any test is chosen.
const auto* childSwitch = runAsChildWhen(childVar, runChild);

}  // namespace

class DashboardDataE2E : public QorbinTest {};

TEST_F(DashboardDataE2E, TheProgramLoadsOperatorOnesDashboardOverTheGateway) {
    if (const QString tool = missingXvfbTool(); !tool.isEmpty())
        GTEST_SKIP() << tool.toStdString() << " is not installed: no dashboard under X";
    KezHostProcess host;
    ASSERT_TRUE(startScenarioHost(host, QStringLiteral("dashboard_panes.txt"), 40));
    writeDemoProfile(QStringLiteral("dashdata"), host, {{"ShowMenuPane", 1}, {"menudefault", 1}, {"kezdefault", 1}});
    const QString shot = artifactPath(QStringLiteral("dashboard-data.png"));
    // A picture left by an earlier run must not pass for this one's.
    QFile::remove(shot);
    const ChildRun child = runChildUnderXvfb(
        tmp->path(), configDir(), host,
        {{childVar, QStringLiteral("1")}, {shotVar, shot}, {"LC_ALL", QStringLiteral("en_US.UTF-8")}},
        QStringLiteral("1600x1000"), 120);
    const QByteArray out = child.run.output;
    const QMap<QString, QString>& seen = child.findings;
    // Stops here on a failed load, as the child then reports nothing but this and its prompts.
    ASSERT_EQ(seen.value(QStringLiteral("Loaded")), QStringLiteral("1"))
        << seen.value(QStringLiteral("Prompts")).toStdString() << "\n" << out.toStdString();
    EXPECT_EQ(seen.value(QStringLiteral("Shortcuts")), QStringLiteral("Order Entry,Inventory Inquiry,Receivables"));
    EXPECT_EQ(seen.value(QStringLiteral("History")), QStringLiteral("Order Entry,Inventory Inquiry"));
    // Two cells per column, though the comma makes it look like three: "$1,521" for Sales and
    // "24%" for Margin.
    EXPECT_EQ(seen.value(QStringLiteral("Keys")), QStringLiteral("Sales,Margin|$1,521,24%"));
    EXPECT_EQ(seen.value(QStringLiteral("Operator")), QStringLiteral("REF001"));
    EXPECT_EQ(seen.value(QStringLiteral("Bars")), QStringLiteral("1:2"));
    EXPECT_EQ(seen.value(QStringLiteral("Pie")), QStringLiteral("2"));
    // The deletion message was announced beforehand, so an entry here is a prompt nobody expected.
    EXPECT_TRUE(seen.value(QStringLiteral("Prompts")).isEmpty()) << seen.value(QStringLiteral("Prompts")).toStdString();
    EXPECT_EQ(seen.value(QStringLiteral("Shot")), QStringLiteral("1"));
    // Tasks: the undated, completed and other operator's rows left out; yesterday's is past.
    const QString open = QStringLiteral("0000031,0000032,0000033,0000037,0000038");
    // Only the first two statuses are compared: 0000031 is Past and 0000032 is NEW.
    EXPECT_TRUE(seen.value(QStringLiteral("Tasks")).startsWith(open + QStringLiteral("|Past,NEW,")))
        << seen.value(QStringLiteral("Tasks")).toStdString();
    EXPECT_EQ(seen.value(QStringLiteral("TaskShot")), QStringLiteral("1"));
    EXPECT_EQ(seen.value(QStringLiteral("Opened")), QStringLiteral("TEMP.VCS:summary"));
    EXPECT_EQ(seen.value(QStringLiteral("Added")), QStringLiteral("Order more pallets/10:00 am/OP1|") + open +
                                                       QStringLiteral(",0000041"));
    // The row is gone from the host's table, and the list is back to exactly the numbers it began
    // with.
    EXPECT_EQ(seen.value(QStringLiteral("Deleted")), QStringLiteral("none|") + open);
    host.stop();
}
