// scripts/demo's profiles take the program to the host's login prompt without a question;
// the dashboard demo's operator has a whole dashboard; the terminal demo reads clicks as
// clicks; the about box shows the demo host's database and release.
#include "app/startup.h"
#include "core/emulmain.h"
#include "dashboard/dashboard.h"
#include "dashboard/dashdata.h"
#include "dashboard/dashpanes.h"
#include "link/session.h"
#include "platform/chart/chart.h"
#include "platform/reportlist/reportlist.h"
#include "platform/termctl/termwind.h"
#include "platform/uniobjects/uniobjects.h"
#include "shell/dataform.h"
#include "shell/kez.h"
#include "shell/yarabout.h"
#include "support/kezhost_process.h"
#include "support/shellfixture.h"

#include <QFile>
#include <QFontMetrics>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include "qorbin_sourcedir.h"

#include <algorithm>

namespace {

class DemoProfile : public ShellTest {
protected:
    void TearDown() override {
        sessionTable().clear();
        host.stop();
        setGatewayCaFile(QString());
        ShellTest::TearDown();
    }
    // The demo host in a style (terminal, gui or dashboard) with the profile
    // scripts/demo-profile writes for it, then the program started on that profile as
    // scripts/demo starts it: every prompt on the way fails the test.
    ::testing::AssertionResult startDemo(const QString& style) {
        QStringList args{QStringLiteral("--demo"), QStringLiteral("--login"), QStringLiteral("NONE")};
        if (style != QLatin1String("terminal")) args.insert(1, style);
        if (!host.start(args)) return ::testing::AssertionFailure() << host.error().toStdString();
        // What the host printed, as scripts/demo keeps it.
        const QString out = tmp->filePath(QStringLiteral("host.out"));
        QFile f(out);
        if (!f.open(QIODevice::WriteOnly)) return ::testing::AssertionFailure() << "cannot write " << out.toStdString();
        f.write("kezhost gateway-ca " + QFile::encodeName(host.gatewayCaFile()) + "\nkezhost ready telnet=" +
                QByteArray::number(host.port(QStringLiteral("telnet"))) +
                " gateway=" + QByteArray::number(host.port(QStringLiteral("gateway"))) + "\n");
        f.close();
        QProcess script;
        script.setProcessChannelMode(QProcess::MergedChannels);
        script.start(QStringLiteral("bash"),
                     {QStringLiteral(QORBIN_SOURCE_DIR "/scripts/demo-profile"), configDir(), out, style});
        if (!script.waitForFinished(30000) || script.exitCode() != 0)
            return ::testing::AssertionFailure() << "demo-profile: " << script.readAll().toStdString();
        // The program's environment from demo.env.
        QFile env(configDir() + QStringLiteral("/demo.env"));
        if (!env.open(QIODevice::ReadOnly)) return ::testing::AssertionFailure() << "no demo.env";
        for (const QByteArray& line : env.readAll().split('\n')) {
            if (line.startsWith("QORBIN_GATEWAY_PORT=")) setDefaultGatewayPort(line.mid(20).toInt());
            if (line.startsWith("QORBIN_GATEWAY_CA_FILE=")) setGatewayCaFile(QFile::decodeName(line.mid(23)));
        }
        unloadAllWindows();
        resetEmul();
        InitSharedState();
        emul().profilename = QStringLiteral("demo");
        kez().show();
        Main();
        if (!waitUntil([&] { return term()->screenText().contains("ENTER ACCOUNT NAME"); }, 15000))
            return ::testing::AssertionFailure() << "no login prompt:\n" << term()->screenText().toStdString();
        return ::testing::AssertionSuccess();
    }
    static TermWind* term() { return qobject_cast<TermWind*>(dataform().termwind); }
    // Keys as the operator types them into the terminal.
    static void type(const QString& text) {
        QTest::keyClicks(term(), text);
        QTest::keyClick(term(), Qt::Key_Return);
    }
    // A click of the left button in the middle of a terminal cell.
    static void click(int col, int row) {
        const QSize cell = term()->cellSize();
        QTest::mouseClick(term(), Qt::LeftButton, {},
                          QPoint(col * cell.width() + cell.width() / 2, row * cell.height() + cell.height() / 2));
    }

