// The menu pane end to end: kezhost plays dashboard_menu.txt over Telnet (a host menu
// in GUI mode) and checks every byte the operator's clicks and bar buttons send, while
// its gateway serves the dashboard's tables for operator OPS. A star adds a shortcut
// that the next "Refresh Dashboard" reads back from the table.
//
// With QORBIN_DASHMENU_SHOT set (the Xvfb run below) the menu pane is photographed to
// that file.
#include "dashdatatest.h"

#include "dashboard/dashpanes.h"
#include "link/receiveroad.h"
#include "link/senddata.h"
#include "link/session.h"
#include "platform/commandbars/commandbars.h"
#include "platform/docking/dockmanager.h"
#include "platform/editbox/editbox.h"
#include "shell/kez.h"
#include "support/xvfb.h"
#include "qorbin_sourcedir.h"

#include <QImage>
#include <QMdiSubWindow>
#include <QTest>

namespace {

class MenuEndToEnd : public DashData {
protected:
    QStringList hostArgs() const override {
        return {QStringLiteral("--scenario"), QStringLiteral(QORBIN_SOURCE_DIR "/tools/kezhost/scenarios/dashboard_menu.txt"),
                QStringLiteral("--once"), QStringLiteral("--step-seconds"), QStringLiteral("40")};
    }
    void TearDown() override {
        linkTokenTap() = nullptr;
        sessionTable().clear();
        DashData::TearDown();
    }
    // A real mouse release on a cell of a dashboard list.
    void click(ReportList* l, int row, int item, Qt::MouseButton b = Qt::LeftButton) {
        ASSERT_TRUE(waitUntil([&] { return l->isVisible() && l->cellRect(row, item).isValid(); }))
            << l->objectName().toStdString() << " " << row << " " << item;
        QTest::mouseRelease(l->viewport(), b, {}, l->cellRect(row, item).center());
    }
    void bar(CommandBars* bars, int id) { requireControl(*bars, id)->execute(); }
    // The host has asked for the menu choice again: the dashboard is shown.
    ::testing::AssertionResult menuShown() {
        if (waitUntil([] { return dataform().dashinput->isEnabled() && !paneHidden(MenuPaneId); }, 20000))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "menu not shown; host: " << host.errorOutput().toStdString();
    }
};

TEST_F(MenuEndToEnd, ClicksAndButtonsAnswerTheHostMenu) {
    if (!QFile::exists(KezHostProcess::binaryPath())) GTEST_SKIP() << "kezhost is not built";
    EMULMAIN& e = emul();
    Dataform& d = dataform();
    kez().show();
    d.subWindow()->showMaximized();
    kez().resize(1400, 950);
    load(QStringLiteral("OPS"));
    dashSetup();  // as the program's start does after the load
    ASSERT_EQ(d.dashcutlist->rowCount(), 5);
    ASSERT_EQ(d.dashhistlist->rowCount(), 1);

    // The session: a UNIX login, then the host's menu in GUI mode.
    QByteArray shown;
    linkTokenTap() = [&](const QByteArray& token) { shown += token; };
    e.loginstate = 5;
    e.guimode = 0;
    e.screencolumns = 84;
    e.fieldcounter = "1";
    sessionTable().clear();
    createsession(1);
    setprotocol(QStringLiteral("Telnet"), 1);
    tconnect(1, QStringLiteral("127.0.0.1"), host.port(QStringLiteral("telnet")));
    ASSERT_NE(checkstate(1), 0);
    qsizetype from = 0;
    for (const auto& step : QList<QPair<QByteArray, QByteArray>>{
             {"login: ", "demo\r"}, {"Password: ", "demo\r"}, {"ENTER ACCOUNT NAME: ", "DEMO\r"}, {"OPERATOR CODE: ", "GUEST\r"}}) {
        const QByteArray& prompt = step.first;  // a lambda below uses it: no structured binding
        const QByteArray& answer = step.second;
        ASSERT_TRUE(waitUntil([&] { return shown.indexOf(prompt, from) >= 0; }, 15000)) << prompt.constData();
        from = shown.indexOf(prompt, from) + prompt.size();
        senddata(answer);
    }
    ReportList* menu = d.dashmenu;
    ASSERT_TRUE(waitUntil([&] { return e.MENUSON && menu->rowCount() == 5; }, 20000))
        << host.errorOutput().toStdString() << " MENUSON " << e.MENUSON << " rows " << menu->rowCount() << " guimode "
        << e.guimode << " menucount " << e.menucount << " dash " << e.dashdefault << " shown "
        << shown.right(300).toPercentEncoding().toStdString();
    ASSERT_TRUE(menuShown());
    QStringList texts;
    for (int r = 0; r < menu->rowCount(); ++r) texts << menu->text(r, 2);
    EXPECT_EQ(texts.join(u'|').remove(QRegularExpression(QStringLiteral("\\d+\\. "))),
              QStringLiteral("Invoices|Stock|Cust. Maint.|Long Key|Plain"));
    EXPECT_EQ(menu->text(3, 0), QString(99, u'K'));

    const QString shot = qEnvironmentVariable("QORBIN_DASHMENU_SHOT");
    if (!shot.isEmpty()) {
        ASSERT_TRUE(QTest::qWaitForWindowExposed(kez().windowHandle()));
        QTest::qWait(300);
        QDir().mkpath(QFileInfo(shot).absolutePath());
        EXPECT_TRUE(kez().grab().toImage().save(shot)) << shot.toStdString();
    }

    // The menu pane's clicks and buttons (each checked byte for byte by the host).
    click(menu, 0, 2);
    click(menu, 2, 2);
    click(menu, 1, 4, Qt::RightButton);
    click(menu, 1, 1);
    bar(d.Menubar, 1022);
    click(menu, 3, 2, Qt::RightButton);
    bar(d.Menubar, 1033);
    bar(d.Menubar, 1034);
    // Stars: the description after the first full stop; the key cut at 99 characters.
    prompts.expectMsg(QStringLiteral(" Maint. has been added to your shortcut list."));
    prompts.expectMsg(QStringLiteral("Long Key has been added to your shortcut list."));
    click(menu, 2, 3);
    click(menu, 3, 3, Qt::RightButton);
    ASSERT_EQ(d.dashcutlist->rowCount(), 7);

    // A shortcut, then print: the dashboard hides until the host asks again.
    click(d.dashcutlist, 0, 1);
    click(menu, 0, 1);
    ASSERT_TRUE(menuShown());

    // A history entry.
    showPane(HistoryPaneId);
    click(d.dashhistlist, 0, 1);
    ASSERT_TRUE(menuShown());

    // Search, the host's find answer, a found entry.
    showPane(e.dockfindid);
    d.findinput->setText(QStringLiteral("inv"));
    bar(d.Findbar, 1021);
    ASSERT_TRUE(waitUntil([&] { return d.dashfindlist->rowCount() == 2; }, 20000)) << host.errorOutput().toStdString();
    EXPECT_TRUE(d.findinput->text().isEmpty());
    ASSERT_TRUE(menuShown());
    showPane(e.dockfindid);
    click(d.dashfindlist, 1, 1);
    ASSERT_TRUE(menuShown());

    // Refresh Dashboard reads the two added rows back, stored last.
    bar(d.FKEYBAR, 1099);
    EXPECT_EQ(column(d.dashcutlist, 1),
              QStringList({"Sales Orders", "Sales Quotes", "Receivables", "General Ledger", "Inventory", " Maint.",
                           "Long Key"}));
    EXPECT_EQ(column(d.dashcutlist, 0).last(), QString(99, u'K'));
    EXPECT_TRUE(prompts.allAnswered());

    sessionTable().clear();
    ASSERT_EQ(host.waitForExit(30000), 0) << host.errorOutput().toStdString();
}

}  // namespace

// The same session under a real X server; the menu pane photographed into
// tests/artifacts (not part of the sources).
TEST(MenuEndToEndScreenshot, MenuPaneUnderXvfb) {
    if (const QString tool = missingXvfbTool(); !tool.isEmpty())
        GTEST_SKIP() << tool.toStdString() << " is not installed: no screenshot of the menu pane";
    const QString shot = artifactPath(QStringLiteral("dashboard-menu.png"));
    QFile::remove(shot);
    QProcessEnvironment env = xvfbChildEnvironment();
    env.insert(QStringLiteral("QORBIN_DASHMENU_SHOT"), shot);
    const XvfbRun run = runUnderXvfb(env, {QStringLiteral("--gtest_filter=MenuEndToEnd.ClicksAndButtonsAnswerTheHostMenu")});
    ASSERT_TRUE(run.ok) << run.output.toStdString();
    EXPECT_FALSE(QImage(shot).isNull());
}
