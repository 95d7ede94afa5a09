// The pane manager's action notice and the layout reset.
#include "dashboard/dashboard.h"
#include "dashboard/dashinternal.h"
#include "dashboard/dashpanes.h"

#include "commandbar/yarsettings.h"
#include "core/emulmain.h"
#include "core/errors.h"
#include "core/ui.h"
#include "lookups/lookups.h"
#include "platform/docking/dockmanager.h"
#include "shell/dataform.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QMainWindow>
#include <QTimer>

// Works down a list of cases picked by pane id and action. Setting cancel refuses the action that
// was notified; cases that leave it alone let the action go ahead. A failed step ends the handler,
// so later cases do not run on a half-done one.
void dockingpane1_action(int action, DockPane* pane, QObject*, bool& cancel) {
    if (!pane) return;
    const int id = pane->id();
    ErrorDetail detail;
    detail.boxTail = QStringLiteral(" in dockingpane1_action paneid=%1 action %2").arg(id).arg(action);
    detail.logTail = QStringLiteral(" in dockingpane1_action");
    Operation op(QStringLiteral("dockingpane1_action"), detail);
    EMULMAIN& e = emul();
    Dataform& d = dataform();
    DockManager* m = d.dockManager;
    // This id is a value held in emul(), not a constant like the other pane ids, so it is compared
    // once here for both find cases.
    const bool findPaneHit = id == e.dockfindid;
    // Fetched through this inside the steps, so that a missing manager raises error 91 there, and
    // only in the cases that need one.
    auto manager = [&]() -> DockManager* {
        if (!m) throw AppError(91);
        return m;
    };

    // 1. the terminal shown: the placeholder goes
    if (id == TerminalPaneId && action == DockManager::ActionShown)
        if (!op.step([&] {
                DockPane* p11 = manager()->findPane(PlaceholderPaneId);
                if (p11 && !p11->closed()) {
                    p11->setOption(8);
                    p11->close();
                    p11->hidePane();
                }
            }))
            return;
    // 2.
    if (action == DockManager::ActionReselected) return;
    // 3., 4. the find pane
    if (findPaneHit && action == DockManager::ActionShown)
        if (!op.step([&] {
                // Setting the interval does not start a stopped timer, hence the separate start. A
                // timer already running begins its 100 ms anew.
                setTimerInterval(d.findtimer, 100);
                d.findtimer->start();
            }))
            return;
    if (findPaneHit && action == DockManager::ActionHidden)
        if (!op.step([&] { d.findinput->clear(); })) return;
    // 5., 6. shortcuts and history close themselves
    if ((id == ShortcutsPaneId || id == HistoryPaneId) && action == DockManager::ActionClosing) {
        op.step([&] {
            // The notified closing is refused and the pane is closed by this call instead.
            cancel = true;
            pane->close();
        });
        return;
    }
    // 7. to 15. the lookups
    struct Lookup {
        int id;
        // Pointers to the size fields, so the sizes are read when a step uses them.
        const int* w;
        const int* h;
        void (*load)();
    };
    // One row for each lookup pane: its id, its stored size and the function that fills it.
    // Another lookup of the same kind needs only a row here.
    const Lookup lookups[] = {{ProdPaneId, &e.prodpanewidth, &e.prodpaneheight, &prodload},
                              {CustPaneId, &e.custpanewidth, &e.custpaneheight, &CustLoad},
                              {VendPaneId, &e.vendpanewidth, &e.vendpaneheight, &vendLoad}};
    for (const Lookup& l : lookups) {
        // At most one row matches. Its floating, closing and opening cases return, but other
        // actions on a lookup pane fall out of the loop and reach the docking and attaching rules
        // below.
        if (id != l.id) continue;
        if (action == DockManager::ActionFloating) {
            // The default floating is replaced: the stored size is set as the minimum first, then
            // the pane is floated at 100, 100 with that same size.
            op.steps({[&] { cancel = true; }, [&] { pane->setMinTrackSize({*l.w, *l.h}); },
                      [&] { manager()->floatPane(pane, 100, 100, *l.w, *l.h); }});
            return;
        }
        if (action == DockManager::ActionClosing) {
            // The pane is docked at the right before it is closed, so it is closed from a docked
            // place and not from a floating one.
            op.steps({[&] { pane->setMinTrackSize({*l.w, *l.h}); },
                      [&] { manager()->dockPane(pane, 1000, 600, DockManager::Right, nullptr); },
                      [&] { cancel = true; },
                      [&] { pane->close(); }});
            return;
        }
        if (action == DockManager::ActionOpening) {
            // Opening is not cancelled; the lookup is loaded while the pane opens.
            op.step([&] { l.load(); });
            return;
        }
    }
    // 16., 17.
    if (action == DockManager::ActionDocking)
        if (!op.step([&] { cancel = true; })) return;
    // Attaching is refused for every pane that gets this far, as docking is just above.
    if (action == DockManager::ActionAttaching) op.step([&] { cancel = true; });
}

