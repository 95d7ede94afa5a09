// dashSetup: the dashboard's look, read afresh from the settings form at every call.
#include "dashboard/dashboard.h"
#include "dashboard/dashinternal.h"

#include "commandbar/widgetcolors.h"
#include "commandbar/yarsettings.h"
#include "core/emulmain.h"
#include "core/errors.h"
#include "core/ui.h"
#include "platform/commandbars/commandbars.h"
#include "platform/reportlist/reportlist.h"
#include "shell/dataform.h"
#include "shell/kez.h"

#include <QGroupBox>
#include <QLabel>

#include <optional>

namespace {

// Colours and font are taken from the settings form and applied to the status bar, the dashboard
// lists, the lookup lists and the chart boxes. dashSetup does this in guarded steps and stops at
// the first that fails, so earlier parts keep the new look and later ones the old. Sizing is split
// in two: fitTwips is plain arithmetic, and fitList finds a list's box, measures it and applies
// the result. listClick stands apart and turns a mouse position into a row and item.
struct Look {
    QColor back;
    QColor alternate;
    QFont font;  // only its family and bold flag are used
};

Look currentLook() {
    yarsettings& ys = yarSettings();
    // Both colour controls must exist, though the font is read from the first alone.
    if (!ys.ActiveDashcolor || !ys.ActiveDashcoloralt) throw AppError(91);
    return {backColor(ys.ActiveDashcolor), backColor(ys.ActiveDashcoloralt), ys.ActiveDashcolor->font()};
}

// Returns its argument so that it can wrap a call. fitList quietly ignores null, so dashSetup
// wraps its lists in this to get an error instead.
ReportList* need(ReportList* l) {
    if (!l) throw AppError(91);
    return l;
}

// The drawing settings every list of the table gets; the font keeps its size.
void paint(ReportList* l, const Look& look, const QString& family, bool bold) {
    l->setProperty("drawingStyle", 3);
    // Works on a copy of the list's own font, so the point size survives, such as the 12 points of
    // the session list.
    QFont f = l->font();
    f.setBold(bold);
    f.setFamily(family);
    l->setFont(f);
    l->setRowColors(look.back, look.alternate);
    l->setProperty("lineStyle1", 4);
    l->setProperty("lineStyle2", 4);
}

// The dashboard lists: icons last, as the set-up does.
void paintDash(ReportList* l, const Look& look, std::optional<bool> header, const QString& family = QStringLiteral("Tahoma"),
               bool bold = true) {
    need(l);
    // An empty value leaves the header as it is, which differs from false, which hides it.
    if (header) l->setHeaderShown(*header);
    l->setProperty("drawingSwitch", false);
    l->setProperty("mode", 2);
    paint(l, look, family, bold);
    l->setIcons(dashboardIcons());
}

int px(double twips) { return twipsToPixels(twips); }

}  // namespace

QSizeF dash::fitTwips(Fit which, QSizeF box, QSizeF list) {
    const double w = box.width(), h = box.height();
    switch (which) {
    // A frame of 3000 by 5000 gives 2950 by 4350. One only 600 high keeps the list's own height,
    // the one rule that uses the list argument.
    case Fit::Menu: return {w > 50 ? w - 50 : w, h > 650 ? h - 650 : list.height()};
    case Fit::Find: return {w > 150 ? w - 150 : w, h >= 200 ? h - 200 : h};
    case Fit::Tasks: return {w, h > 150 ? h - 150 : h};
    case Fit::Keys: return {w, h > 400 ? h - 400 : h};
    // Shortcuts, history and sessions take the full size of their box.
    default: return box;
    }
}

dash::ListClick dash::listClick(const ReportList* list, QPoint pos, bool atMenu) {
    const ReportList::Hit hit = list->hitTest(pos);
    // The empty result holds -1 for both values and tests as false, so callers can check it
    // directly. A row at or past rowCount() is refused too, which keeps the row usable as an
    // index.
    if (hit.row < 0 || hit.itemIndex < 0 || hit.row >= list->rowCount()) return {};
    if (atMenu && !emul().MENUSON) return {};
    return {hit.row, hit.itemIndex};
}