    KezHostProcess host;
};

TEST_F(DemoProfile, ReachesTheHostsLoginPromptWithoutAQuestion) {
    struct Case {
        const char* style;
        int dashdefault;
        bool panesShown;   // the dashboard's panes after the start
    } cases[] = {{"terminal", 0, false}, {"gui", 1, false}, {"dashboard", 1, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        ASSERT_TRUE(startDemo(QLatin1String(c.style)));
        EXPECT_TRUE(prompts.shown().empty());
        EXPECT_EQ(emul().odbcuser, QStringLiteral("kez"));
        EXPECT_EQ(emul().dashdefault, c.dashdefault);
        EXPECT_EQ(emul().operatorcode, QStringLiteral("DEMO"));
        EXPECT_TRUE(term()->isVisible());
        // The operator's data loaded without a question; the panes follow the profile.
        EXPECT_EQ(dataform().dashcutlist->rowCount(), c.dashdefault == 1 ? 4 : 0);
        EXPECT_EQ(paneHidden(ShortcutsPaneId), !c.panesShown);
        EXPECT_EQ(paneHidden(KeysPaneId), !c.panesShown);
        sessionTable().clear();
        host.stop();
    }
}

// The dashboard demo's operator: shortcuts that run the demo menu's entries, both charts,
// key indicators, menu history and open tasks (due before, on and after today).
TEST_F(DemoProfile, DemoOperatorsDashboardFillsEveryListAndBothCharts) {
    ASSERT_TRUE(startDemo(QStringLiteral("dashboard")));
    Dataform& d = dataform();
    const auto column = [](ReportList* l, int item) {
        QStringList out;
        for (int r = 0; r < l->rowCount(); ++r) out << (l->itemAt(r, item) ? l->itemAt(r, item)->value.toString() : QString());
        return out;
    };
    EXPECT_EQ(column(d.dashcutlist, 0), (QStringList{QStringLiteral("CI"), QStringLiteral("PL"), QStringLiteral("CL"),
                                                      QStringLiteral("VL")}));
    EXPECT_GE(d.dashhistlist->rowCount(), 3);
    EXPECT_GE(d.dashkeylist->rowCount(), 3);
    EXPECT_GE(d.dashtasklist->rowCount(), 4);
    AxisChart* one = dash::axisChart(1);
    ASSERT_FALSE(one->isHidden());
    ASSERT_EQ(one->seriesCount(), 2);
    EXPECT_EQ(one->series(0).values.size(), 6);
    PieChart* two = dash::pieChart(2);
    EXPECT_FALSE(two->isHidden());
    EXPECT_GE(two->sliceCount(), 3);
    EXPECT_EQ(emul().operatorref, QStringLiteral("Demo Operator"));
}

// The terminal demo: a click at the login prompt or on the menu is a click report the host
// reads, never typed text; the about box then tests the host database as the login
// account and shows the host's release, every label whole.
TEST_F(DemoProfile, TerminalDemoReadsClicksAndAboutShowsTheHost) {
    ASSERT_TRUE(startDemo(QStringLiteral("terminal")));
    ASSERT_EQ(emul().mousereport, 1);
    click(30, 5);
    type(QStringLiteral("DEMO"));
    ASSERT_TRUE(waitUntil([&] { return term()->screenText().contains("OPERATOR CODE:"); }, 10000))
        << term()->screenText().toStdString();
    const QList<QByteArray> rows = term()->screenText().split('\n');
    const auto prompt = std::find_if(rows.begin(), rows.end(), [](const QByteArray& r) { return r.contains("ACCOUNT NAME"); });
    ASSERT_NE(prompt, rows.end());
    EXPECT_EQ(prompt->trimmed(), QByteArray("ENTER ACCOUNT NAME: DEMO"));   // the click typed nothing
    EXPECT_FALSE(host.waitForEvent(QStringLiteral("login click p 30.5 ignored")).isEmpty());
    type(QStringLiteral("DEMO|demo"));
    ASSERT_TRUE(waitUntil([&] { return term()->screen().rowText(8).contains("1. CUSTOMER INQUIRY"); }, 10000));
    click(30, 8);
    ASSERT_TRUE(waitUntil([&] { return term()->screenText().contains("CUSTOMER NO:"); }, 10000))
        << term()->screenText().toStdString();
    EXPECT_FALSE(term()->screenText().contains("NOT A MENU OPTION"));
    EXPECT_FALSE(host.waitForEvent(QStringLiteral("demo click p 30.8 chooses 1")).isEmpty());
    EXPECT_EQ(emul().account, QStringLiteral("DEMO"));

    dataform().AboutFill();
    YARAbout& a = yarAbout();
    ASSERT_TRUE(waitUntil([&] { return a.isVisible(); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(a.universe->text(), QStringLiteral("127.0.0.1 DEMO kez"));
    EXPECT_TRUE(a.universe->property("connected").toBool());
    EXPECT_TRUE(a.universe->styleSheet().contains(QStringLiteral("0, 255, 0")));
    EXPECT_EQ(a.releaselabel->text(), QStringLiteral("Kez Release: Kez 12.4.0 (test host)"));
    const QRect box = a.Picture1->rect();
    for (QLabel* l : {a.applabel, a.universelabel, a.universe, a.releaselabel}) {
        SCOPED_TRACE(l->objectName().toStdString());
        EXPECT_LE(QFontMetrics(l->font()).horizontalAdvance(l->text()), l->contentsRect().width()) << l->text().toStdString();
        EXPECT_TRUE(box.contains(l->geometry())) << l->text().toStdString();
        EXPECT_FALSE(l->geometry().intersects(a.yaraboutok->geometry()));
    }
    EXPECT_FALSE(a.universelabel->geometry().intersects(a.universe->geometry()));
    EXPECT_TRUE(a.rect().contains(a.Picture1->geometry()));
    EXPECT_TRUE(prompts.shown().empty());
}

}  // namespace
