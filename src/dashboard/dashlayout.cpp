// dashload: on the first call the docking panes are laid out and saved, and the
// dashboard lists get their columns and places; every call then loads the data.
#include "dashboard/dashboard.h"
#include "dashboard/dashinternal.h"
#include "dashboard/dashpanes.h"

#include "commandbar/yarsettings.h"
#include "core/configvalues.h"
#include "core/emulmain.h"
#include "core/errors.h"
#include "core/settings.h"
#include "core/ui.h"
#include "platform/commandbars/commandbars.h"
#include "platform/docking/dockmanager.h"
#include "platform/reportlist/reportlist.h"
#include "shell/dataform.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QHeaderView>
#include <QMainWindow>
#include <QRadioButton>
#include <QTabBar>

namespace {

// On a first load, one Operation is handed through three stages: the panes are created and saved,
// the lists get their columns, and the lists are then placed in their boxes. The work is cut into
// steps, and a step that returns false ends its stage, after which dashload also gives up. Pane
// pointers go into the shared DashPanes, and three layout-dependent ids go into the shared state
// from emul(). Order matters among the panes, since a later one names an earlier one as its
// neighbour or tab group. Any other load skips the three stages and goes straight to the data.
QString section() {
    const QString p = emul().profilename;
    return p.isEmpty() ? QStringLiteral("QORBIN") : p;
}

// The width a pane box's command bars need to show every control whole.
int barsWidth(const CommandBars* bars) {
    // The panes ask for this width through a QPointer, which reads null once the bars are
    // destroyed; the pane then has no least width from them.
    if (!bars) return 0;
    int width = 0;
    // Top and bottom bars lie one above the other, so the wider one counts; the left bar stands
    // beside them and is added. With top 300, bottom 250 and left 40 the result is 340.
    for (int side : {BarTop, BarBottom})
        if (const QWidget* area = bars->area(side)) width = qMax(width, area->sizeHint().width());
    const QWidget* left = bars->area(BarLeft);
    return width + (left ? left->sizeHint().width() : 0);
}

// Box and bounds of one pane.
void dress(DockPane* p, const QString& title, QWidget* box, int option, QSize lower, QSize upper) {
    p->setTitle(title);
    p->attachBox(box);
    p->setOption(option);
    p->setMinTrackSize(lower);
    // A default QSize() is invalid and means no upper bound, which the shortcuts and lookup panes
    // rely on.
    if (upper.isValid()) p->setMaxTrackSize(upper);
}

// The layout step, one guarded step a line.
void layoutSteps(Operation& op) {
    Dataform& d = dataform();
    EMULMAIN& e = emul();
    yarsettings& ys = yarSettings();
    DashPanes& v = dashPanes();
    DockManager* m = d.dockManager;
    using dash::boxValue;
    using dash::radioOn;
    // Closes on 0 alone, so a grayed box (2) leaves the pane open, while a missing box counts as 0
    // and closes it.
    auto closeOn0 = [](DockPane* p, const QCheckBox* box) {
        if (p && boxValue(box) == 0) p->close();
    };
    // The menu box picks the whole arrangement as well as the menu pane's own state. A grayed box
    // therefore gives the second arrangement with the menu pane left open.
    const bool layoutA = boxValue(ys.showmenupane) == 1;

    if (!op.step([&] {
            m->setProperty("look", 3);
            m->beginLayout();
        }))
        return;
    if (!op.step([&] {
            v.dockmenu = m->createPane(MenuPaneId, 1500, 600, DockManager::Left, nullptr);
            dress(v.dockmenu, QStringLiteral("Kez Menu"), d.MenuFrame, 1, {400, 600}, {400, 600});
            // Its search box and buttons show whole: the pane gives way no further than
            // its bar needs.
            v.dockmenu->setLeastWidth([bars = QPointer<CommandBars>(d.Menubar)] { return barsWidth(bars); });
            closeOn0(v.dockmenu, ys.showmenupane);
        }))
        return;
    // The values that differ between the two arrangements. The tables below fill them by position,
    // so a member added or moved here must be moved in both tables too.
    struct Group {
        int find, task, charts;
        int chartsDir, findDir, taskDir, shortDir, keysDir;
        bool besidePane1;
        QSize shortLower;
    };
    // In the first arrangement find is pane 3, tasks 4 and charts 5; in the second charts is 3,
    // find 4 and tasks 5. The five directions follow in the order charts, find, tasks, shortcuts,
    // keys.
    const Group g = layoutA ? Group{3, 4, 5, DockManager::Right, DockManager::Top, DockManager::Right,
                                    DockManager::Top, DockManager::Right, true, {400, 300}}
                            : Group{4, 5, 3, DockManager::Left, DockManager::Left, DockManager::Top,
                                    DockManager::Left, DockManager::Top, false, {350, 600}};
    // The ids are stored before the panes are made because the createPane calls below read them
    // back from the shared state, as other subsystems do.
    if (!op.step([&] {
            e.dockfindid = g.find;
            e.docktaskid = g.task;
            e.dockchartsid = g.charts;
        }))
        return;
    // The neighbour for charts, find, tasks and keys in the first arrangement; in the second it is
    // null and charts takes that part for tasks and keys.
    DockPane* pane1 = g.besidePane1 ? v.dockmenu.data() : nullptr;
    if (!op.step([&] {
            // Charts has to come before tasks, shortcuts and keys: each of them uses this pointer
            // as a neighbour or as the group to join.
            v.dockcharts = m->createPane(e.dockchartsid, 2000, 600, g.chartsDir, pane1);
            dress(v.dockcharts, QStringLiteral("Charts"), d.chartframe, 1, {1200, 300}, {1200, 300});
            closeOn0(v.dockcharts, ys.chartpane);
        }))
        return;
    if (!op.step([&] {
            v.dockfind = m->createPane(e.dockfindid, 1400, 600, g.findDir, pane1);
            dress(v.dockfind, QStringLiteral("Find"), d.dashfind, 1, {400, 300}, {400, 300});
            // The same for the find box and its "Search" button.
            v.dockfind->setLeastWidth([bars = QPointer<CommandBars>(d.Findbar)] { return barsWidth(bars); });
            closeOn0(v.dockfind, ys.findpane);
            // Find becomes a tab of the menu's group in the first arrangement only; in the second
            // it stays a pane of its own.
            if (layoutA) m->attach(v.dockfind, v.dockmenu);
        }))
        return;
    if (!op.step([&] {
            v.docktask = m->createPane(e.docktaskid, 2500, 600, g.taskDir, layoutA ? pane1 : v.dockcharts.data());
            dress(v.docktask, QStringLiteral("Tasks"), d.dashtaskframe, 1, {1200, 250}, {1200, 250});
            closeOn0(v.docktask, ys.taskpane);
            // Tasks joins the charts group in both arrangements, as keys does below. The default
            // tab step after them chooses among these three.
            m->attach(v.docktask, v.dockcharts);
        }))
        return;
    if (!op.step([&] {
            v.dockshortcuts = m->createPane(ShortcutsPaneId, 1400, 300, g.shortDir, layoutA ? v.dockcharts.data() : nullptr);
            dress(v.dockshortcuts, QStringLiteral("Shortcuts"), d.dashcuts, 1, g.shortLower, QSize());
            closeOn0(v.dockshortcuts, ys.shortpane);
        }))
        return;
    if (!op.step([&] {
            v.dockkeys = m->createPane(KeysPaneId, 2000, 600, g.keysDir, layoutA ? pane1 : v.dockcharts.data());
            dress(v.dockkeys, QStringLiteral("Key Indicators"), d.dashkey, 1, {1200, 300}, {1200, 300});
            closeOn0(v.dockkeys, ys.keypane);
            m->attach(v.dockkeys, v.dockcharts);
        }))
        return;
    // 5. default tab of the charts group
    if (!op.step([&] {
            // The first button that is on wins, in the order keys, charts, tasks. With none on, no
            // tab is selected here. All three panes must already exist.
            if (radioOn(ys.keydefault)) v.dockkeys->select();
            else if (radioOn(ys.chartdefault)) v.dockcharts->select();
            else if (radioOn(ys.taskdefault)) v.docktask->select();
        }))
        return;
    // 6. application
    if (!op.step([&] {
            v.dockapp = m->createPane(AppPaneId, 2500, 600, DockManager::Left, nullptr);
            dress(v.dockapp, QStringLiteral("Application"), d.AppWind, 1, {1200, 600}, {1200, 600});
            v.dockapp->setWorkingPane(true);
            // Created closed whatever the startup boxes say; the lookup, terminal, browser and
            // session panes are treated the same way.
            v.dockapp->close();
        }))
        return;
    // 7. lookups: their lower bounds are the lookup sizes as they stand now
    struct Lookup {
        int id;
        // Points at the member of DashPanes itself, so the loop below fills the shared variable
        // and not a copy.
        QPointer<DockPane>* var;
        const char* title;
        QWidget* box;
        int w, h;
    };
    const Lookup lookups[] = {{ProdPaneId, &v.dockprod, "Products", d.YarProdBox, e.prodpanewidth, e.prodpaneheight},
                              {CustPaneId, &v.dockcust, "Customers", d.yarcustbox, e.custpanewidth, e.custpaneheight},
                              {VendPaneId, &v.dockvend, "Vendors", d.yarvendbox, e.vendpanewidth, e.vendpaneheight}};
    // Each lookup is its own step. If the customers pane fails, the products pane exists already,
    // but vendors and everything after it are left undone.
    for (const Lookup& l : lookups)
        if (!op.step([&] {
                *l.var = m->createPane(l.id, 1100, 600, DockManager::Right, nullptr);
                dress(*l.var, QLatin1String(l.title), l.box, 1, {l.w, l.h}, QSize());
                (*l.var)->close();
            }))
            return;
    // 8. placeholder
    if (!op.step([&] {
            // This pane has no variable in DashPanes; the step near the end finds it again by its
            // id.
            DockPane* p = m->createPane(PlaceholderPaneId, 2000, 1000, DockManager::Right, nullptr);
            p->setTitle(QString());
            p->close();
        }))
        return;
    // 9. terminal
    if (!op.step([&] {
            v.dockterminal = m->createPane(TerminalPaneId, 2300, 600, DockManager::Left, nullptr);
            dress(v.dockterminal, QStringLiteral("Terminal"), d.termwindbox, 1, {1100, 200}, {20000, 600});
            v.dockterminal->setWorkingPane(true);
            // Every column at the terminal's smallest font.
            v.dockterminal->setLeastWidth([t = QPointer<QWidget>(d.termwind)] { return t ? t->minimumSizeHint().width() : 0; });
            v.dockterminal->close();
        }))
        return;
    // 10. history
    if (!op.step([&] {
            v.dockhistory = m->createPane(HistoryPaneId, 1400, 600, DockManager::Left, nullptr);
            // History joins the menu group in the first arrangement only, like find, and so needs
            // the menu pane to exist.
            if (layoutA) m->attach(v.dockhistory, v.dockmenu);
            dress(v.dockhistory, QStringLiteral("History"), d.dashhist, 1, {460, 600}, {460, 600});
            closeOn0(v.dockhistory, ys.historypane);
        }))
        return;
    // 11. browser
    if (!op.step([&] {
            v.dockbrowser = m->createPane(BrowserPaneId, 1400, 600, DockManager::Left, nullptr);
            dress(v.dockbrowser, QStringLiteral("Browser"), d.dashweb, 1, {550, 600}, {550, 600});
            // The address comes from the configuration at layout time and is handed over while the
            // pane is still being set up, before it is closed.
            dash::browserStartPage(d.browser, ReadConfigValue(QStringLiteral("WebStartPage")).toString());
            v.dockbrowser->close();
        }))
        return;
    // 12. session manager
    if (!op.step([&] {
            v.docksessions = m->createPane(SessionsPaneId, 1800, 600, DockManager::Left, nullptr);
            dress(v.docksessions, QStringLiteral("Kez Session Manager"), d.dashsession, 1, {800, 600}, {800, 600});
            v.docksessions->close();
        }))
        return;
    // 13. default tab of the menu group
    if (!op.step([&] {
            // Same rule as for the charts group: the first button that is on wins, and none leaves
            // the tabs as they are. It runs after history, the last pane to join this group.
            if (radioOn(ys.menudefault)) v.dockmenu->select();
            else if (radioOn(ys.finddefault)) v.dockfind->select();
            else if (radioOn(ys.histdefault)) v.dockhistory->select();
        }))
        return;
    // 14. the command bars already share the window; the panes are placed now
    if (!op.step([&] { m->realize(); })) return;
    // 15. look: bold pane titles, tab strips in the system font on button face
    if (!op.step([&] {
            QFont tabs(QStringLiteral("system"));
            m->setTabLook(tabs, d.palette().color(QPalette::Button));
            d.DockingPane1->setStyleSheet(QStringLiteral("QDockWidget { font-weight: bold; }"));
        }))
        return;
    // 16. the placeholder stays closed and out of the pane list
    if (!op.step([&] {
            DockPane* p = m->findPane(PlaceholderPaneId);
            // findPane can return null, so the missing pane is turned into an error before the
            // pointer is used.
            if (!p) throw AppError(91);
            p->setOption(8);
            p->close();
            p->hidePane();
        }))
        return;
    // 17.
    op.step([&] {
        // Saving comes last so that the stored state includes the closed panes, the chosen tabs
        // and the hidden placeholder. A false result is raised as an error, and dashload learns of
        // a failure through op.ended(), since nothing is returned here.
        if (!m->saveState(dashLayoutFile(), dashLayoutKey()))
            throw AppError(75, QStringLiteral("Path/File access error"));
    });
}

// Columns of one list: item index, caption, initial width, shown width, alignment, visible.
struct Col {
    int index;
    int initial;
    int width;  // -1: not set
    int alignment;
    bool visible;
};

// The column is added first because the setters address it by its index. Captions are made from
// the index, such as "Column 3". In the shortcut list, column 1 is added with 4000 and then set to
// 280.
void addColumns(ReportList* list, std::initializer_list<Col> cols) {
    for (const Col& c : cols) {
        list->addColumn(c.index, QStringLiteral("Column %1").arg(c.index), c.initial);
        // Zero is a real width and is applied, as for column 7 of the task list; a negative value
        // keeps what addColumn gave.
        if (c.width >= 0) list->setColumnWidth(c.index, c.width);
        list->setColumnAlignment(c.index, c.alignment);
        list->setColumnVisible(c.index, c.visible);
    }
}

constexpr int I = ReportList::IconAlignment;

void listSteps(Operation& op) {
    Dataform& d = dataform();
    // 1. the five lists
    if (!op.step([&] {
            addColumns(d.dashcutlist, {{0, 4000, 280, 0, false}, {1, 4000, 280, 0, true}, {2, 400, 26, I, true},
                                       {3, 400, 26, I, true}, {4, 400, 26, I, true}});
        }))
        return;
    if (!op.step([&] {
            addColumns(d.dashfindlist, {{0, 4000, 280, 0, false}, {1, 4000, 360, 0, true}, {2, 400, 34, I, true}});
        }))
        return;
    if (!op.step([&] {
            addColumns(d.dashhistlist, {{0, 4000, 280, 0, false}, {1, 4000, 310, 0, true}, {2, 1000, 150, I, true}});
        }))
        return;
    if (!op.step([&] {
            addColumns(d.dashtasklist, {{0, 4000, 80, 0, true}, {1, 4000, 70, 0, true}, {2, 400, 200, I, true},
                                        {3, 400, 50, I, true}, {4, 400, 26, I, true}, {5, 400, 26, I, true},
                                        {6, 400, 60, I, true}, {7, 400, 0, I, true}});
        }))
        return;
    if (!op.step([&] {
            addColumns(d.dashkeylist, {{0, 4000, 280, 0, true}, {1, 4000, 70, 0, true}, {2, 400, 70, I, true},
                                       {3, 400, 70, I, true}, {4, 400, 60, I, true}, {5, 400, 60, I, true},
                                       {6, 400, 60, I, true}});
        }))
        return;
    // 2. the session list: captions that stay, bigger fonts
    ReportList* s = d.DashSessionList;
    // Sets absolute sizes, 10 points for the header and 12 for the rows, so running it after both
    // of the first two columns gives the same result as once. dashSetup later changes family and
    // weight but keeps these 12 points.
    auto sessionFonts = [s] {
        QFont h = s->header()->font();
        h.setPointSize(10);
        h.setBold(true);
        s->header()->setFont(h);
        QFont t = s->font();
        t.setPointSize(12);
        t.setBold(true);
        s->setFont(t);
    };
    if (!op.step([&] { s->setProperty("drawingOption", false); })) return;
    if (!op.step([&] {
            s->addColumn(0,
                         QStringLiteral("Reconnect to an Existing Session by Clicking on the Session Name\r\n"
                                        "or Create a  New Session"),
                         6000);
            s->setColumnWidth(0, 450);
            s->setHeaderAlignment(0, 21);
            s->setColumnVisible(0, true);
            sessionFonts();
        }))
        return;
    if (!op.step([&] {
            s->addColumn(1, QStringLiteral("Application\r\nLast Update"), 3000);
            s->setColumnWidth(1, 300);
            s->setHeaderAlignment(1, 20);
            s->setColumnVisible(1, true);
            sessionFonts();
        }))
        return;
    if (!op.step([&] {
            // Visibility and header alignment are not set for this column, so they stay as
            // addColumn leaves them.
            s->addColumn(2, QString(), 400);
            s->setColumnWidth(2, 26);
            s->setColumnAlignment(2, I);
        }))
        return;
}

// Sizes are worked out in twips, 1440 to the inch, and turned into pixels as each widget is
// placed. At 96 dots to the inch, 650 twips are about 43 pixels.
void placeSteps(Operation& op) {
    Dataform& d = dataform();
    auto px = [](double twips) { return twipsToPixels(twips); };
    auto fill = [&](QWidget* w, QWidget* box, double top = 0) {
        w->setGeometry(0, px(top), px(widthTwips(box)), px(heightTwips(box)));
    };
    // 3. places in the boxes
    if (!op.step([&] {
            // The list starts 650 twips down and takes the rest of the frame: a frame of 3000
            // leaves 2350. A frame of 650 or less keeps the list's present height, which avoids a
            // zero or negative one.
            const double h = heightTwips(d.MenuFrame);
            d.dashmenu->setGeometry(0, px(650), px(widthTwips(d.MenuFrame)), h > 650 ? px(h - 650) : d.dashmenu->height());
        }))
        return;
    // The boxes are resized before their lists are placed, because fill reads the size of the box
    // at the moment it is called. Moved below the fills, these lines would leave the lists at the
    // old sizes.
    if (!op.step([&] { d.dashcuts->resize(px(700), px(600)); })) return;
    if (!op.step([&] { d.dashsession->resize(px(1200), px(600)); })) return;
    if (!op.step([&] { d.dashhist->resize(px(1000), px(600)); })) return;
    if (!op.step([&] { fill(d.dashcutlist, d.dashcuts); })) return;
    if (!op.step([&] { fill(d.DashSessionList, d.dashsession); })) return;
    if (!op.step([&] { fill(d.dashhistlist, d.dashhist); })) return;
    if (!op.step([&] { fill(d.browser, d.dashweb); })) return;
    if (!op.step([&] { fill(d.dashfindlist, d.dashfind, 400); })) return;
    if (!op.step([&] {
            // The same guard as for the menu list with 400 in place of 650: a box of 1000 gives
            // 600, and one of 400 keeps the list's height.
            const double h = heightTwips(d.dashkey);
            d.dashkeylist->setGeometry(0, 0, px(widthTwips(d.dashkey)), h > 400 ? px(h - 400) : d.dashkeylist->height());
        }))
        return;
    if (!op.step([&] { d.dashmenu->setProperty("numberSetting", 2); })) return;
    // 4. the menu list
    if (!op.step([&] {
            d.dashmenu->setProperty("mode", 4);
            ReportList* m = d.dashmenu;
            // Column 0 is added by hand with width 0 and hidden; the helper then adds columns 1 to
            // 4, so the indexes stay in sequence.
            m->addColumn(0, QStringLiteral("Column 0"), 0);
            m->setColumnVisible(0, false);
            addColumns(m, {{1, 500, 26, I, true}, {2, 4000, 300, 0, true}, {3, 400, 26, I, true}, {4, 400, 26, I, true}});
        }))
        return;
}

}  // namespace

