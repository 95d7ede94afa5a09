// The program against kezhost under Xvfb: Main starts with a layout A or a layout B
// profile, logs in on its own (UNIX style) and lays the dashboard out; the panes are
// checked and the screen photographed (tests/artifacts/dashboard-panes-*.png); then
// the host's G0 closes the application pane and shows the terminal. The work
// runs in a child of this test program on its own X server (xvfb-run).
#include "support/hostscenario.h"

#include "app/startup.h"
#include "core/emulmain.h"
#include "core/prompter.h"
#include "core/settings.h"
#include "dashboard/dashpanes.h"
#include "platform/docking/dockmanager.h"
#include "shell/dataform.h"
#include "shell/kez.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMainWindow>
#include <QMdiSubWindow>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include "qorbin_sourcedir.h"

namespace {

// childRun at the end of this namespace ties this name to runChild; the test puts the profile name
// in it for the child process alone, through the environment given to runUnderXvfb.
constexpr const char* childVar = "QORBIN_DASH_CHILD";  // the profile to start with
constexpr const char* shotVar = "QORBIN_DASH_SHOT";    // where the screenshot goes

// "id:closed:current-of-group" of every pane, and whether each open pane lies inside
// the docking area and the screen.
QStringList paneTable() {
    QStringList out;
    DockManager* m = dataform().dockManager;
    QMainWindow* w = dataform().DockingPane1;
    // Pane and window positions are both turned into screen coordinates, so a pane can be compared
    // with the window whatever widget it sits in.
    const QRect area(w->mapToGlobal(QPoint(0, 0)), w->size());
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    for (DockPane* p : m->panes()) {
        // A pane that belongs to no group with a front tab gives null here, which the table shows
        // as 0; the closed panes in the expected tables all end that way.
        DockPane* cur = m->currentTab(p);
        // For example "4:0:6" says that pane 4 is open but lies behind pane 6 in their group, and
        // "7:1:0" that pane 7 is closed.
        out << QStringLiteral("%1:%2:%3").arg(p->id()).arg(p->closed() ? 1 : 0).arg(cur ? cur->id() : 0);
        // Only the front pane of a group is measured, since a pane behind another tab takes no
        // room on the screen of its own.
        if (p->isVisible() && cur == p) {
            const QRect g(p->mapToGlobal(QPoint(0, 0)), p->size());
            // An extra word goes into the list for a pane that sticks out, such as
            // "outside:3:1900,40 400x300". It fails the search for "outside" and the exact
            // comparison with the expected table, and its numbers show how far the pane is off.
            if (!area.contains(g) || !screen.contains(g))
                out << QStringLiteral("outside:%1:%2,%3 %4x%5").arg(p->id()).arg(g.x()).arg(g.y()).arg(g.width()).arg(g.height());
        }
    }
    return out;
}

// Returns 0 after a failed login too: the outcome travels in the findings, "Key=value" entries
// that the parent reads back and judges. A finding that was never written reads as an empty string
// there and so fails its comparison with "1".
int runChild(const QString& profile) {
    QStringList found;
    // Called before logo(), so that a question raised during the start or the login is already
    // noted. The notes explain a login that stopped at a prompt.
    const QStringList& asked = noteEveryPrompt();
    setCommandLine(profile);
    logo();  // the splash starts Main
    // All three conditions are needed: Main has run, the login has reached state 5 and the
    // dataform is loaded. paneTable and the code below go straight to dataform(), so nothing may
    // touch it before this holds.
    const bool in = waitUntil([] { return mainRunCount() > 0 && emul().loginstate == 5 && dataformLoaded(); }, 60000);
    found << QStringLiteral("LoggedIn=%1").arg(in);
    if (!in) {
        // A failed login ends the child here with the state it got stuck in; no screenshot is
        // taken and no pane table written.
        found << QStringLiteral("State=main %1 login %2 gui %3 style %4").arg(mainRunCount()).arg(emul().loginstate).arg(emul().guimode).arg(emul().loginstyle);
        // Prompt texts can hold line breaks; they become spaces so that the finding stays on one
        // line.
        found << QStringLiteral("Prompts=") + asked.join(QStringLiteral(" | ")).replace(u'\n', u' ');
        writeChildFindings(found);
        return 0;
    }
    // No window manager here: the frame is made to fill the screen as a maximised one would.
    kez().setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
    if (QMdiSubWindow* sub = dataform().subWindow()) sub->showMaximized();
    // The condition never holds, so this is a plain pause of 1.5 seconds, in which the new frame
    // size can reach the panes before they are listed and photographed.
    waitUntil([] { return false; }, 1500);
    found << QStringLiteral("Before=") + paneTable().join(u' ');
    QScreen* s = QGuiApplication::primaryScreen();
    const QString shot = qEnvironmentVariable(shotVar);
    // QPixmap::save does not create folders, so the path has to exist before the picture is
    // written.
    QDir().mkpath(QFileInfo(shot).absolutePath());
    // Window 0 stands for the whole screen. A failed save is reported as Shot=0 and the child goes
    // on, so the G0 step is still checked.
    found << QStringLiteral("Shot=%1").arg(s->grabWindow(0).save(shot) ? 1 : 0);
    // The child does nothing to bring the terminal up; it waits for the host's step to do so.
    // "Before" has to be taken ahead of this line, because the step changes the panes.
    const bool g0 = waitUntil([] { return !terminalPaneHidden(); }, 20000);
    waitUntil([] { return false; }, 500);
    found << QStringLiteral("G0=%1").arg(g0);
    // After G0: the application pane closed, the terminal shown, every pane inside.
    found << QStringLiteral("After=") + paneTable().join(u' ');
    found << QStringLiteral("Prompts=") + asked.join(QStringLiteral(" | ")).replace(u'\n', u' ');
    writeChildFindings(found);
    return 0;
}

// A namespace-scope variable, so that its initialiser links childVar to runChild at program start
// and no test has to call it.
const auto* childRun = runAsChildWhen(childVar, runChild);

}  // namespace

