// The lookup command X: P and S the product lookup (with a customer's sales history),
// C the customer lookup, V the vendor lookup, each filled from the host's argument.
#include "commands/commandtable.h"
#include "commands/hostcommand.h"

#include "core/emulmain.h"
#include "core/errors.h"
#include "core/text8bit.h"
#include "core/ui.h"
#include "dashboard/dashpanes.h"
#include "hostdb/hostdb.h"
#include "lookups/lookupgrid.h"
#include "lookups/lookups.h"
#include "platform/commandbars/commandbars.h"
#include "platform/docking/dockmanager.h"
#include "shell/dataform.h"

namespace {
// Positions of the search boxes on the lookup bars: the product bar's seven and its
// customer box; the customer and vendor bars' first box.
constexpr int ProdCustomerBox = 17;
constexpr int FirstSearchBox = 3;
// "No code" in a C or V command.
constexpr char NoCode[] = "999999";

CommandBarControl* barBox(CommandBars* bars, int position) { return bars->activeMenuBar()->control(position); }

void productLookup(Operation& op, const QByteArray& token, bool bringUp) {
    EMULMAIN& e = emul();
    QByteArray customer;
    QByteArray search;
    if (!op.step([&] {
            const QByteArray arg = commandText(token);
            const qsizetype bar = arg.indexOf('|');
            customer = bar < 0 ? arg : arg.left(bar);
            search = bar < 0 ? QByteArray() : arg.mid(bar + 1);
            e.lookupcustomer = customer;
        }))
        return;
    Dataform& d = dataform();
    CommandBars* bars = d.YarProdBar;
    const QString customerText = win1252ToString(customer);
    QString remembered;
    auto fillSearch = [&] {
        barBox(bars, SearchEdits[0])->setText(win1252ToString(search));
        for (int i = 1; i < 7; ++i) barBox(bars, SearchEdits[i])->setText(QString());
    };
    // The box is shown only while its pane is open (a closed pane hides it with itself).
    if (!d.YarProdBox->isHidden() && !paneHidden(DashPaneIds::Products)) {
        op.steps({
            [&] { remembered = barBox(bars, ProdCustomerBox)->text(); },
            [&] { fillSearch(); },
            [&] { barBox(bars, ProdCustomerBox)->setText(customerText); },
            [] { showPane(DashPaneIds::Products); },
            [&] {
                if (remembered != customerText) e.salesloaded = 0;
            },
            [&] {
                if (e.salesloaded == 0) {
                    loadsales();
                    yarprod_filtersales();
                }
            },
            [] { FilterProdRows(); },
            [] { FilterSalesRows(); },
        });
        return;
    }
    op.steps({
        [&] { fillSearch(); },
        [&] { remembered = barBox(bars, ProdCustomerBox)->text(); },
        [&] { barBox(bars, ProdCustomerBox)->setText(customerText); },
        [&] { e.prodlookupmode = "M"; },
        [] { DoEvents(); },
        [&] {
            if (bringUp) showPane(DashPaneIds::Products);
        },
        [&] {
            if (remembered != customerText) e.salesloaded = 0;
        },
        [] { prodload(); },
        [] { FilterProdRows(); },
        [] { FilterSalesRows(); },
    });
}

void codeLookup(Operation& op, const QByteArray& token, CommandBars* bars, QByteArray& mode, void (*load)(),
                int pane, QPointer<DockPane>& dock) {
    QByteArray code;
    op.steps({
        [&] {
            code = commandText(token);
            if (code == NoCode) code.clear();
        },
        [&] { barBox(bars, FirstSearchBox)->setText(win1252ToString(code)); },
        [&] { mode = "M"; },
        [&] { load(); },
        [&] { dock = findPane(pane); },
        [&] { showPane(pane); },
        [&] { selectPane(pane); },
    });
}
}  // namespace

void commandX(Operation& op) {
    EMULMAIN& e = emul();
    const QByteArray token = e.worktext;
    // The lookups connect through the client set-up this prepares; its answer is not used.
    if (!op.step([&] { Checkodbc(e.reportsfolder); })) return;
    const char sub = token.size() >= 5 ? token.at(4) : '\0';
    switch (sub) {
    case 'P': productLookup(op, token, true); break;
    case 'S': productLookup(op, token, false); break;
    case 'C':
        codeLookup(op, token, dataform().YarCustBar, e.custlookupmode, CustLoad, DashPaneIds::Customers, dashPanes().dockcust);
        break;
    case 'V':
        codeLookup(op, token, dataform().yarvendbar, e.vendlookupmode, vendLoad, DashPaneIds::Vendors, dashPanes().dockvend);
        break;
    default: break;
    }
}
