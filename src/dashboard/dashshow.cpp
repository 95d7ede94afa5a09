// Switching between the dashboard and the application pane, and the two focus timers.
#include "dashboard/dashboard.h"
#include "dashboard/dashinternal.h"
#include "dashboard/dashpanes.h"

#include "commandbar/yarsettings.h"
#include "core/emulmain.h"
#include "core/errors.h"
#include "core/ui.h"
#include "core/vb.h"
#include "platform/docking/dockmanager.h"
#include "shell/dataform.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTimer>

// Swaps the screen between the dashboard panes and the application pane, and moves the keyboard
// focus into an input box from a timer tick. Dashboardshow closes the application and terminal
// panes, opens or closes the startup panes by their checkboxes, then selects the default one;
// DashboardHide closes four dashboard panes and brings the application pane forward. Both store
// the panes they look up in the shared DashPanes, and Dashboardshow also relies on entries already
// held there. The work runs as steps of an Operation, and Dashboardshow stops at the first step
// that reports false.
int dash::boxValue(const QCheckBox* box) {
    if (!box) return 0;
    switch (box->checkState()) {
    case Qt::Checked: return 1;
    case Qt::PartiallyChecked: return 2;
    default: return 0;
    }
}

bool dash::radioOn(const QRadioButton* r) { return r && r->isChecked(); }

namespace {
// Throws instead of returning null, so a caller inside a step can use the pane at once.
DockPane* lookUp(int id) {
    DockPane* p = findPane(id);
    if (!p) throw AppError(91);
    return p;
}

// Uses a pane stored earlier, without a new lookup. A QPointer reads null when it was never set or
// its pane has been destroyed, and both cases throw.
DockPane* held(const QPointer<DockPane>& p) {
    if (!p) throw AppError(91);
    return p.data();
}

void startTimer100(QTimer* t) {
    setTimerInterval(t, 100);
    t->start();
}

// A focus timer's tick: focus only a box that is visible and enabled, after the
// pending events; the timer stops either way.
void focusTick(const QString& name, QLineEdit* (*boxOf)(Dataform&), QTimer* (*timerOf)(Dataform&)) {
    ErrorDetail detail;
    detail.boxTail = QStringLiteral(" in ") + name + u' ';
    Operation op(name, detail);
    Dataform& d = dataform();
    // Pending events run first because they may still show, hide or enable the box that the next
    // step tests.
    if (!op.step([] { DoEvents(); })) return;
    if (!op.step([&] {
            QLineEdit* b = boxOf(d);
            if (b->isVisible() && b->isEnabled()) b->setFocus();
        }))
        return;
    op.step([&] { timerOf(d)->stop(); });
}
}  // namespace

void DashboardHide() {
    if (!dataformLoaded()) return;  // no panes yet
    Operation op(QStringLiteral("DashboardHide"));
    Dataform& d = dataform();
    DashPanes& v = dashPanes();
    const EMULMAIN& e = emul();
    op.steps({
        [&] { d.dashinput->setEnabled(false); },
        [&] {
            v.dockmenu = lookUp(MenuPaneId);
            v.dockmenu->close();
        },
        [&] {
            v.docktask = lookUp(e.docktaskid);
            v.docktask->close();
        },
        [&] {
            v.dockcharts = lookUp(e.dockchartsid);
            v.dockcharts->close();
        },
        [&] {
            v.dockhistory = lookUp(HistoryPaneId);
            v.dockhistory->close();
        },
        [&] {
            // The application pane comes last, so it is the one left selected after the others
            // have closed.
            v.dockapp = lookUp(AppPaneId);
            v.dockapp->setClosed(false);
            v.dockapp->select();
        },
    });
}

// The panes must already be in DashPanes, since held throws on an empty entry. Only a value of 1
// opens a pane; a partially checked box gives 2 and closes it. Each opened pane is also selected,
// so the last checked one in the table's order is in front until Dashboardshow picks the default.
bool dash::showStartupPanes(Operation& op) {
    DashPanes& v = dashPanes();
    yarsettings& ys = yarSettings();
    const std::pair<QCheckBox*, QPointer<DockPane>*> pairs[] = {
        {ys.taskpane, &v.docktask}, {ys.chartpane, &v.dockcharts},   {ys.findpane, &v.dockfind},
        {ys.keypane, &v.dockkeys},  {ys.historypane, &v.dockhistory}, {ys.shortpane, &v.dockshortcuts}};
    for (const auto& pr : pairs) {
        QCheckBox* box = pr.first;
        QPointer<DockPane>* pane = pr.second;
        if (!op.step([&] {
                DockPane* p = held(*pane);
                if (boxValue(box) == 1) {
                    p->setClosed(false);
                    p->select();
                } else {
                    p->close();
                }
            }))
            return false;
    }
    return true;
}

void Dashboardshow() {
    if (!dataformLoaded()) return;  // no panes yet
    Operation op(QStringLiteral("Dashboardshow"));
    Dataform& d = dataform();
    DashPanes& v = dashPanes();
    yarsettings& ys = yarSettings();
    using dash::boxValue;
    using dash::radioOn;
    if (!op.step([&] {
            v.dockapp = lookUp(AppPaneId);
            v.dockapp->close();
        }))
        return;
    if (!op.step([&] {
            v.dockterminal = lookUp(TerminalPaneId);
            v.dockterminal->close();
        }))
        return;
    if (!dash::showStartupPanes(op)) return;
    // The first radio button that is on wins, and the default's pane is selected even if its
    // checkbox has just closed it.
    if (!op.step([&] {
            if (radioOn(ys.keydefault)) held(v.dockkeys)->select();
            else if (radioOn(ys.chartdefault)) held(v.dockcharts)->select();
            else if (radioOn(ys.taskdefault)) held(v.docktask)->select();
        }))
        return;
    // The menu pane as default also needs its input box enabled and the timer started, so that
    // Dashtimer can focus the box about 100 ms later.
    if (!op.step([&] {
            if (!radioOn(ys.menudefault)) return;
            held(v.dockmenu)->select();
            d.dashinput->setEnabled(true);
            startTimer100(d.DASHTIMER);
        }))
        return;
    if (!op.step([&] {
            if (radioOn(ys.finddefault)) held(v.dockfind)->select();
            else if (radioOn(ys.histdefault)) held(v.dockhistory)->select();
        }))
        return;
    // This runs last, so a checked showmenupane puts the menu pane in front of whichever default
    // was selected before. The pane is looked up afresh here, unlike in the default step above.
    op.step([&] {
        if (boxValue(ys.showmenupane) != 1) return;
        v.dockmenu = lookUp(MenuPaneId);
        v.dockmenu->setClosed(false);
        v.dockmenu->select();
        d.dashinput->setEnabled(true);
        startTimer100(d.DASHTIMER);
    });
}

void Dashtimer() {
    focusTick(
        QStringLiteral("Dashtimer"), [](Dataform& d) -> QLineEdit* { return d.dashinput; },
        [](Dataform& d) { return d.DASHTIMER; });
}

void findtimer() {
    focusTick(
        QStringLiteral("findtimer"), [](Dataform& d) -> QLineEdit* { return d.findinput; },
        [](Dataform& d) { return d.findtimer; });
}

