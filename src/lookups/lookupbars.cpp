// The lookup bars' handlers. The three bars are one family: a table gives where each
// bar has its commands and what its lookup loads; the product bar adds the customer
// box and the price toggle.
#include "lookups/lookupbars.h"

#include "core/apperror.h"
#include "core/emulmain.h"
#include "core/errors.h"
#include "core/prompter.h"
#include "core/text8bit.h"
#include "core/ui.h"
#include "dashboard/dashpanes.h"
#include "link/linkui.h"
#include "lookups/custlookup.h"
#include "lookups/layoutsave.h"
#include "lookups/lookups.h"
#include "lookups/prodlookup.h"
#include "platform/commandbars/commandbars.h"
#include "platform/docking/dockmanager.h"
#include "platform/reportlist/reportlist.h"
#include "shell/dataform.h"
#include "shell/kez.h"

#include <QEvent>
#include <QLayout>
#include <QMainWindow>
#include <QTabWidget>

namespace {

// The values index the table in barOf, so their order and the order of its rows must stay the
// same.
enum class Lookup { Products, Customers, Vendors };

// Where a bar has its commands, and its lookup's pane and size values.
struct BarSpec {
    Lookup lookup;
    // A pointer to member, not the bar itself: the table is built once, and barControl reads the
    // form's current bar at each use.
    CommandBars* Dataform::*bars;
    int reload, priceToggle, extraSqlToggle, save, firstPreset;  // positions (0: none)
    const char* kind;
    int paneId;
    QPointer<DockPane> DashPanes::*pane;
    // preset writes the chosen size through these two, and SaveLookupLayout sends the same
    // EMULMAIN fields to a level 14 host.
    int EMULMAIN::*width;
    int EMULMAIN::*height;
    const char* executeName;
    const char* keyName;
    const char* notifyName;
};

constexpr int Clear = 1;
// Holds for the product bar alone. On the other two bars position 17 is the extraSqlToggle, so
// code that uses this constant must first know that it has the product bar.
constexpr int CustomerBox = 17;

const BarSpec& barOf(Lookup l) {
    static const BarSpec specs[3] = {
        {Lookup::Products, &Dataform::YarProdBar, 18, 19, 20, 21, 22, "P", ProdPaneId, &DashPanes::dockprod,
         &EMULMAIN::prodpanewidth, &EMULMAIN::prodpaneheight, "YarProdBar_Execute", "YarProdBar_KeyDown",
         "yarprodbar_controlnotify"},
        {Lookup::Customers, &Dataform::YarCustBar, 16, 0, 17, 18, 19, "C", CustPaneId, &DashPanes::dockcust,
         &EMULMAIN::custpanewidth, &EMULMAIN::custpaneheight, "YarCustBar_Execute", "YarCustBar_KeyDown",
         "dataform_yarcustbar_controlnotify"},
        {Lookup::Vendors, &Dataform::yarvendbar, 16, 0, 17, 18, 19, "V", VendPaneId, &DashPanes::dockvend,
         &EMULMAIN::vendpanewidth, &EMULMAIN::vendpaneheight, "yarvendbar_Execute", "yarvendbar_KeyDown",
         "yarvendbar_controlnotify"},
    };
    return specs[int(l)];
}

// Callers use the returned control at once, so the positions in the table must match the bar as it
// is built. A missing bar or menu bar throws here.
CommandBarControl* barControl(const BarSpec& s, int position) {
    CommandBars* bars = dataform().*(s.bars);
    if (!bars || !bars->activeMenuBar()) throw AppError(errnum::ObjectNotSet, standardErrorText(errnum::ObjectNotSet));
    return bars->activeMenuBar()->control(position);
}

// The seven search boxes sit at the odd positions 3, 5, 7, 9, 11, 13 and 15; the even ones between
// them are not boxes to search by.
bool isSearchEdit(int position) { return position >= 3 && position <= 15 && position % 2 == 1; }

void ready(const QString& tail = QStringLiteral(" Ready")) {
    kez().setMessage(QStringLiteral("Operator:") + emul().operatorref + tail);
}

// ---- commands

void clearBoxes(const BarSpec& s) {
    // The boxes are emptied before any filter runs, because the filters compare the rows with the
    // boxes' text. The product bar's customer box at 17 lies outside the loop and keeps its text.
    for (int p = 3; p <= 15; p += 2) barControl(s, p)->setText(QString());
    switch (s.lookup) {
    case Lookup::Products:
        linkui::setDataformBusyPointer(true);
        // The product rows are filtered only once products have been loaded; the sales rows are
        // filtered either way.
        if (emul().prodloaded != 0) FilterProdRows();
        FilterSalesRows();
        linkui::setDataformBusyPointer(false);
        break;
    // Goes through the whole grid fill (sort, copy, row filter), not just FilterCustRows.
    case Lookup::Customers: filtercust_error(); break;
    case Lookup::Vendors: filtervend_error(); break;
    }
}

// Each lookup is loaded first and its grid filled and filtered after, since the fill works on what
// the load brought. fromToggle changes only the wording of the vendors' message.
void reload(const BarSpec& s, bool fromToggle) {
    kez().startBusy();
    // Lets pending events run, so the busy state can be painted before the loading starts. Other
    // handlers can run here too.
    DoEvents();
    switch (s.lookup) {
    case Lookup::Products:
        kez().setMessage(QStringLiteral("Loading Products..."));
        // The customer is stored before both loads, as the Enter key in keyDown stores it before
        // its own.
        emul().lookupcustomer = stringToWin1252(barControl(s, CustomerBox)->text());
        linkui::setDataformBusyPointer(true);
        loadprod();
        yarprod_filterprod();
        FilterProdRows();
        kez().setMessage(QStringLiteral("Loading Sales History..."));
        loadsales();
        yarprod_filtersales();
        FilterSalesRows();
        linkui::setDataformBusyPointer(false);
        break;
    case Lookup::Customers:
        kez().setMessage(QStringLiteral("Loading Customers.."));
        loadcust();
        filtercust_error();
        break;
    case Lookup::Vendors:
        kez().setMessage(fromToggle ? QStringLiteral("Loading Vendors..") : QStringLiteral("Loading Vendors ..."));
        loadvend();
        filtervend_error();
        break;
    }
    kez().endBusy();
    ready();
}

void flip(CommandBarControl* c) { c->setChecked(!c->checked()); }

void saveLayout(const BarSpec& s) {
    // Turned away before SaveLookupLayout opens a host session. Level 8 itself passes.
    if (emul().hostversion < 8) {
        MsgBox(QStringLiteral("Save Function not supported at your Kez Release level, Call YAR for more information."),
               vbOKOnly);
        return;
    }
    SaveLookupLayout(QLatin1String(s.kind));
}

// n runs from 1 to 3 and serves both as the checked button and as the index into the sizes. On the
// customer bar n = 2 checks position 20, unchecks 19 and 21, and takes presetwidth2 and
// presetheight2.
void preset(const BarSpec& s, int n) {
    EMULMAIN& e = emul();
    for (int k = 1; k <= 3; ++k) barControl(s, s.firstPreset + k - 1)->setChecked(k == n);
    const int widths[3] = {e.presetwidth1, e.presetwidth2, e.presetwidth3};
    const int heights[3] = {e.presetheight1, e.presetheight2, e.presetheight3};
    // References into emul(), so the assignments below keep the size for a later layout save. They
    // come before the pane is looked up and stand even if that throws.
    int& w = e.*(s.width);
    int& h = e.*(s.height);
    w = widths[n - 1];
    h = heights[n - 1];
    DockManager* m = dataform().dockManager;
    DockPane* found = m ? m->findPane(s.paneId) : nullptr;
    DockPane* pane = (dashPanes().*(s.pane)).data();
    // Also covers a missing dock manager: found is then null, so m can be used below without a
    // test of its own.
    if (!found || !pane) throw AppError(errnum::ObjectNotSet, standardErrorText(errnum::ObjectNotSet));
    // Only a docked pane is moved to 100, 100; one that already floats stays where the operator
    // put it.
    if (!found->isFloating()) m->floatPane(pane, 100, 100, w, h);
    // With minimum and maximum equal, w by h is the only size the limits allow while clampAll
    // runs. The maximum is raised again at the end so the pane can be enlarged, while the minimum
    // stays at the preset.
    pane->setMinTrackSize({w, h});
    pane->setMaxTrackSize({w, h});
    m->clampAll();
    m->window()->update();
    // Product presets 2 and 3 may grow to a height of 5000; product preset 1 and the other lookups
    // may reach 8000.
    const bool lowCeiling = s.lookup == Lookup::Products && n != 1;
    pane->setMaxTrackSize({5000, lowCeiling ? 5000 : 8000});
}

// Picks the command by the control's position, using the bar's row in the table. On the product
// bar the presets are 22 to 24, so position 23 becomes preset 2. The test of priceToggle for 0
// keeps a bar without that command from matching position 0.
void execute(const BarSpec& s, CommandBarControl* control) {
    if (!control) return;
    Operation op(QLatin1String(s.executeName));
    const int p = control->index();
    op.step([&] {
        if (p == Clear) clearBoxes(s);
        else if (p == s.reload) reload(s, false);
        else if (s.priceToggle && p == s.priceToggle) {
            // The price toggle needs no new load: the rows already there are filtered again.
            flip(barControl(s, p));
            FilterProdRows();
        } else if (p == s.extraSqlToggle) {
            // Flipped before the reload, so the load runs with the new state in place.
            flip(barControl(s, p));
            reload(s, true);
        } else if (p == s.save) saveLayout(s);
        else if (p >= s.firstPreset && p < s.firstPreset + 3) preset(s, p - s.firstPreset + 1);
    });
}

// ---- keys

void keyDown(const BarSpec& s, CommandBar* bar, int keyCode) {
    if (!bar) return;
    Operation op(QLatin1String(s.keyName));
    op.step([&] {
        const int focus = bar->focusedPosition();
        int next = 0;
        // Tab goes from box to box, 3 to 5 and so on up to 15. From 15 only the product bar goes
        // on, to the customer box; elsewhere next stays 0 and the key is left alone.
        if (focus >= 3 && focus <= 13 && focus % 2 == 1) next = focus + 2;
        else if (focus == 15 && s.lookup == Lookup::Products) next = CustomerBox;
        if (keyCode == 9 && next != 0) {
            bar->control(next)->setFocus();
            DoEvents();
        } else if (keyCode == 13 && s.lookup == Lookup::Products && focus == CustomerBox) {
            linkui::setDataformBusyPointer(true);
            // Enter in the customer box loads the sales history for the new customer but not the
            // products, which are only filtered again.
            emul().lookupcustomer = stringToWin1252(bar->control(CustomerBox)->text());
            loadsales();
            FilterProdRows();
            yarprod_filtersales();
            linkui::setDataformBusyPointer(false);
            ready(QStringLiteral(" Ready."));
            DoEvents();
        }
    });
}

// ---- search-box changes

void notify(const BarSpec& s, CommandBarControl* control, int code) {
    if (code != CommandBars::EditChange || !control) return;
    const int p = control->index();
    Operation op(QLatin1String(s.notifyName));
    switch (s.lookup) {
    case Lookup::Products:
        // On the product bar a change in the customer box filters too, and both grids follow each
        // edit.
        if (isSearchEdit(p) || p == CustomerBox) op.steps({[] { FilterProdRows(); }, [] { FilterSalesRows(); }});
        break;
    case Lookup::Customers:
        if (isSearchEdit(p)) op.step([] { FilterCustRows(); });
        break;
    case Lookup::Vendors:
        if (isSearchEdit(p)) op.step([] { FilterVendRows(); });
        break;
    }
}

// ---- resizing: sizes in twips, as the boxes' designs give them

// A widget that a layout places (a page of the product tabs) keeps the size as its
// ceiling; the layout gives it no more than that.
bool laidOut(QWidget* w) {
    // QLayout::indexOf finds only widgets the layout holds directly and gives -1 for the rest, so
    // a widget in a nested layout does not count.
    const QWidget* p = w->parentWidget();
    return p && p->layout() && p->layout()->indexOf(w) >= 0;
}

void setWidthTwips(QWidget* w, double twips) {
    if (!w) return;
    const int px = twipsToPixels(twips);
    // A resize alone would be undone at the layout's next pass; the maximum makes it last.
    if (laidOut(w)) w->setMaximumWidth(px);
    w->resize(px, w->height());
}

void setHeightTwips(QWidget* w, double twips) {
    if (!w) return;
    const int px = twipsToPixels(twips);
    if (laidOut(w)) w->setMaximumHeight(px);
    w->resize(w->width(), px);
}

// Leaves 50 twips of the box's width and 700 of its height free: a box of 3000 by 5000 gives a
// grid of 2950 by 4300. A side too small for its margin leaves the grid's size on that side
// unchanged, which avoids zero or negative sizes.
void fitGrid(QWidget* box, QWidget* grid) {
    if (!box) return;
    const float w = float(pixelsToTwips(box->width()));
    const float h = float(pixelsToTwips(box->height()));
    if (w > 50) setWidthTwips(grid, w - 50);
    if (h > 700) setHeightTwips(grid, h - 700);
}

// Calls a plain function whenever the watched box is resized. The box is also the parent, so the
// filter is deleted along with it.
class BoxResize : public QObject {
public:
    BoxResize(QObject* parent, void (*handler)()) : QObject(parent), run(handler) {}

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Resize && o == parent()) run();
        // False lets the event go on to the box, which still does its own resize handling.
        return false;
    }

