// Showing and hiding the dashboard, the focus timers, the pane actions and the reset.
#include "dashtest.h"

#include "core/emulmain.h"
#include "dashboard/dashboard.h"
#include "dashboard/dashpanes.h"
#include "platform/docking/dockmanager.h"
#include "shell/dataform.h"

#include <QLineEdit>
#include <QMainWindow>
#include <QTabBar>
#include <QTest>
#include <QTimer>

namespace {
using Ids = QList<int>;
}

class Panes : public DashTest {
protected:
    Ids open() {
        Ids out;
        for (DockPane* p : manager().panes())
            if (!p->closed()) out << p->id();
        return out;
    }
};

TEST_F(Panes, HideOpensTheApplicationAndShowBringsTheDashboardBack) {
    start();
    Dataform& d = dataform();
    DashboardHide();
    EXPECT_EQ(open(), (Ids{2, 3, 6, 7})) << "find, shortcuts and key indicators stay";
    EXPECT_FALSE(d.dashinput->isEnabled());
    EXPECT_EQ(current(7), 7);
    EXPECT_EQ(group(3), (Ids{1, 3, 13})) << "the find pane stays in pane 1's group";

    showTerminalPane();
    EXPECT_FALSE(terminalPaneHidden());
    Dashboardshow();
    EXPECT_EQ(open(), (Ids{1, 2, 3, 4, 5, 6, 13}));
    EXPECT_TRUE(applicationPaneHidden() && terminalPaneHidden());
    EXPECT_EQ(current(5), 6);
    EXPECT_EQ(current(1), 1);
    EXPECT_TRUE(d.dashinput->isEnabled());
    EXPECT_TRUE(d.DASHTIMER->isActive());
    EXPECT_EQ(d.DASHTIMER->interval(), 100);
}

TEST_F(Panes, ShowTakesGrayedAsUncheckedAndTheMenuDefaultWithoutReopening) {
    DashSettings s;
    s.showmenupane = 0;
    start(s);
    Dataform& d = dataform();
    DashboardHide();
    s.task = 2;
    s.history = 0;
    setBoxes(s);
    Dashboardshow();
    EXPECT_TRUE(pane(emul().docktaskid)->closed()) << "grayed counts as unchecked";
    EXPECT_TRUE(pane(13)->closed());
    EXPECT_TRUE(pane(1)->closed()) << "menudefault selects pane 1 without reopening it";
    EXPECT_TRUE(d.dashinput->isEnabled());
    EXPECT_TRUE(d.DASHTIMER->isActive());
}

TEST_F(Panes, FocusTimersFocusOnlyAVisibleEnabledBoxAndTickOnce) {
    start();
    Dataform& d = dataform();
    int ticks = 0;
    QObject::connect(d.DASHTIMER, &QTimer::timeout, [&] { ++ticks; });
    struct Row {
        bool enabled;
        bool focused;
    } rows[] = {{false, false}, {true, true}};
    for (const Row& r : rows) {
        d.datainput->setFocus();
        d.dashinput->setEnabled(r.enabled);
        ticks = 0;
        d.DASHTIMER->setInterval(100);
        d.DASHTIMER->start();
        waitUntil([&] { return ticks > 0; });
        waitUntil([] { return false; }, 300);
        EXPECT_EQ(ticks, 1) << "one tick per start";
        EXPECT_FALSE(d.DASHTIMER->isActive());
        EXPECT_EQ(d.dashinput->hasFocus(), r.focused) << r.enabled;
    }
    // A hidden find box gets no focus; the timer still stops.
    d.findinput->setEnabled(true);
    d.findinputbox->hide();
    d.findtimer->setInterval(100);
    d.findtimer->start();
    waitUntil([&] { return !d.findtimer->isActive(); });
    EXPECT_FALSE(d.findinput->hasFocus());
    EXPECT_FALSE(d.findtimer->isActive());
}

