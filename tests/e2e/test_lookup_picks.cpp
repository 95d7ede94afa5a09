// Picks from the customer and vendor lookups end to end: the program logs in to kezhost
// (scenario lookup_picks.txt) under Xvfb; the host's X opens the customer lookup, whose
// rows load over ODBC from the test host's database and are photographed
// (tests/artifacts/lookup-customers.png); the mouse double-clicks customer C100 (no data
// screen: "$C" and the code); X opens the vendor lookup on V100, double-clicked the same
// way; once the host shows a data screen, a click on each lookup's row sends the code
// alone, and so does a click on the newest sale of customer C100 in the product
// lookup's sales history, which the host's X PC100| opens. kezhost checks every byte. The work runs in a child of this test program on its
// own X server.
#include "lookupchild.h"

#include "app/startup.h"
#include "core/emulmain.h"
#include "core/prompter.h"
#include "core/settings.h"
#include "dashboard/dashpanes.h"
#include "platform/docking/dockmanager.h"
#include "platform/reportlist/reportlist.h"
#include "shell/dataform.h"
#include "shell/kez.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMdiSubWindow>
#include <QTabWidget>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr const char* childVar = "QORBIN_PICKS_CHILD";
constexpr const char* shotVar = "QORBIN_PICKS_SHOT";

// The shown row whose first item is code; -1 when none.
int rowOf(ReportList* g, const QString& code) {
    for (int r = 0; r < g->rowCount(); ++r)
        if (g->text(r, 0) == code) return r;
    return -1;
}

// The pane floated wide, so every column shows.
void spread(int paneId) {
    if (DockPane* pane = findPane(paneId)) dataform().dockManager->floatPane(pane, 20, 60, 1300, 420);
    waitUntil([] { return false; }, 300);
}

// Double-clicks (or clicks) the row of code with the mouse; false when it is not shown.
bool mouseOnRow(ReportList* g, const QString& code, bool twice) {
    const int row = rowOf(g, code);
    if (row < 0) return false;
    g->scrollTo(g->reportModel()->index(row, 0));
    const QPoint at = g->cellRect(row, 1).center();
    if (twice) QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, at);
    else QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, at);
    return true;
}

int runChild(const QString&) {
    QStringList found;
    auto finish = [&] { return finishChild(found); };
    if (!startLoggedIn(QStringLiteral("lookups"), found)) return finish();
    Dataform& d = dataform();

    // The host's X C999999: every customer, loaded in the background.
    const bool customers = waitUntil([&] { return emul().custloaded == 1 && d.custgrid->rowCount() >= 3; }, 60000);
    found << QStringLiteral("Customers=%1").arg(d.custgrid->rowCount());
    if (!customers) return finish();
    spread(CustPaneId);
    waitUntil([] { return false; }, 800);
    const QString shot = qEnvironmentVariable(shotVar);
    QDir().mkpath(QFileInfo(shot).absolutePath());
    found << QStringLiteral("Shot=%1").arg(QGuiApplication::primaryScreen()->grabWindow(0).save(shot) ? 1 : 0);
    found << QStringLiteral("CustDouble=%1").arg(mouseOnRow(d.custgrid, QStringLiteral("C100"), true));

    // X VV100: the vendor lookup searching V100.
    const bool vendors = waitUntil([&] { return emul().vendloaded == 1 && rowOf(d.vendgrid, QStringLiteral("V100")) >= 0; }, 60000);
    found << QStringLiteral("Vendors=%1").arg(d.vendgrid->rowCount());
    if (!vendors) return finish();
    spread(VendPaneId);
    found << QStringLiteral("VendDouble=%1").arg(mouseOnRow(d.vendgrid, QStringLiteral("V100"), true));

    // The host's data screen: a click on each lookup's row picks it.
    const bool data = waitUntil([] { return emul().DATAON; }, 30000);
    found << QStringLiteral("DataScreen=%1").arg(data);
    if (data) {
        waitUntil([] { return false; }, 500);
        showPane(CustPaneId);
        waitUntil([] { return false; }, 500);
        found << QStringLiteral("CustClick=%1").arg(mouseOnRow(d.custgrid, QStringLiteral("C100"), false));
        found << QStringLiteral("CustPicked=%1").arg(waitUntil([] { return paneHidden(CustPaneId); }, 5000));
        showPane(VendPaneId);
        waitUntil([] { return false; }, 500);
        found << QStringLiteral("VendClick=%1").arg(mouseOnRow(d.vendgrid, QStringLiteral("V100"), false));
        found << QStringLiteral("VendPicked=%1").arg(waitUntil([] { return paneHidden(VendPaneId); }, 5000));

        // X PC100|: the product lookup with the customer's sales history, newest first.
        ReportList* sales = d.Sales4Grid;
        const bool history = waitUntil([&] { return emul().salesloaded == 1 && sales->rowCount() > 0; }, 60000);
        found << QStringLiteral("Sales=%1").arg(sales->rowCount());
        if (history) {
            d.ProdTab->setCurrentWidget(sales);
            waitUntil([] { return false; }, 500);
            QTest::mouseClick(sales->viewport(), Qt::LeftButton, {}, sales->cellRect(0, 0).center());
            found << QStringLiteral("SalesPicked=%1").arg(waitUntil([] { return paneHidden(ProdPaneId); }, 5000));
        }
    }
    waitUntil([] { return false; }, 1000);
    return finish();
}

const auto* childSwitch = runAsChildWhen(childVar, runChild);

}  // namespace

class LookupPicksE2E : public LookupChildTest {};

TEST_F(LookupPicksE2E, MouseGesturesOnTheCustomerAndVendorLookups) {
    ASSERT_TRUE(runLookupChild(QStringLiteral("lookup_picks.txt"), QStringLiteral("lookups"), childVar, shotVar,
                               QStringLiteral("lookup-customers.png")));
    const QMap<QString, QString>& seen = child.findings;
    ASSERT_EQ(seen.value(QStringLiteral("LoggedIn")), QStringLiteral("1")) << context();
    EXPECT_EQ(seen.value(QStringLiteral("Customers")), QStringLiteral("3")) << context();
    EXPECT_EQ(seen.value(QStringLiteral("Shot")), QStringLiteral("1"));
    EXPECT_EQ(seen.value(QStringLiteral("CustDouble")), QStringLiteral("1")) << context();
    EXPECT_EQ(seen.value(QStringLiteral("Vendors")), QStringLiteral("1")) << context();
    EXPECT_EQ(seen.value(QStringLiteral("VendDouble")), QStringLiteral("1")) << context();
    EXPECT_EQ(seen.value(QStringLiteral("DataScreen")), QStringLiteral("1")) << context();
    EXPECT_EQ(seen.value(QStringLiteral("CustPicked")), QStringLiteral("1")) << context();
    EXPECT_EQ(seen.value(QStringLiteral("VendPicked")), QStringLiteral("1")) << context();
    EXPECT_EQ(seen.value(QStringLiteral("SalesPicked")), QStringLiteral("1")) << context();
    EXPECT_EQ(seen.value(QStringLiteral("Prompts")), QString()) << context();
    expectScenarioPassed();
}