// The fallback for an empty profile name must match the one in section(), or the file and the key
// of the saved layout would belong to different names.
QString dashLayoutFile() {
    const QString p = emul().profilename;
    return layoutFilePath(p.isEmpty() ? QStringLiteral("QORBIN") : p);
}

QString dashLayoutKey() { return QStringLiteral("Brightwell\\Kez for Windows\\") + section(); }

namespace {
// Set while dashload runs: a second load meanwhile would empty lists the first is filling.
bool running = false;
}  // namespace

bool dashloadRunning() { return running; }

void dashload(int dashrefresh) {
    // loadStart gives the event loop a turn, so a user action or timer can call in again before
    // this load is done. Such a call is dropped, not queued.
    if (running) return;
    running = true;
    // The destructor clears the flag on every way out, including the early returns and an
    // exception. Without it one failed load would block all later ones.
    struct Done {
        ~Done() { running = false; }
    } done;
    dash::loadStart();
    // Zero is the value that builds the panes and columns. They are added without clearing what is
    // there, so callers that want fresh data alone must pass another value.
    if (dashrefresh == 0) {
        Operation op(QStringLiteral("dashload"));
        layoutSteps(op);
        // An ended operation also skips loadData, so no data is put into lists that lack their
        // columns or places.
        if (op.ended()) return;
        listSteps(op);
        if (op.ended()) return;
        placeSteps(op);
        if (op.ended()) return;
    }
    // The layout's Operation has gone out of scope by now, so the data load does not run inside
    // it.
    dash::loadData(dashrefresh);
}
