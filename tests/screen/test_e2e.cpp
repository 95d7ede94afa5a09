// End to end: kezhost plays the host over Telnet with the scenario gui_screens.txt. The
// operator logs in at the terminal, the host switches to GUI mode and sends a data
// screen and a menu screen; kezhost checks every reply byte, the test checks the model.
#include "core/emulmain.h"
#include "link/receiveroad.h"
#include "link/senddata.h"
#include "link/session.h"
#include "screen/screen.h"
#include "support/hostscenario.h"

#include <QDir>
#include <QFile>
#include "qorbin_sourcedir.h"

class ScreenEndToEnd : public HostScenarioTest<QorbinTest> {};

TEST_F(ScreenEndToEnd, LoginGuiModeDataScreenAndMenuScreen) {
    if (!hostBuilt()) GTEST_SKIP() << "kezhost is not built";
    ASSERT_TRUE(startHost(QStringLiteral("gui_screens.txt")));
    // The operator answers the login prompts at the terminal.
    ASSERT_TRUE(connectAndLogIn());
    ASSERT_TRUE(hostPassed());
    const EMULMAIN& e = emul();

    // The mode switch and the cache.
    EXPECT_EQ(e.guimode, 1);
    EXPECT_EQ(e.screennames[1], "ORDER$ENTRY");
    EXPECT_EQ(e.screennames[2], "MAINMENU");
    EXPECT_EQ(e.screennumber, 2);
    EXPECT_TRUE(e.MENUSON);
    EXPECT_FALSE(e.DATAON);

    // The data screen in slot 1.
    EXPECT_EQ(e.displayitems.value("1:D1-1-2"), "D1,1,9,2,0,0,,0,0,,,,,,,|Customer:");
    EXPECT_EQ(e.displayitems.value("1:D2-12-2"), "D2,12,8,2,0,1,R,1,0,,,,,,,|ACME LTD");
    EXPECT_EQ(e.displaycount[1], 2);
    EXPECT_EQ(e.displaylist.value("1:1"), "D1-1-2");
    EXPECT_EQ(e.displaylist.value("1:2"), "D2-12-2");
    EXPECT_EQ(e.dimitems.value("1:I3-1-4"), "I3,1,4,4,0,0,,0,0|Qty:");
    EXPECT_EQ(e.dimnames[1], "I3-1-4|");
    EXPECT_EQ(e.reverseitems.value("1:1"), "R1,6,5,4|00012");
    EXPECT_EQ(e.reversecount[1], 1);
    // Clearing the menu screen's slot leaves the cells of a grid no cleared screen shows.
    EXPECT_EQ(e.gridcells.value("2:1:3"), "42.50");
    EXPECT_EQ(e.graphicsgrid[1][6].left(4), "\xda\xc4\xc4\xbf");
    EXPECT_EQ(e.graphicsgrid[1][7].left(4), "\xc0\xc4\xc4\xd9");

    // The menu screen: its lines as sent, the highest entry number, its title.
    EXPECT_EQ(e.menulines[0], QByteArray(" 1. Orders\x04ORD\x04" "1\x04" "2\r\n"));
    EXPECT_EQ(e.menulines[1], QByteArray(" 2. Customers\x04" "CUS\x04" "1\x04" "0\r\n"));
    EXPECT_EQ(e.menulines[11], QByteArray("12. Reports\x04REP\x04" "0\x04" "1\r\n"));
    EXPECT_EQ(e.menucount, 12);
    const MenuLine orders = MenuLine::parse(e.menulines[0]);
    EXPECT_EQ(orders.key, "ORD");
    EXPECT_EQ(orders.kind, 2);
    EXPECT_EQ(e.dimitems.value("2:T1-10-0"), "T1,10,9,0|MAIN MENU");
    EXPECT_TRUE(e.dimnames[2].isEmpty());  // the menu screen's model is cleared on each load
}