// Restores the stored layout, then ties each pane to its box again, shows the start-up panes and
// settles the menu pane last. The order matters: the panes are looked up by id in the restored
// layout, and a failure at any stage leaves the later ones undone.
void menu_dashreset() {
    // Failures go to the common reporter under the operation's name.
    Operation op(QStringLiteral("menu_dashreset"));
    Dataform& d = dataform();
    DockManager* m = d.dockManager;
    DashPanes& v = dashPanes();
    const EMULMAIN& e = emul();
    yarsettings& ys = yarSettings();
    // Finds the pane by id instead of trusting the pointer held from before the restore, then
    // replaces that pointer and puts the box into the pane. Without a title argument the pane's
    // title is left alone.
    auto rehost = [&](QPointer<DockPane>& var, int id, QWidget* box, const QString& title = {}) {
        DockPane* p = m ? m->findPane(id) : nullptr;
        if (!p) throw AppError(91);
        var = p;
        p->attachBox(box);
        if (!title.isEmpty()) p->setTitle(title);
    };
    if (!op.step([&] {
            if (!m) throw AppError(91);
            // Has to succeed before any pane is touched; a failed restore ends the reset with the
            // pane pointers unchanged.
            if (!m->restoreState(dashLayoutFile(), dashLayoutKey()))
                throw AppError(53, QStringLiteral("File not found"));
        }))
        return;
    if (!op.steps({
            [&] { rehost(v.dockmenu, MenuPaneId, d.MenuFrame, QStringLiteral("Kez Menu")); },
            [&] { rehost(v.dockshortcuts, ShortcutsPaneId, d.dashcuts, QStringLiteral("Shortcuts")); },
            [&] { rehost(v.dockfind, e.dockfindid, d.dashfind); },
            [&] { rehost(v.docktask, e.docktaskid, d.dashtaskframe); },
            [&] { rehost(v.dockcharts, e.dockchartsid, d.chartframe); },
            [&] { rehost(v.dockkeys, KeysPaneId, d.dashkey); },
            [&] {
                // This pane and the three lookups are closed right after they get their boxes, so
                // a reset leaves them closed but ready to be opened.
                rehost(v.dockapp, AppPaneId, d.AppWind);
                v.dockapp->close();
            },
            [&] {
                rehost(v.dockprod, ProdPaneId, d.YarProdBox);
                v.dockprod->close();
            },
            [&] {
                rehost(v.dockcust, CustPaneId, d.yarcustbox);
                v.dockcust->close();
            },
            [&] {
                rehost(v.dockvend, VendPaneId, d.yarvendbox);
                v.dockvend->close();
            },
            [&] { rehost(v.dockterminal, TerminalPaneId, d.termwindbox); },
            [&] { rehost(v.dockhistory, HistoryPaneId, d.dashhist); },
        }))
        return;
    if (!dash::showStartupPanes(op)) return;
    op.step([&] {
        if (!v.dockmenu) throw AppError(91);
        // The setting alone decides the menu pane, whatever state the restored layout gave it: any
        // value but 0 selects it, 0 closes it.
        if (dash::boxValue(ys.showmenupane) != 0)
            v.dockmenu->select();
        else
            v.dockmenu->close();
    });
}
