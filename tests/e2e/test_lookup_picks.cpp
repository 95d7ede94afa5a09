// Picks from the customer and vendor lookups end to end: the program logs in to kezhost
// (scenario lookup_picks.txt) under Xvfb; the host's X opens the customer lookup, whose
// rows load over ODBC from the test host's database and are photographed
// (tests/artifacts/lookup-customers.png); the mouse double-clicks customer C100 (no data
// screen: "$C" and the code); X opens the vendor lookup on V100, double-clicked the same
// way; once the host shows a data screen, a click on each lookup's row sends the code
// alone, and so does a click on the newest sale of customer C100 in the product
// lookup's sales history, which the host's X PC100| opens. kezhost checks every byte. The work runs in a child of this test program on its
// own X server.
#include "support/fixtures.h"
#include "support/kezhost_process.h"
#include "support/xvfb.h"
#include "qorbin_sourcedir.h"

#include "app/emulmain.h"
#include "app/prompter.h"
#include "app/settings.h"
#include "app/startup.h"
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
constexpr const char* resultVar = "QORBIN_PICKS_RESULT";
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

int runChild() {
    QStringList found;
    auto write = [&] {
        QFile f(qEnvironmentVariable(resultVar));
        if (f.open(QIODevice::WriteOnly)) f.write(found.join(u'\n').toUtf8() + '\n');
    };
    static ScriptedPrompter noted;
    QStringList asked;
    noted.onUnexpected = [&](const QString& what) { asked << what; };
    setPrompter(&noted);
    QTimer::singleShot(150000, [] { std::_Exit(3); });
    setCommandLine(QStringLiteral("lookups"));
    logo();
    const bool in = waitUntil([] { return mainRunCount() > 0 && emul().loginstate == 5 && dataformLoaded(); }, 60000);
    found << QStringLiteral("LoggedIn=%1").arg(in);
    auto finish = [&] {
        found << QStringLiteral("Prompts=") + asked.join(QStringLiteral(" | ")).replace(u'\n', u' ');
        write();
        return 0;
    };
    if (!in) return finish();
    kez().setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
    if (QMdiSubWindow* sub = dataform().subWindow()) sub->showMaximized();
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

class ChildSwitch : public ::testing::Environment {
public:
    void SetUp() override {
        if (!qEnvironmentVariableIsSet(childVar)) return;
        const int rc = runChild();
        std::fflush(nullptr);
        std::_Exit(rc);
    }
};
const auto* childSwitch = ::testing::AddGlobalTestEnvironment(new ChildSwitch);

QMap<QString, QString> readResult(const QString& path) {
    QMap<QString, QString> out;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return out;
    for (const QByteArray& line : f.readAll().split('\n')) {
        const int eq = int(line.indexOf('='));
        if (eq > 0) out.insert(QString::fromUtf8(line.left(eq)), QString::fromUtf8(line.mid(eq + 1)));
    }
    return out;
}

}  // namespace

class LookupPicksE2E : public QorbinTest {};

TEST_F(LookupPicksE2E, MouseGesturesOnTheCustomerAndVendorLookups) {
    if (const QString tool = missingXvfbTool(); !tool.isEmpty())
        GTEST_SKIP() << tool.toStdString() << " is not installed: no lookup under X";
    const QDir t(tmp->path());
    const QString home = t.filePath(QStringLiteral("home"));
    const QString runtime = t.filePath(QStringLiteral("runtime"));
    for (const QString& dir : QStringList{home + QStringLiteral("/Documents"), home + QStringLiteral("/Downloads"), runtime})
        QDir().mkpath(dir);
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    KezHostProcess host;
    ASSERT_TRUE(host.start({QStringLiteral("--scenario"), QStringLiteral(QORBIN_SOURCE_DIR "/tools/kezhost/scenarios/lookup_picks.txt"),
                            QStringLiteral("--step-seconds"), QStringLiteral("60")}))
        << host.error().toStdString();
    emul().profilename = QStringLiteral("lookups");
    const std::pair<const char*, QVariant> settings[] = {
        {"HOSTNAME", QStringLiteral("127.0.0.1")}, {"HostPort", host.port(QStringLiteral("telnet"))},
        {"Account", QStringLiteral("KEZ")},       {"Operator", QStringLiteral("OP1")},
        {"OperatorPass", QStringLiteral("x")},    {"username", QStringLiteral("demo")},
        {"password", QStringLiteral("demo")},     {"ODBCUser", QStringLiteral("kez")},
        {"ODBCPassword", QStringLiteral("kezpw")}, {"Login", QStringLiteral("UNIX")},
        {"showlogin", 0},                          {"DashDefault", 1},
        {"SendKeepAlives", 0}};
    for (const auto& s : settings) WriteConfigValue(QLatin1String(s.first), s.second);
    emul().profilename.clear();

    const QString result = t.filePath(QStringLiteral("result.txt"));
    const QString shot = artifactPath(QStringLiteral("lookup-customers.png"));
    QFile::remove(shot);
    QProcessEnvironment env = xvfbChildEnvironment();
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    env.insert(QStringLiteral("QORBIN_CONFIG_DIR"), configDir());
    env.insert(QStringLiteral("QORBIN_GATEWAY_PORT"), QString::number(host.port(QStringLiteral("gateway"))));
    env.insert(QStringLiteral("QORBIN_GATEWAY_CA_FILE"), host.gatewayCaFile());
    env.insert(QLatin1String(childVar), QStringLiteral("1"));
    env.insert(QLatin1String(resultVar), result);
    env.insert(QLatin1String(shotVar), shot);
    const XvfbRun run = runUnderXvfb(env, {}, QStringLiteral("1600x900"), 170);
    const QMap<QString, QString> seen = readResult(result);
    QStringList lines;
    for (auto it = seen.begin(); it != seen.end(); ++it) lines << it.key() + u'=' + it.value();
    const std::string context =
        QString(lines.join(u'\n') + u'\n' + host.events().join(u'\n')).toStdString() + "\n" + run.output.right(3000).toStdString();
    ASSERT_EQ(seen.value(QStringLiteral("LoggedIn")), QStringLiteral("1")) << context;
    EXPECT_EQ(seen.value(QStringLiteral("Customers")), QStringLiteral("3")) << context;
    EXPECT_EQ(seen.value(QStringLiteral("Shot")), QStringLiteral("1"));
    EXPECT_EQ(seen.value(QStringLiteral("CustDouble")), QStringLiteral("1")) << context;
    EXPECT_EQ(seen.value(QStringLiteral("Vendors")), QStringLiteral("1")) << context;
    EXPECT_EQ(seen.value(QStringLiteral("VendDouble")), QStringLiteral("1")) << context;
    EXPECT_EQ(seen.value(QStringLiteral("DataScreen")), QStringLiteral("1")) << context;
    EXPECT_EQ(seen.value(QStringLiteral("CustPicked")), QStringLiteral("1")) << context;
    EXPECT_EQ(seen.value(QStringLiteral("VendPicked")), QStringLiteral("1")) << context;
    EXPECT_EQ(seen.value(QStringLiteral("SalesPicked")), QStringLiteral("1")) << context;
    EXPECT_EQ(seen.value(QStringLiteral("Prompts")), QString()) << context;
    const QString line = host.waitForEvent(QStringLiteral("scenario "), 20000);
    EXPECT_TRUE(line.contains(QLatin1String("scenario passed"))) << line.toStdString() << host.errorOutput().toStdString();
    host.stop();
}