class DashboardE2E : public QorbinTest {};

TEST_F(DashboardE2E, LayoutAAndBProfilesLogInAndTheHostsG0ShowsTheTerminal) {
    if (const QString tool = missingXvfbTool(); !tool.isEmpty())
        GTEST_SKIP() << tool.toStdString() << " is not installed: no dashboard under X";
    // One row per layout. A null table would skip its comparison, while the login, screenshot and
    // G0 checks would still apply.
    struct Run {
        const char* profile;
        int showMenuPane;
        QSize screen;
        // In the layouta row panes 4, 5 and 6 share a group with 6 in front, and 3 and 13 lie
        // behind 1. After G0 panes 1 and 13 are closed, so pane 3 is its own front tab, and 12 is
        // open.
        const char* before;  // the pane table after the login
        const char* after;   // after G0
    } runs[] = {
        {"layouta", 1, {1920, 1080},
         "1:0:1 2:0:2 3:0:1 4:0:6 5:0:6 6:0:6 7:1:0 8:1:0 9:1:0 10:1:0 11:1:0 12:1:0 13:0:1 14:1:0 15:1:0",
         "1:1:0 2:0:2 3:0:3 4:1:0 5:1:0 6:0:6 7:1:0 8:1:0 9:1:0 10:1:0 11:1:0 12:0:12 13:1:0 14:1:0 15:1:0"},
        {"layoutb", 0, {1366, 768},
         "1:1:0 2:0:2 3:0:6 4:0:4 5:0:6 6:0:6 7:1:0 8:1:0 9:1:0 10:1:0 11:1:0 12:1:0 13:0:13 14:1:0 15:1:0",
         "1:1:0 2:0:2 3:1:0 4:0:4 5:1:0 6:0:6 7:1:0 8:1:0 9:1:0 10:1:0 11:1:0 12:0:12 13:1:0 14:1:0 15:1:0"},

    };
    const ProgramHome home(tmp->path());

    for (const Run& r : runs) {
        const QString tag = QStringLiteral("%1-%2x%3").arg(QLatin1String(r.profile)).arg(r.screen.width()).arg(r.screen.height());
        SCOPED_TRACE(tag.toStdString());
        // Declared inside the loop, so each profile gets a host of its own that plays the scenario
        // from its beginning.
        KezHostProcess host;
        ASSERT_TRUE(host.start({QStringLiteral("--scenario"), QStringLiteral(QORBIN_SOURCE_DIR "/tools/kezhost/scenarios/dashboard_panes.txt"),
                                QStringLiteral("--step-seconds"), QStringLiteral("40")}))
            << host.error().toStdString();
        // Written only after host.start, because the port to connect to is known from the running
        // host. ShowMenuPane is the one setting besides the port and the name that differs between
        // the rows.
        writeProfile(QLatin1String(r.profile), {
            {"HOSTNAME", QStringLiteral("127.0.0.1")}, {"HostPort", host.port(QStringLiteral("telnet"))},
            {"Account", QStringLiteral("DEMO")},      {"Operator", QStringLiteral("JS")},
            {"OperatorPass", QStringLiteral("js123")}, {"username", QStringLiteral("demo")},
            {"password", QStringLiteral("demo")},     {"ODBCUser", QStringLiteral("kez")},
            {"ODBCPassword", QStringLiteral("kezpw")}, {"Login", QStringLiteral("UNIX")},
            {"showlogin", 0},                          {"DashDefault", 1},
            {"ShowMenuPane", r.showMenuPane},          {"menudefault", 1},
            {"kezdefault", 2}});

        const QString result = QDir(tmp->path()).filePath(tag + QStringLiteral(".txt"));
        const QString shot = artifactPath(QStringLiteral("dashboard-panes-") + tag + QStringLiteral(".png"));
        // A picture left by an earlier run is removed, so that a file found afterwards comes from
        // this one.
        QFile::remove(shot);
        QProcessEnvironment env = programEnvironment(home, configDir(), host);
        env.insert(QLatin1String(childVar), QLatin1String(r.profile));
        env.insert(QLatin1String(childFindingsVar), result);
        env.insert(QLatin1String(shotVar), shot);
        // The X server gets the row's screen size, for example "1920x1080"; the child learns it
        // from its primary screen and fills it.
        const XvfbRun run = runUnderXvfb(env, {}, QStringLiteral("%1x%2").arg(r.screen.width()).arg(r.screen.height()), 120);
        const QMap<QString, QString> seen = readChildFindings(result);
        // An assertion, since the later findings exist only after a login. It leaves the whole
        // test, so the second profile is not tried once the first fails here.
        ASSERT_EQ(seen.value(QStringLiteral("LoggedIn")), QStringLiteral("1"))
            << seen.value(QStringLiteral("State")).toStdString() << " prompts: " << seen.value(QStringLiteral("Prompts")).toStdString()
            << "\n" << host.events().join(u'\n').toStdString() << "\n" << run.output.toStdString();
        EXPECT_EQ(seen.value(QStringLiteral("Shot")), QStringLiteral("1"));
        // Checked apart from the exact table, so that a pane that sticks out is reported as such
        // and would still be caught for a row without a table.
        EXPECT_FALSE(seen.value(QStringLiteral("Before")).contains(QLatin1String("outside"))) << seen.value(QStringLiteral("Before")).toStdString();
        if (r.before) {
            EXPECT_EQ(seen.value(QStringLiteral("Before")).toStdString(), r.before);
        }
        EXPECT_EQ(seen.value(QStringLiteral("G0")), QStringLiteral("1")) << host.events().join(u'\n').toStdString();
        if (r.after) {
            EXPECT_EQ(seen.value(QStringLiteral("After")).toStdString(), r.after);
        }
        // The host's own verdict on the scenario. It can come after the child has ended, hence the
        // wait; stop() follows only when it has been read.
        const QString line = host.waitForEvent(QStringLiteral("scenario "), 20000);
        EXPECT_TRUE(line.contains(QLatin1String("scenario passed"))) << line.toStdString() << host.errorOutput().toStdString();
        host.stop();
    }
}
