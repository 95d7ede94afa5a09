// The layout save end to end: the program logs in to kezhost (scenario lookup_save.txt)
// under Xvfb, the host opens the product lookup, the operator clicks the product bar's
// largest size preset and then its "Save Layout" button with the mouse. The host's
// layout saver stores what it received; the stored record is compared byte for byte.
// The floated pane with its bar and grid is photographed (tests/artifacts/lookup-bar.png).
#include "support/fixtures.h"
#include "support/hostscenario.h"

#include "app/emulmain.h"
#include "app/prompter.h"
#include "app/settings.h"
#include "app/startup.h"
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
    noteEveryPrompt(150000);
    childPrompter().expectMsg(QStringLiteral("Product Lookup Layout has been Saved to your Profile."));
    setCommandLine(QStringLiteral("lookupsave"));
    logo();
    auto finish = [&] {
        writeChildFindings(found << promptsFinding());
        return 0;
    };
    const bool in = waitUntil([] { return mainRunCount() > 0 && emul().loginstate == 5 && dataformLoaded(); }, 60000);
    found << QStringLiteral("LoggedIn=%1").arg(in);
    if (!in) return finish();
    kez().setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
    if (QMdiSubWindow* sub = dataform().subWindow()) sub->showMaximized();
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

class LookupSaveE2E : public QorbinTest {};

TEST_F(LookupSaveE2E, TheBarsButtonSavesTheProductLayoutToTheHost) {
    if (const QString tool = missingXvfbTool(); !tool.isEmpty())
        GTEST_SKIP() << tool.toStdString() << " is not installed: no lookup under X";
    const QString data = QDir(tmp->path()).filePath(QStringLiteral("hostdata"));
    ASSERT_TRUE(KezHostProcess::copyDefaultData(data));
    KezHostProcess host;
    ASSERT_TRUE(startScenarioHost(host, QStringLiteral("lookup_save.txt"), 60, {QStringLiteral("--data"), data}));
    writeDemoProfile(QStringLiteral("lookupsave"), host, {{"SendKeepAlives", 0}});
    const QString shot = artifactPath(QStringLiteral("lookup-bar.png"));
    QFile::remove(shot);
    const ChildRun child = runChildUnderXvfb(tmp->path(), configDir(), host, {{childVar, QStringLiteral("1")}, {shotVar, shot}},
                                             QStringLiteral("1600x900"), 170);
    const XvfbRun& run = child.run;
    const QMap<QString, QString>& seen = child.findings;
    const QString text = QStringList(seen.keys()).join(u' ') + u'\n' + seen.value(QStringLiteral("Prompts")) + u'\n' +
                         host.events().join(u'\n');
    const std::string context = text.toStdString() + "\n" + run.output.right(3000).toStdString();
    ASSERT_EQ(seen.value(QStringLiteral("LoggedIn")), QStringLiteral("1")) << context;
    ASSERT_EQ(seen.value(QStringLiteral("Loaded")), QStringLiteral("1")) << context;
    EXPECT_EQ(seen.value(QStringLiteral("Floating")), QStringLiteral("1")) << context;
    EXPECT_EQ(seen.value(QStringLiteral("Radios")), QStringLiteral("001"));
    EXPECT_EQ(seen.value(QStringLiteral("Shot")), QStringLiteral("1"));
    EXPECT_EQ(seen.value(QStringLiteral("Said")), QStringLiteral("1")) << context;
    EXPECT_EQ(seen.value(QStringLiteral("Prompts")), QString()) << context;

    // Host level 12: the six-argument saver for the products and, as always, for the
    // sales history of C100; the default layout's columns as the grid
    // made them (3200 twips became 213 pixels, so 3195 goes back), without the catalogue
    // column (no catalogue rights), then the grid's blank filler column.
    QFile saved(data + QStringLiteral("/account/KEZ/LOOKUP.LAYOUTS/OP1*P"));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly)) << context;
    EXPECT_EQ(saved.readAll().toStdString(), std::string("Product,Description,Description2,Available,CalcPrice,CalcGP,"
                                                         "CustItem,Vendor,Mfg,PC, \n"
                                                         " 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10\n"
                                                         " 1500, 3195, 1995, 1200, 1200, 900, 1200, 1005, 1500, 600, 1500\n"));
    QFile sales(data + QStringLiteral("/account/KEZ/LOOKUP.LAYOUTS/OP1*S"));
    ASSERT_TRUE(sales.open(QIODevice::ReadOnly)) << context;
    EXPECT_EQ(sales.readAll().toStdString(), std::string("Product,Description,Description2,Price,LastSale,CustItem\n"
                                                         " 0, 1, 2, 3, 4, 5\n"
                                                         " 1500, 3195, 3195, 1500, 1500, 1500\n"));
    const QString line = host.waitForEvent(QStringLiteral("scenario "), 20000);
    EXPECT_TRUE(line.contains(QLatin1String("scenario passed"))) << line.toStdString() << host.errorOutput().toStdString();
    host.stop();
}
