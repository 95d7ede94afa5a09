// The panes as the first load lays them out: ids, titles, tab groups, closed flags,
// default tabs, bounds and the saved layout; a refresh builds and saves nothing.
#include "dashtest.h"

#include "app/config.h"
#include "core/emulmain.h"
#include "dashboard/dashboard.h"
#include "dashboard/dashpanes.h"
#include "platform/docking/dockmanager.h"
#include "shell/dataform.h"
#include "shell/kez.h"

#include <QFile>
#include <QFileInfo>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>

namespace {
using Ids = QList<int>;
}

// Adds nothing to DashTest; the name groups these tests.
class Layout : public DashTest {};

TEST_F(Layout, IdsGroupsAndClosedPanesFollowTheMenuPaneSetting) {
    // Panes 3, 4 and 5 change roles with the setting: 1 makes them find, tasks and charts, and the
    // other values charts, find and tasks. Only with 1 do find and history join the menu pane's
    // group.
    struct Row {
        int showmenupane;
        int find, task, charts;
        Ids menuGroup, chartsGroup;
        bool menuClosed;
    } rows[] = {
        {1, 3, 4, 5, {1, 3, 13}, {4, 5, 6}, false},
        {0, 4, 5, 3, {1}, {3, 5, 6}, true},
        {2, 4, 5, 3, {1}, {3, 5, 6}, false},  // grayed: layout B, pane 1 open
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.showmenupane);
        // Ids and groups are fixed when the panes are built, so each row has to begin with no
        // window loaded; a second start on loaded windows would be a refresh.
        unloadAllWindows();
        DashSettings s;
        s.showmenupane = r.showmenupane;
        start(s);
        const EMULMAIN& e = emul();
        EXPECT_EQ(e.dockfindid, r.find);
        EXPECT_EQ(e.docktaskid, r.task);
        EXPECT_EQ(e.dockchartsid, r.charts);
        QStringList titles;
        for (DockPane* p : manager().panes()) titles << p->objectName() + u'=' + p->title();
        // The joined string checks the order of the panes as well as their titles. The %1 to %3 in
        // it are never filled by arg(): the whole stretch that holds them is replaced by the text
        // for the row's layout.
        EXPECT_EQ(titles.join(u','),
                  QStringLiteral("pane1=Kez Menu,pane2=Shortcuts,pane%1=Find,pane%2=Tasks,pane%3=Charts,"
                                 "pane6=Key Indicators,pane7=Application,pane8=Products,pane9=Customers,pane10=Vendors,"
                                 "pane11=,pane12=Terminal,pane13=History,pane14=Browser,pane15=Kez Session Manager")
                      .replace(QStringLiteral("pane%1=Find,pane%2=Tasks,pane%3=Charts"),
                               r.showmenupane == 1 ? QStringLiteral("pane3=Find,pane4=Tasks,pane5=Charts")
                                                   : QStringLiteral("pane3=Charts,pane4=Find,pane5=Tasks")));
        EXPECT_EQ(group(1), r.menuGroup);
        EXPECT_EQ(group(e.dockchartsid), r.chartsGroup);
        // Outside the menu pane's group the history pane stands alone, so its group is just
        // itself.
        EXPECT_EQ(group(HistoryPaneId), r.showmenupane == 1 ? r.menuGroup : Ids{13});
        EXPECT_EQ(pane(1)->closed(), r.menuClosed);
        for (int id : {7, 8, 9, 10, 11, 12, 14, 15}) EXPECT_TRUE(pane(id)->closed()) << id;
        // Pane 1 is in neither list of ids, as it is closed only for setting 0 and is checked
        // against the row.
        for (int id : {2, 3, 4, 5, 6, 13}) EXPECT_FALSE(pane(id)->closed()) << id;
        EXPECT_TRUE(pane(11)->hiddenPane());
        EXPECT_EQ(pane(11)->option(), 8);
        EXPECT_EQ(pane(1)->option(), 1);
        // The default tabs: key indicators, and the menu pane where it is open.
        EXPECT_EQ(current(e.dockchartsid), KeysPaneId);
        // With the other settings pane 1 has no tabs beside it, so there is no default to choose.
        if (r.showmenupane == 1) {
            EXPECT_EQ(current(1), 1);
        }
        // Every open pane lies inside the window.
        const QRect area = dataform().DockingPane1->rect();
        for (DockPane* p : manager().panes())
            if (p->isVisible() && manager().currentTab(p) == p) {
                EXPECT_TRUE(area.contains(p->geometry())) << p->id() << " " << p->geometry().x();
            }
    }
}

