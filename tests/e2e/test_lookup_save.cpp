// The layout save end to end: the program logs in to kezhost (scenario lookup_save.txt)
// under Xvfb, the host opens the product lookup, the operator clicks the product bar's
// largest size preset and then its "Save Layout" button with the mouse. The host's
// layout saver stores what it received; the stored record is compared byte for byte.
// The floated pane with its bar and grid is photographed (tests/artifacts/lookup-bar.png).
#include "lookupchild.h"

#include "app/startup.h"
#include "core/emulmain.h"
#include "core/prompter.h"
#include "core/settings.h"
#include "dashboard/dashpanes.h"
#include "platform/commandbars/commandbars.h"
#include "platform/docking/dockmanager.h"
#include "platform/reportlist/reportlist.h"
#include "shell/dataform.h"
#include "shell/kez.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMdiSubWindow>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr const char* childVar = "QORBIN_LOOKUPSAVE_CHILD";
constexpr const char* shotVar = "QORBIN_LOOKUPSAVE_SHOT";

int runChild(const QString&) {
    QStringList found;
    childPrompter().expectMsg(QStringLiteral("Product Lookup Layout has been Saved to your Profile."));
    auto finish = [&] { return finishChild(found); };
    if (!startLoggedIn(QStringLiteral("lookupsave"), found)) return finish();
    const bool loaded = waitUntil(
        [] { return emul().prodloaded == 1 && dataform().prodgrid && dataform().prodgrid->rowCount() > 0; }, 60000);
    found << QStringLiteral("Loaded=%1").arg(loaded);
    if (!loaded) return finish();
    waitUntil([] { return false; }, 500);

    // The largest preset, then the save, both with the mouse on the bar's buttons.
    emul().presetwidth3 = 1200;
    emul().presetheight3 = 520;
    CommandBar* bar = dataform().YarProdBar->activeMenuBar();
    QTest::mouseClick(bar->control(24)->widget(), Qt::LeftButton);
    DockPane* pane = findPane(ProdPaneId);
    found << QStringLiteral("Floating=%1").arg(waitUntil([pane] { return pane && pane->isFloating(); }, 5000));
    waitUntil([] { return false; }, 800);
    found << QStringLiteral("Radios=%1%2%3")
                 .arg(int(bar->control(22)->checked()))
                 .arg(int(bar->control(23)->checked()))
                 .arg(int(bar->control(24)->checked()));
    const QString shot = qEnvironmentVariable(shotVar);
    QDir().mkpath(QFileInfo(shot).absolutePath());
    found << QStringLiteral("Shot=%1").arg(QGuiApplication::primaryScreen()->grabWindow(0).save(shot) ? 1 : 0);

    QTest::mouseClick(bar->control(21)->widget(), Qt::LeftButton);
    found << QStringLiteral("Said=%1").arg(waitUntil([] { return childPrompter().allAnswered(); }, 20000));
    return finish();
}

const auto* childSwitch = runAsChildWhen(childVar, runChild);

}  // namespace

class LookupSaveE2E : public LookupChildTest {};

TEST_F(LookupSaveE2E, TheBarsButtonSavesTheProductLayoutToTheHost) {
    const QString data = QDir(tmp->path()).filePath(QStringLiteral("hostdata"));
    ASSERT_TRUE(KezHostProcess::copyDefaultData(data));
    ASSERT_TRUE(runLookupChild(QStringLiteral("lookup_save.txt"), QStringLiteral("lookupsave"), childVar, shotVar,
                               QStringLiteral("lookup-bar.png"), {QStringLiteral("--data"), data}));
    const QMap<QString, QString>& seen = child.findings;
    ASSERT_EQ(seen.value(QStringLiteral("LoggedIn")), QStringLiteral("1")) << context();
    ASSERT_EQ(seen.value(QStringLiteral("Loaded")), QStringLiteral("1")) << context();
    EXPECT_EQ(seen.value(QStringLiteral("Floating")), QStringLiteral("1")) << context();
    EXPECT_EQ(seen.value(QStringLiteral("Radios")), QStringLiteral("001"));
    EXPECT_EQ(seen.value(QStringLiteral("Shot")), QStringLiteral("1"));
    EXPECT_EQ(seen.value(QStringLiteral("Said")), QStringLiteral("1")) << context();
    EXPECT_EQ(seen.value(QStringLiteral("Prompts")), QString()) << context();

    // Host level 12: the six-argument saver for the products and, as always, for the
    // sales history of C100; the default layout's columns as the grid
    // made them (3200 twips became 213 pixels, so 3195 goes back), without the catalogue
    // column (no catalogue rights), then the grid's blank filler column.
    QFile saved(data + QStringLiteral("/account/KEZ/LOOKUP.LAYOUTS/OP1*P"));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly)) << context();
    EXPECT_EQ(saved.readAll().toStdString(), std::string("Product,Description,Description2,Available,CalcPrice,CalcGP,"
                                                         "CustItem,Vendor,Mfg,PC, \n"
                                                         " 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10\n"
                                                         " 1500, 3195, 1995, 1200, 1200, 900, 1200, 1005, 1500, 600, 1500\n"));
    QFile sales(data + QStringLiteral("/account/KEZ/LOOKUP.LAYOUTS/OP1*S"));
    ASSERT_TRUE(sales.open(QIODevice::ReadOnly)) << context();
    EXPECT_EQ(sales.readAll().toStdString(), std::string("Product,Description,Description2,Price,LastSale,CustItem\n"
                                                         " 0, 1, 2, 3, 4, 5\n"
                                                         " 1500, 3195, 3195, 1500, 1500, 1500\n"));
    expectScenarioPassed();
}