// The find pane comes into view when DashboardHide closes pane 1 of its group: the
// focus stays in the host's field. Only the operator's bringing the find pane forward
// (a click on its tab) starts the find box's focus timer.
TEST_F(Panes, TheFindBoxTakesTheFocusOnlyWhenItsPaneIsBroughtForward) {
    start();
    Dataform& d = dataform();
    const EMULMAIN& e = emul();
    settle();
    d.findinput->setEnabled(true);
    DashboardHide();
    settle();
    ASSERT_TRUE(pane(e.dockfindid)->isVisible()) << "the find pane is the shown tab of its group now";
    d.datainput->setEnabled(true);
    d.datainput->setFocus();
    EXPECT_FALSE(d.findtimer->isActive());
    waitUntil([] { return false; }, 300);
    EXPECT_TRUE(d.datainput->hasFocus());

    // Back to pane 1, then the operator clicks the Find tab.
    showPane(MenuPaneId);
    settle();
    d.datainput->setFocus();
    QTabBar* bar = nullptr;
    int findTab = -1;
    for (QTabBar* b : d.DockingPane1->findChildren<QTabBar*>())
        for (int i = 0; i < b->count(); ++i)
            if (b->isVisible() && b->tabText(i) == QLatin1String("Find")) {
                bar = b;
                findTab = i;
            }
    ASSERT_NE(bar, nullptr);
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(findTab).center());
    EXPECT_TRUE(d.findtimer->isActive());
    EXPECT_TRUE(waitUntil([&] { return d.findinput->hasFocus(); }, 2000));

    // A select by the program is no operator's doing.
    d.findtimer->stop();
    pane(MenuPaneId)->select();
    pane(e.dockfindid)->select();
    EXPECT_FALSE(d.findtimer->isActive());
}

TEST_F(Panes, ActionsInTheirOrder) {
    start();
    Dataform& d = dataform();
    EMULMAIN& e = emul();
    e.prodpanewidth = 420;
    e.prodpaneheight = 510;
    e.custpanewidth = 300;
    e.custpaneheight = 200;
    struct Row {
        int pane, action;
        bool cancel;
    } rows[] = {
        {12, 14, false}, {3, 14, false}, {2, 4, true},  {13, 4, true},  {1, 4, false},  {6, 4, false},
        {8, 13, false},  {9, 13, false}, {10, 13, false}, {5, 16, true}, {1, 16, true}, {1, 6, true},
        {6, 6, true},    {3, 15, false}, {3, 17, false}, {1, 8, false},  {6, 15, false},
    };
    // Opening pane 8 loads the product lookup, 9 and 10 the customer and vendor lookups
    // (here without a file DSN to query through: their fills find no rows to sort).
    prompts.expectMsg(QStringLiteral(" in loadprod "), vbIgnore);
    for (const char* name : {"cust", "vend"}) {
        prompts.expectMsg(QStringLiteral(" in load%1 ").arg(QLatin1String(name)), vbIgnore);
        for (int i = 0; i < 2; ++i) prompts.expectMsg(QStringLiteral(" in filter%1_error").arg(QLatin1String(name)), vbIgnore);
    }
    for (const Row& r : rows) {
        bool cancel = false;
        dockingpane1_action(r.action, pane(r.pane), nullptr, cancel);
        EXPECT_EQ(cancel, r.cancel) << r.pane << " action " << r.action;
    }
    // 2 and 13 were closed by the handler itself; the rest are as they were.
    EXPECT_TRUE(pane(2)->closed());
    EXPECT_TRUE(pane(13)->closed());
    EXPECT_FALSE(pane(1)->closed());

    // Find shown starts its timer; find hidden empties the box.
    d.findinput->setText(QStringLiteral("abc"));
    bool cancel = false;
    dockingpane1_action(15, pane(e.dockfindid), nullptr, cancel);
    EXPECT_TRUE(d.findtimer->isActive());
    EXPECT_EQ(d.findtimer->interval(), 100);
    dockingpane1_action(17, pane(e.dockfindid), nullptr, cancel);
    EXPECT_TRUE(d.findinput->text().isEmpty());

    // Terminal shown: the placeholder is closed and hidden (already closed: nothing).
    pane(11)->setClosed(false);
    dockingpane1_action(15, pane(12), nullptr, cancel);
    EXPECT_TRUE(pane(11)->closed());
    EXPECT_EQ(pane(11)->option(), 8);
    dockingpane1_action(15, pane(12), nullptr, cancel);
    EXPECT_TRUE(pane(11)->closed());

    // A lookup floated by the operator floats at 100, 100 with its size as lower bound.
    e.prodpanewidth = 420;  // the load took the layout's size
    e.prodpaneheight = 510;
    DockPane* prod = pane(8);
    prod->setClosed(false);
    cancel = false;
    dockingpane1_action(8, prod, nullptr, cancel);
    EXPECT_TRUE(cancel);
    EXPECT_TRUE(prod->isFloating());
    EXPECT_EQ(prod->geometry().topLeft(), QPoint(100, 100));
    EXPECT_EQ(prod->minTrackSize(), QSize(420, 510));
    // Closing it docks it on the right and closes it.
    cancel = false;
    dockingpane1_action(4, prod, nullptr, cancel);
    EXPECT_TRUE(cancel);
    EXPECT_FALSE(prod->isFloating());
    EXPECT_EQ(d.DockingPane1->dockWidgetArea(prod), Qt::RightDockWidgetArea);
    EXPECT_TRUE(prod->closed());
    cancel = false;
    e.custpanewidth = 300;  // the customer load took the layout's size; this one is the test's
    e.custpaneheight = 200;
    dockingpane1_action(8, pane(9), nullptr, cancel);
    EXPECT_EQ(pane(9)->minTrackSize(), QSize(300, 200));
}

