// The command bar against kezhost's scenario gui_commandbar.txt: an operator of the SALES
// menu set logs in, the host shows a menu screen in GUI mode and the test clicks the
// bar's host menu commands, function keys and key items; on a data screen a host menu
// command sends nothing, then Terminal Mode and Paste. kezhost checks every byte.
//
// With QORBIN_COMMANDBAR_SHOT set (the Xvfb run of test_commandbar_screenshot.cpp) the
// main window with the SALES bar is also photographed into that file.
#include "core/emulmain.h"
#include "dashboard/dashpanes.h"
#include "link/receiveroad.h"
#include "link/senddata.h"
#include "link/session.h"
#include "platform/commandbars/commandbars.h"
#include "platform/termctl/termwind.h"
#include "shell/dataform.h"
#include "shell/kez.h"
#include "support/hostscenario.h"
#include "terminal/terminal.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMdiSubWindow>
#include <QScreen>
#include <QTest>
#include "qorbin_sourcedir.h"

class CommandBarEndToEnd : public HostScenarioTest<ShellTest> {};

TEST_F(CommandBarEndToEnd, SalesBarAgainstAHostMenuScreen) {
    ASSERT_TRUE(startHost(QStringLiteral("gui_commandbar.txt")));

    // The operator of the SALES menu set, keep-alives off.
    setting(QStringLiteral("Operator"), QStringLiteral("SALESOP"));
    setting(QStringLiteral("ShowTopMenu"), QStringLiteral("1"));
    setting(QStringLiteral("SendKeepAlives"), 0);
    kez().show();
    Dataform& d = dataform();
    d.subWindow()->showMaximized();
    CommandBars& bars = *d.FKEYBAR;
    CommandBarControl* orders = bars.findControl(std::nullopt, 1110);
    CommandBarControl* customers = bars.findControl(std::nullopt, 1111);
    ASSERT_NE(orders, nullptr);
    ASSERT_NE(customers, nullptr);
    EXPECT_EQ(orders->caption(), QStringLiteral("Orders"));

    if (const QString shot = qEnvironmentVariable("QORBIN_COMMANDBAR_SHOT"); !shot.isEmpty()) {
        QWidget* top = &kez();
        top->setGeometry(QRect(0, 0, 1100, 520));
        top->raise();
        top->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(top));
        QTest::qWait(300);
        const QPoint at = top->mapToGlobal(QPoint(0, 0));
        const QImage pixels =
            top->screen()->grabWindow(0, at.x(), at.y(), top->width(), top->height()).toImage();
        ASSERT_FALSE(pixels.isNull());
        QDir().mkpath(QFileInfo(shot).absolutePath());
        EXPECT_TRUE(pixels.save(shot)) << shot.toStdString();
    }

    EMULMAIN& e = emul();
    e.receiveidle = 1;  // as Main leaves it
    e.keepalive = 0;
    ASSERT_TRUE(connectAndLogIn(10));

    // The menu screen.
    const bool menuShown = waitUntil([&] { return e.MENUSON && e.menucount == 2; }, 15000);
    if (!menuShown) host.waitForExit(40000);
    ASSERT_TRUE(menuShown) << "idle " << e.receiveidle << " held " << e.HOLDTEXT.size() << " session " << e.sessionnumber << " slot " << e.screennumber << " " << e.screennames[1].toStdString() << " MENUSON " << e.MENUSON << " guimode " << e.guimode << "\nshown: " << shown.toStdString()
        << "\nhost: " << host.errorOutput().toStdString() << "\nevents: " << host.events().join(u'\n').toStdString();
    QTest::qWait(200);
    orders->execute();
    customers->execute();
    bars.bar(1)->control(3)->execute();
    bars.bar(2)->control(4)->execute();
    bars.findControl(BarControlType::Popup, 1052)->commandBar()->control(4)->execute();
    e.hostversion = 10;
    bars.bar(1)->control(10)->execute();
    bars.findControl(std::nullopt, 1101)->execute();

    // The data screen.
    ASSERT_TRUE(waitUntil([&] { return e.DATAON && !e.MENUSON && e.screennumber == 2; }, 15000))
        << host.errorOutput().toStdString();
    QTest::qWait(200);
    orders->execute();
    bars.findControl(std::nullopt, 1094)->execute();
    EXPECT_EQ(e.guimode, 0);
    ASSERT_TRUE(d.termwind->isVisible());
    QGuiApplication::clipboard()->setText(QStringLiteral("AB\r\nCD\r\n"));
    bars.findControl(std::nullopt, 1054)->execute();

    ASSERT_TRUE(waitUntil([&] { return GetTerm().contains("PASTE RECEIVED"); }, 15000))
        << host.errorOutput().toStdString();
    sessionTable().clear();
    EXPECT_TRUE(hostPassed(15000));
}
