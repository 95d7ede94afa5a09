// The product lookup end to end: the program logs in to kezhost (scenario
// lookup_products.txt) under Xvfb; the host's X opens the lookup for customer C100
// searching "P1000", the products load over ODBC from the test host's database, the
// price toggle is switched on and the priced rows are photographed
// (tests/artifacts/lookup-products.png), then the customer's sales history in the second
// tab (tests/artifacts/lookup-sales.png); then the row is double-clicked with the mouse
// (no data screen: "$P" and the code) and, once the host shows a data screen, clicked
// (the code alone). kezhost checks every byte. The work runs in a child of this test
// program on its own X server.
#include "lookupchild.h"

#include "app/startup.h"
#include "core/emulmain.h"
#include "core/prompter.h"
#include "core/settings.h"
#include "dashboard/dashpanes.h"
#include "lookups/lookups.h"
#include "platform/commandbars/commandbars.h"
#include "platform/docking/dockmanager.h"
#include "platform/reportlist/reportlist.h"
#include "shell/dataform.h"
#include "shell/kez.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMdiSubWindow>
#include <QScreen>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr const char* childVar = "QORBIN_LOOKUP_CHILD";
constexpr const char* shotVar = "QORBIN_LOOKUP_SHOT";

ReportList* grid() { return dataform().prodgrid; }

QString cell(int row, int itemIndex) {
    ReportModel* m = grid()->reportModel();
    return m->data(m->index(row, grid()->columnPosition(itemIndex)), Qt::DisplayRole).toString();
}

int runChild(const QString&) {
    QStringList found;
    auto finish = [&] { return finishChild(found); };
    if (!startLoggedIn(QStringLiteral("lookups"), found)) return finish();

    // The host's X: the lookup loads in the background and fills the grid.
    const bool loaded = waitUntil([] { return emul().prodloaded == 1 && grid() && grid()->rowCount() > 0; }, 60000);
    found << QStringLiteral("Loaded=%1").arg(loaded);
    if (!loaded) return finish();
    found << QStringLiteral("Rows=%1").arg(grid()->rowCount());
    found << QStringLiteral("First=") + cell(0, 0);

    // Prices for C100: every product shown, the toggle on, the rows drawn and priced.
    CommandBar* bar = dataform().YarProdBar->activeMenuBar();
    bar->control(3)->setText(QString());
    bar->control(19)->setChecked(true);
    FilterProdRows();
    dataform().ProdTab->setCurrentIndex(0);
    // A wide floating pane with the grids over its whole box, so every column shows.
    if (DockPane* pane = findPane(ProdPaneId)) dataform().dockManager->floatPane(pane, 20, 60, 1500, 420);
    waitUntil([] { return false; }, 300);
    QTabWidget* tabs = dataform().ProdTab;
    tabs->setGeometry(0, tabs->y(), tabs->parentWidget()->width(), tabs->parentWidget()->height() - tabs->y());
    grid()->viewport()->update();
    const bool priced = waitUntil([] { return cell(0, 4) == QLatin1String("1.25"); }, 20000);
    waitUntil([] { return false; }, 800);
    found << QStringLiteral("Priced=%1").arg(priced) << QStringLiteral("Price=") + cell(0, 4) + u'/' + cell(0, 5) + u'/' + cell(0, 6);
    const QString shot = qEnvironmentVariable(shotVar);
    QDir().mkpath(QFileInfo(shot).absolutePath());
    found << QStringLiteral("Shot=%1").arg(QGuiApplication::primaryScreen()->grabWindow(0).save(shot) ? 1 : 0);

    // C100's sales history in the second tab, newest sale first, photographed beside.
    ReportList* sales = dataform().Sales4Grid;
    FilterSalesRows();
    tabs->setCurrentWidget(sales);
    found << QStringLiteral("SalesRows=%1").arg(waitUntil([sales] { return sales->rowCount() == 3; }, 20000));
    waitUntil([] { return false; }, 500);
    found << QStringLiteral("Sales=") + sales->text(0, 0) + u'/' + sales->text(1, 0) + u'/' + sales->text(2, 0);
    const QString salesShot = QFileInfo(shot).absolutePath() + QStringLiteral("/lookup-sales.png");
    found << QStringLiteral("SalesShot=%1").arg(QGuiApplication::primaryScreen()->grabWindow(0).save(salesShot) ? 1 : 0);
    tabs->setCurrentIndex(0);

    // A double-click on the first row with the mouse: its first click picks nothing.
    bar->control(3)->setText(QStringLiteral("P1000"));
    FilterProdRows();
    QWidget* vp = grid()->viewport();
    QTest::mouseDClick(vp, Qt::LeftButton, {}, grid()->cellRect(0, 1).center());

    // The host's data screen, then a click on the row picks it.
    const bool data = waitUntil([] { return emul().DATAON; }, 30000);
    found << QStringLiteral("DataScreen=%1").arg(data);
    if (data) {
        waitUntil([] { return false; }, 500);
        showPane(ProdPaneId);
        waitUntil([] { return false; }, 500);
        QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {}, grid()->cellRect(0, 1).center());
        found << QStringLiteral("Picked=%1").arg(waitUntil([] { return paneHidden(ProdPaneId); }, 5000));
    }
    waitUntil([] { return false; }, 1000);
    return finish();
}

const auto* childSwitch = runAsChildWhen(childVar, runChild);

}  // namespace

class LookupE2E : public LookupChildTest {};

TEST_F(LookupE2E, HostOpensTheProductLookupAndTheMousePicksARow) {
    ASSERT_TRUE(runLookupChild(QStringLiteral("lookup_products.txt"), QStringLiteral("lookups"), childVar, shotVar,
                               QStringLiteral("lookup-products.png")));
    const QMap<QString, QString>& seen = child.findings;
    ASSERT_EQ(seen.value(QStringLiteral("LoggedIn")), QStringLiteral("1")) << context();
    ASSERT_EQ(seen.value(QStringLiteral("Loaded")), QStringLiteral("1")) << context();
    EXPECT_EQ(seen.value(QStringLiteral("First")), QStringLiteral("P1000"));
    EXPECT_EQ(seen.value(QStringLiteral("Priced")), QStringLiteral("1")) << seen.value(QStringLiteral("Price")).toStdString();
    EXPECT_EQ(seen.value(QStringLiteral("Price")), QStringLiteral("1.25/32.5/CW14"));
    EXPECT_EQ(seen.value(QStringLiteral("Shot")), QStringLiteral("1"));
    EXPECT_EQ(seen.value(QStringLiteral("SalesRows")), QStringLiteral("1"));
    EXPECT_EQ(seen.value(QStringLiteral("Sales")), QStringLiteral("P1000/P2000/P3000"));
    EXPECT_EQ(seen.value(QStringLiteral("SalesShot")), QStringLiteral("1"));
    EXPECT_EQ(seen.value(QStringLiteral("DataScreen")), QStringLiteral("1")) << context();
    EXPECT_EQ(seen.value(QStringLiteral("Picked")), QStringLiteral("1")) << context();
    expectScenarioPassed();
}