TEST_F(Panes, AFailingActionNamesThePaneAndTheAction) {
    start();
    Dataform& d = dataform();
    DockManager* m = d.dockManager;
    d.dockManager = nullptr;
    prompts.expectMsg(QStringLiteral("ERROR 91 Object variable or With block variable not set in "
                                     "dockingpane1_action paneid=8 action 8"),
                      vbIgnore);
    bool cancel = false;
    dockingpane1_action(8, m->findPane(8), nullptr, cancel);
    d.dockManager = m;
    EXPECT_TRUE(prompts.allAnswered());
}

TEST_F(Panes, ResetReturnsToThisStartsLayoutThenAppliesTheBoxes) {
    start();
    settle();
    Dataform& d = dataform();
    QMainWindow* w = d.DockingPane1;
    struct Snap {
        Ids group;
        Qt::DockWidgetArea area;
        QRect geometry;
        int current;
    };
    auto snap = [&] {
        QMap<int, Snap> out;
        for (DockPane* p : manager().panes())
            out.insert(p->id(), Snap{group(p->id()), w->dockWidgetArea(p), p->geometry(), current(p->id())});
        return out;
    };
    const QMap<int, Snap> before = snap();

    // The operator's changes: a float, a tab change, a pane closed, a lookup opened.
    pane(6)->setFloating(true);
    pane(4)->select();
    pane(13)->select();
    pane(3)->close();
    pane(9)->setClosed(false);
    settle();
    menu_dashreset();
    settle();
    const QMap<int, Snap> after = snap();
    for (int id : before.keys()) {
        SCOPED_TRACE(id);
        EXPECT_EQ(after[id].group, before[id].group);
        EXPECT_EQ(after[id].area, before[id].area);
        EXPECT_EQ(after[id].current, before[id].current);
        if (!pane(id)->closed() && current(id) == id) {  // tabs not shown keep no place of their own
            EXPECT_NEAR(after[id].geometry.width(), before[id].geometry.width(), 2);
            EXPECT_NEAR(after[id].geometry.height(), before[id].geometry.height(), 2);
        }
    }
    EXPECT_FALSE(pane(6)->isFloating());
    EXPECT_FALSE(pane(3)->closed());
    EXPECT_TRUE(pane(9)->closed());

    // Unchecked boxes close their panes; grayed "Menu Pane" selects pane 1.
    DashSettings s;
    s.find = 0;
    s.showmenupane = 2;
    s.kezRadio = QStringLiteral("chartdefault");
    setBoxes(s);
    pane(13)->select();
    menu_dashreset();
    EXPECT_TRUE(pane(3)->closed());
    EXPECT_EQ(current(1), 1);
    EXPECT_EQ(current(5), 6) << "the radios are not consulted";
    EXPECT_TRUE(pane(7)->closed());
    s.showmenupane = 0;
    setBoxes(s);
    menu_dashreset();
    EXPECT_TRUE(pane(1)->closed());
}