void dash::fitList(ReportList* l) {
    // The form is checked before dataform() is called, so a call before it is loaded does nothing.
    if (!l || !dataformLoaded()) return;
    Dataform& d = dataform();
    // Built at each call from the form's present pointers. A new list needs a row here and, unless
    // it fills its box, a case in fitTwips; a list not in the table is left untouched.
    const std::pair<ReportList*, std::pair<Fit, QWidget*>> lists[] = {
        {d.dashmenu, {Fit::Menu, d.MenuFrame}},         {d.dashcutlist, {Fit::Shortcuts, d.dashcuts}},
        {d.dashfindlist, {Fit::Find, d.dashfind}},      {d.dashtasklist, {Fit::Tasks, d.dashtaskframe}},
        {d.dashhistlist, {Fit::History, d.dashhist}},   {d.dashkeylist, {Fit::Keys, d.dashkey}},
        {d.DashSessionList, {Fit::Sessions, d.dashsession}}};
    for (const auto& entry : lists) {
        if (entry.first != l) continue;
        QWidget* box = entry.second.second;
        const QSizeF t = fitTwips(entry.second.first, QSizeF(widthTwips(box), heightTwips(box)),
                                  QSizeF(widthTwips(l), heightTwips(l)));
        // The task list alone is moved, to 300 twips from the top; the others keep their position
        // and change size only.
        if (entry.second.first == Fit::Tasks) l->move(0, px(300));
        l->resize(px(t.width()), px(t.height()));
        return;
    }
}

void dashSetup() {
    Operation op(QStringLiteral("dashSetup"));
    Dataform& d = dataform();
    // Called inside the steps, so that a missing colour control raises its error within a guarded
    // step.
    auto look = [] { return currentLook(); };
    // 1. the status bar
    if (!op.step([&] {
            const Look l = look();
            for (int i = 0; i <= 6; ++i) kez().pane(i)->setBackgroundColor(l.back);
        }))
        return;
    // 2. to 10. the seven dashboard lists
    if (!op.step([&] { paintDash(d.dashmenu, look(), false); })) return;
    if (!op.step([&] {
            dash::fitList(need(d.dashcutlist));
            paintDash(d.dashcutlist, look(), false);
        }))
        return;
    if (!op.step([&] {
            // The menu list was painted in an earlier step and gets its size here.
            dash::fitList(need(d.dashmenu));
            if (d.Menubar && d.Menubar->activeMenuBar()) d.Menubar->activeMenuBar()->setProperty("barWidth", widthTwips(d.MenuFrame));
        }))
        return;
    if (!op.step([&] { dash::fitList(need(d.dashfindlist)); })) return;
    if (!op.step([&] {
            dash::fitList(need(d.dashtasklist));
            paintDash(d.dashtasklist, look(), true);
        }))
        return;
    if (!op.step([&] { paintDash(d.dashfindlist, look(), false); })) return;
    if (!op.step([&] {
            dash::fitList(need(d.dashhistlist));
            paintDash(d.dashhistlist, look(), false);
        }))
        return;
    if (!op.step([&] {
            dash::fitList(need(d.dashkeylist));
            // Read once so that colours, family and weight agree. This list follows the chosen
            // font, while the other dashboard lists use bold Tahoma.
            const Look l = look();
            paintDash(d.dashkeylist, l, true, l.font.family(), l.font.bold());
        }))
        return;
    if (!op.step([&] {
            dash::fitList(need(d.DashSessionList));
            paintDash(d.DashSessionList, look(), std::nullopt);
        }))
        return;
    // 11. the lookup lists: no icons, header row as it is
    for (ReportList* l : {d.prodgrid, d.Sales4Grid, d.custgrid, d.vendgrid}) {
        // These grids go through paint directly, so they are not resized and their icons stay
        // untouched.
        if (!op.step([&] {
                const Look lk = look();
                paint(need(l), lk, lk.font.family(), lk.font.bold());
                if (l == d.prodgrid) l->setProperty("mode", 4);
            }))
            return;
    }
    // 12. the chart boxes
    for (int i = 1; i <= 2; ++i)
        if (!op.step([&] {
                // The chart boxes are used from index 1, so the loop runs over 1 and 2.
                QGroupBox* g = d.DashChart[i];
                if (!g) throw AppError(91);
                setBackColor(g, look().back);
            }))
            return;
}