private:
    void (*run)();
};

}  // namespace

void YarProdBar_Execute(CommandBarControl* control) { execute(barOf(Lookup::Products), control); }
void YarCustBar_Execute(CommandBarControl* control) { execute(barOf(Lookup::Customers), control); }
void yarvendbar_Execute(CommandBarControl* control) { execute(barOf(Lookup::Vendors), control); }

// keyDown takes the key code by value, so the caller's keyCode comes back unchanged.
void YarProdBar_KeyDown(CommandBar* bar, int& keyCode, int) { keyDown(barOf(Lookup::Products), bar, keyCode); }
void YarCustBar_KeyDown(CommandBar* bar, int& keyCode, int) { keyDown(barOf(Lookup::Customers), bar, keyCode); }
void yarvendbar_KeyDown(CommandBar* bar, int& keyCode, int) { keyDown(barOf(Lookup::Vendors), bar, keyCode); }

void yarprodbar_controlnotify(CommandBarControl* control, int code) { notify(barOf(Lookup::Products), control, code); }
void dataform_yarcustbar_controlnotify(CommandBarControl* control, int code) {
    notify(barOf(Lookup::Customers), control, code);
}
void yarvendbar_controlnotify(CommandBarControl* control, int code) { notify(barOf(Lookup::Vendors), control, code); }