TEST_F(Layout, ShortcutsSitAboveTheChartsGroupWithTheMenuPane) {
    start();
    DockPane* shortcuts = pane(ShortcutsPaneId);
    DockPane* keys = pane(KeysPaneId);
    // The geometry of a hidden pane says nothing about the layout. The key indicators pane is the
    // front tab of its group, so its place stands for that of the whole charts group.
    ASSERT_TRUE(shortcuts->isVisible() && keys->isVisible());
    EXPECT_LT(shortcuts->geometry().bottom(), keys->geometry().top());
    // The left edges may differ by up to 9 pixels, which leaves room for splitters and frames.
    EXPECT_LT(qAbs(shortcuts->geometry().left() - keys->geometry().left()), 10);
    EXPECT_GT(keys->geometry().left(), pane(1)->geometry().right()) << "the charts group is right of the menu pane";
}

TEST_F(Layout, UncheckedBoxesCloseTheirPanesAndRadiosPickTheDefaultTabs) {
    DashSettings s;
    // The ids are those of the layout with the menu pane: charts is pane 5 and find pane 3, both
    // closed below, and the value 2 leaves history, pane 13, open.
    s.chart = 0;
    s.find = 0;
    s.history = 2;  // grayed counts as shown here
    s.kezRadio = QStringLiteral("taskdefault");
    s.menuRadio = QStringLiteral("histdefault");
    start(s);
    EXPECT_TRUE(pane(5)->closed());
    EXPECT_TRUE(pane(3)->closed());
    EXPECT_FALSE(pane(13)->closed());
    EXPECT_EQ(group(5), (Ids{4, 5, 6})) << "ids and groups do not change with the boxes";
    // Each radio names the front tab of one group: tasks, pane 4, comes before the default key
    // indicators, and history, pane 13, before the menu pane.
    EXPECT_EQ(current(4), 4);
    EXPECT_EQ(current(1), 13);
}

TEST_F(Layout, BoundsAreTheSizesAsTheyStandAtTheLayout) {
    start();
    // An upper bound written as {} is an invalid QSize and is not compared; a lower bound of {0,
    // 0} is a valid size and is. Panes 4, 6 and 11 have no row.
    struct Row {
        int id;
        QSize lower, upper;
    } rows[] = {{1, {400, 600}, {400, 600}},   {2, {400, 300}, {}},          {3, {400, 300}, {400, 300}},
                {5, {1200, 300}, {1200, 300}}, {7, {1200, 600}, {1200, 600}}, {8, {400, 500}, {}},
                {9, {0, 0}, {}},               {10, {0, 0}, {}},              {12, {1100, 200}, {20000, 600}},
                {13, {460, 600}, {460, 600}},  {14, {550, 600}, {550, 600}},  {15, {800, 600}, {800, 600}}};
    for (const Row& r : rows) {
        EXPECT_EQ(pane(r.id)->minTrackSize(), r.lower) << r.id;
        if (r.upper.isValid()) {
            EXPECT_EQ(pane(r.id)->maxTrackSize(), r.upper) << r.id;
        }
    }
    // Clamped to the docking area: the window never asks for more than it has.
    const QSize area = dataform().DockingPane1->size();
    // Two different values are at work: minTrackSize keeps the bound as it was asked for, such as
    // 1200 wide for pane 5, while the widget's minimum size must not go beyond the docking area.
    for (DockPane* p : manager().panes()) {
        EXPECT_LE(p->minimumWidth(), area.width()) << p->id();
        EXPECT_LE(p->minimumHeight(), area.height()) << p->id();
    }
}