// Sizes the tab first and then both grids from the box, not from the tab. A box of 6000 by 9000
// twips gives a tab of 6000 by 8800 and grids of 5950 by 8100.
void YarProdBox_Resize() {
    Dataform& d = dataform();
    if (!d.YarProdBox) return;
    const float w = float(pixelsToTwips(d.YarProdBox->width()));
    const float h = float(pixelsToTwips(d.YarProdBox->height()));
    if (h > 200) setHeightTwips(d.ProdTab, h - 200);
    setWidthTwips(d.ProdTab, w);
    if (h > 900) {
        setHeightTwips(d.prodgrid, h - 900);
        setHeightTwips(d.Sales4Grid, h - 900);
    }
    if (w > 50) {
        setWidthTwips(d.prodgrid, w - 50);
        setWidthTwips(d.Sales4Grid, w - 50);
    }
}

void yarcustbox_Resize() { fitGrid(dataform().yarcustbox, dataform().custgrid); }
void yarvendbox_Resize() { fitGrid(dataform().yarvendbox, dataform().vendgrid); }

// The bars and boxes must exist when this is called, since the table copies their pointers and
// null ones are skipped. It is meant to run once for a form: a second call would connect every
// handler again and add a second resize filter to each box.
void connectLookupBars(Dataform& d) {
    struct Wiring {
        CommandBars* bars;
        void (*exec)(CommandBarControl*);
        void (*key)(CommandBar*, int&, int);
        void (*note)(CommandBarControl*, int);
        QWidget* box;
        void (*resize)();
    };
    const Wiring wiring[] = {
        {d.YarProdBar, YarProdBar_Execute, YarProdBar_KeyDown, yarprodbar_controlnotify, d.YarProdBox,
         YarProdBox_Resize},
        {d.YarCustBar, YarCustBar_Execute, YarCustBar_KeyDown, dataform_yarcustbar_controlnotify, d.yarcustbox,
         yarcustbox_Resize},
        {d.yarvendbar, yarvendbar_Execute, yarvendbar_KeyDown, yarvendbar_controlnotify, d.yarvendbox,
         yarvendbox_Resize},
    };
    for (const Wiring& w : wiring) {
        if (w.bars) {
            // The bar is also the context object, so the connection ends when the bar is
            // destroyed.
            QObject::connect(w.bars, &CommandBars::execute, w.bars, w.exec);
            QObject::connect(w.bars, &CommandBars::keyDown, w.bars, w.key);
            QObject::connect(w.bars, &CommandBars::controlNotify, w.bars, w.note);
        }
        if (w.box) w.box->installEventFilter(new BoxResize(w.box, w.resize));
    }
    // The customer and vendor grids are sized by their boxes' resizes alone.
    for (QWidget* g : {static_cast<QWidget*>(d.custgrid), static_cast<QWidget*>(d.vendgrid)})
        if (g && g->parentWidget() && g->parentWidget()->layout()) g->parentWidget()->layout()->removeWidget(g);
}