// On small and large frames, with the dashboard, the application pane or the terminal
// in front: every shown pane with its title bar lies inside the frame's client area (the
// lower bounds give way, the working pane's last) and the working pane gets the most room.
TEST_F(Layout, EveryShownPaneStaysInsideTheFrameWhateverItsSize) {
    start();
    Dataform& d = dataform();
    // Called once for each of the three states below. The ASSERT macros are not needed in it, as
    // the early return leaves only this lambda.
    auto check = [&](const char* what) {
        SCOPED_TRACE(what);
        settle();
        // Measured against the MDI area's viewport, not the docking window: a docking window that
        // had grown beyond the frame would still contain its own panes.
        QWidget* area = d.subWindow()->mdiArea()->viewport();
        const QRect room(area->mapToGlobal(QPoint(0, 0)), area->size());
        DockPane* working = nullptr;
        for (DockPane* p : manager().panes()) {
            // Closed panes and tabs behind another one take no room and are passed over, in both
            // loops.
            if (p->closed() || !p->isVisible() || manager().currentTab(p) != p) continue;
            const QRect g(p->mapToGlobal(QPoint(0, 0)), p->size());
            EXPECT_TRUE(room.contains(g)) << "pane " << p->id() << " at " << g.x() << "," << g.y() << " " << g.width() << "x"
                                          << g.height() << " in " << room.width() << "x" << room.height();
            if (p->workingPane()) working = p;
        }
        // The find pane gives way no further than its search box and button need.
        if (DockPane* find = manager().findPane(emul().dockfindid); find && !find->closed() && find->isVisible() &&
                                                                      room.width() >= 1000) {
            EXPECT_GT(find->leastWidth(), 0);
            EXPECT_GE(find->width(), find->leastWidth());
        }
        // Without a working pane on show there is nothing to compare the others with.
        if (!working) return;
        for (DockPane* p : manager().panes())
            if (!p->closed() && p->isVisible() && !p->workingPane() && manager().currentTab(p) == p) {
                EXPECT_GE(working->width(), p->width()) << "pane " << p->id() << " is wider than the working pane";
            }
    };
    // The sizes go from large to small within one loaded window, so a bound kept from a larger
    // frame would show up at the next one.
    for (QSize frame : {QSize(1920, 1080), QSize(1366, 768), QSize(1024, 768), QSize(800, 600)}) {
        SCOPED_TRACE(testing::Message() << frame.width() << "x" << frame.height());
        kez().resize(frame);
        Dashboardshow();
        check("dashboard");
        DashboardHide();
        check("application");
        // The application pane is closed before the terminal is shown, so that one working pane is
        // in front at each check.
        hidePane(AppPaneId);
        showTerminalPane();
        check("terminal");
        // Puts the terminal away again, so that the next frame size starts its dashboard check
        // without it.
        hideTerminalPane();
    }
}

TEST_F(Layout, SavedPerProfileAndARefreshBuildsAndSavesNothing) {
    // An empty profile name is saved under QORBIN, as the expected file and key below show.
    for (const QString& profile : {QString(), QStringLiteral("north")}) {
        SCOPED_TRACE(profile.toStdString());
        unloadAllWindows();
        // The name has to be set before connectionSettings and start, because the layout's file
        // and key are derived from it.
        emul().profilename = profile;
        connectionSettings();
        const QString file = layoutFilePath(profile.isEmpty() ? QStringLiteral("QORBIN") : profile);
        // Removed first, so that the file found after start() must have been written by it.
        QFile::remove(file);
        start();
        EXPECT_EQ(dashLayoutFile(), file);
        EXPECT_EQ(dashLayoutKey(),
                  QStringLiteral("Brightwell\\Kez for Windows\\") + (profile.isEmpty() ? QStringLiteral("QORBIN") : profile));
        ASSERT_TRUE(QFileInfo::exists(file));
        // Removed a second time: if the refresh saved the layout, the file would be back.
        QFile::remove(file);
        const QList<DockPane*> before = manager().panes();
        dashload(-1);
        settle();
        // Pointers are compared, not ids, so panes built anew under the same ids would be noticed.
        EXPECT_EQ(manager().panes(), before);
        EXPECT_FALSE(QFileInfo::exists(file));
    }
}
