// kezhost's GUI demo driven by a plain socket client: the switch to host screens only for a
// "QPT" identity, the bytes of every screen (cursor rows, item records, N before W), the
// customer, the date filter, the pick list and the error answered with CR.

#include "hostclient.h"
#include "support/fixtures.h"
#include "support/kezhost_process.h"

namespace {

// Checks the host's GUI output: every cursor address on rows 1 to 24, every item record
// with sixteen attribute fields (a grid cell with its four), every field request (W) after
// a field value (N).
::testing::AssertionResult wellFormed(const QByteArray& out) {
    bool valueSent = false;
    int screens = 0;
    for (qsizetype i = 0; i < out.size(); ++i) {
        if (out[i] != '\x1b' || i + 1 >= out.size()) continue;
        const char kind = out[i + 1];
        if (kind == '=') {
            if (i + 3 >= out.size()) return ::testing::AssertionFailure() << "cut cursor address at " << i;
            const int row = uchar(out[i + 2]) - 31, col = uchar(out[i + 3]) - 31;
            if (row < 1 || row > 24 || col < 1 || col > 80)
                return ::testing::AssertionFailure() << "cursor row " << row << " column " << col << " at " << i;
            qsizetype next = out.indexOf('\x1b', i + 4);
            if (next < 0) next = out.size();
            const QByteArray text = out.mid(i + 4, next - i - 4);
            if (const qsizetype bar = text.indexOf('|'); bar >= 0) {
                const qsizetype fields = text.left(bar).count(',') + 1;
                if (fields != (text.startsWith('L') ? 4 : 16))   // a grid cell: grid, row, column
                    return ::testing::AssertionFailure() << fields << " fields in \"" << text.toStdString() << "\"";
            }
        } else if (kind == '[') {
            const int row = out.mid(i + 2, 2).toInt();
            if (row < 1 || row > 24) return ::testing::AssertionFailure() << "line-drawing row " << row;
        } else if (kind == 'H' && i + 3 < out.size() && out[i + 2] == '\x04') {
            if (out[i + 3] == 'N') valueSent = true;
            if (out[i + 3] == 'W') {
                if (!valueSent) return ::testing::AssertionFailure() << "a W without an N before it at " << i;
                valueSent = false;
            }
            if (out[i + 3] == 'S') ++screens;
        }
    }
    if (!out.endsWith("\x1bZZ")) return ::testing::AssertionFailure() << "no end mark";
    return ::testing::AssertionSuccess() << screens << " screens";
}

class GuiDemoTest : public QorbinTest {
protected:
    // The demo's style: "gui" (the menu as a data screen) or "dashboard" (a host menu).
    virtual QString style() const { return QStringLiteral("gui"); }
    void SetUp() override {
        QorbinTest::SetUp();
        ASSERT_TRUE(host.start({QStringLiteral("--demo"), style(), QStringLiteral("--login"), QStringLiteral("NONE")}))
            << host.error().toStdString();
        ASSERT_TRUE(client.connectTo(host.port(QStringLiteral("telnet"))));
        ASSERT_TRUE(client.negotiate());
        read("ENTER ACCOUNT NAME: ");
        client.send("DEMO\r");
        read("OPERATOR CODE: ");
        client.send("DEMO|demo\r");
        read("WELCOME TO KEZ, Demo Operator\r\n");
        EXPECT_EQ(read("\x1b "), QByteArray("\x1b "));   // the identity request, alone
        EXPECT_TRUE(client.readFor(300).isEmpty());
    }
    QByteArray read(const QByteArray& needle) {
        EXPECT_TRUE(client.readUntil(needle)) << "waited for \"" << needle.toStdString() << "\", got \""
                                              << client.received.toStdString() << "\"";
        return client.take(needle);
    }
    // Sends an answer and returns the host's output up to its end mark, all of it checked.
    QByteArray answer(const QByteArray& bytes) {
        client.send(bytes);
        const QByteArray out = read("\x1bZZ");
        EXPECT_TRUE(wellFormed(out)) << out.toStdString();
        return out;
    }

    KezHostProcess host;
    HostClient client;
};

TEST_F(GuiDemoTest, OtherIdentityGetsTheWyse60Demo) {
    client.send("QPMV1.0.0\r");
    const QByteArray menu = read("\x1b=4,");
    EXPECT_TRUE(menu.contains("KEZ DEMONSTRATION"));
    EXPECT_FALSE(menu.contains("\x1bH\x04"));   // no host command at all
    EXPECT_FALSE(host.waitForEvent(QStringLiteral("demo terminal mode")).isEmpty());
}

TEST_F(GuiDemoTest, HostScreensAnswerTheOperator) {
    // "QPT": the level check, GUI mode, then the menu as a data screen with its field.
    QByteArray out = answer("QPTV1.0.0\r");
    EXPECT_TRUE(out.startsWith("\x1bH\x04V\x04\x1bH\x04G1\x04\x1bH\x04SxMAIN$MENU\x04\x1bH\x04" "F\x04")) << out.toStdString();
    EXPECT_TRUE(out.contains("D4,24,19,7,0,1,,,0,,,,,,,|1. Customer inquiry\r\n"));   // the link button
    EXPECT_TRUE(out.endsWith("\x1bH\x04N0002002\x01\x04\x1bH\x04W10\x04\x1bZZ"));

    // The inquiry: prompts and the upper-case customer field.
    out = answer("1\r");
    EXPECT_TRUE(out.contains("SxCUST$INQUIRY\x04"));
    EXPECT_TRUE(out.contains("\x1bGp\x1b=\"\"I1,2,12,2,0,0,,,0,,,,,,,|Customer No:"));
    EXPECT_TRUE(out.endsWith("\x1bH\x04W12\x04\x1bZZ"));

    // A customer: an in-place update with the grid placed, its cells, the status and the
    // date field, then G2.
    out = answer("1001\r");
    EXPECT_TRUE(out.contains("D5,16,12,9,0,0,R,1,0,,,,,,,|1,250.00\r\n"));
    EXPECT_TRUE(out.contains("G1,2,50,11,0,0,,,1,8379,2160,433,2880,1,,|invoices"));
    EXPECT_TRUE(out.contains("L,1,1,1|INV5001\r\n"));
    EXPECT_TRUE(out.contains("L,1,2,2|01/15/24\r\n"));
    EXPECT_TRUE(out.contains("L,1,3,1|\r\n"));
    EXPECT_TRUE(out.contains("\x1bG4\x1b=\x35\"R1,3,48,22,"));
    EXPECT_TRUE(out.contains("N0008008MM/DD/YY\x01\x04\x1bH\x04W10\x04"));
    EXPECT_FALSE(out.contains("SxCUST$INQUIRY"));   // same slot
    EXPECT_TRUE(out.endsWith("\x1bH\x04G2\x04\x1bZZ"));

    // The date filters the invoices in place; the customer field is asked again.
    out = answer("01/10/24\r");
    EXPECT_TRUE(out.contains("L,1,1,1|INV5002\r\n"));
    EXPECT_TRUE(out.contains("L,1,2,1|\r\n"));
    EXPECT_TRUE(out.contains("1 OPEN SINCE 01/10/24"));
    EXPECT_TRUE(out.endsWith("\x1bH\x04W12\x04\x1bH\x04G2\x04\x1bZZ"));

    // "?": the pick list, a heading per customer with its city; a pick of a city row
    // brings that customer.
    out = answer("?\r");
    EXPECT_TRUE(out.startsWith("\x1bH\x04L1Customers\x01" "1001  ACME HARDWARE LTD~\xfeSPRINGFIELD\xfe"));
    EXPECT_TRUE(out.endsWith("LAKESIDE\xfe\x1bZZ"));   // nothing after the last row
    out = answer("5\r");
    EXPECT_TRUE(out.startsWith("\x1bH\x04L9\x04"));   // the list closed before the screen
    EXPECT_TRUE(out.contains("|CORNER GARAGE\r\n"));
    answer("\r");   // the date left empty: all invoices

    // An unknown customer: the message on row 24, answered with CR; then the field again.
    out = answer("9999\r");
    EXPECT_EQ(out, QByteArray("\x1bH\x04" "EH001024000001CUSTOMER 9999 NOT FOUND\x04\x1bZZ"));
    out = answer("\r");
    EXPECT_TRUE(out.endsWith("\x1bH\x04W12\x04\x1bZZ"));

    // F8 back to the menu; 9 logs off and the host closes the link.
    out = answer("\x01G\r");
    EXPECT_TRUE(out.contains("SxMAIN$MENU"));
    client.send("9\r");
    EXPECT_TRUE(client.waitClosed());
    const QStringList screens = host.events().filter(QStringLiteral(" demo screen "));
    QStringList names;
    for (const QString& s : screens) names.append(s.section(QStringLiteral(" demo screen "), 1));
    EXPECT_EQ(names, (QStringList{QStringLiteral("menu"), QStringLiteral("inquiry"), QStringLiteral("customer 1001"),
                                  QStringLiteral("filter \"01/10/24\""), QStringLiteral("pick list"),
                                  QStringLiteral("customer 1003"), QStringLiteral("filter \"\""),
                                  QStringLiteral("error \"9999\" not found"), QStringLiteral("menu")}));
}

// Choices 3, 4 and 5 of the menu: a screen waiting for a code opens the product (with the
// demo customer's sales history), customer and vendor lookups through the lookup command;
// a pick, a double-click's "$P" and a typed code are shown, an empty answer or F8 goes back.
TEST_F(GuiDemoTest, MenuOpensTheLookupsAndShowsTheirPicks) {
    answer("QPTV1.0.0\r");
    QByteArray out = answer("3\r");
    EXPECT_TRUE(out.contains("\x1bH\x04SxLOOKUP$PRODUCTS\x04"));
    EXPECT_TRUE(out.contains("I1,2,8,5,0,0,,,0,,,,,,,|Product:"));
    EXPECT_TRUE(out.contains("\x1bH\x04XPC100|\x04")) << out.toStdString();
    EXPECT_TRUE(out.endsWith("\x1bH\x04N0012012\x01\x04\x1bH\x04W12\x04\x1bZZ"));
    out = answer("P1000\r");
    EXPECT_TRUE(out.contains("|Received P1000\r\n"));
    EXPECT_TRUE(out.contains("\x1bH\x04XPC100|\x04"));   // opened again for the next pick
    EXPECT_TRUE(out.endsWith("\x1bH\x04W12\x04\x1bH\x04G2\x04\x1bZZ"));
    out = answer("$PP1001\r");
    EXPECT_TRUE(out.contains("|Received P1001 (double-click)\r\n"));
    EXPECT_TRUE(answer("\r").contains("SxMAIN$MENU"));

    out = answer("4\r");
    EXPECT_TRUE(out.contains("SxLOOKUP$CUSTOMERS\x04"));
    EXPECT_TRUE(out.contains("\x1bH\x04XC\x04"));
    EXPECT_TRUE(answer("\x01G\r").contains("SxMAIN$MENU"));   // F8
    out = answer("5\r");
    EXPECT_TRUE(out.contains("SxLOOKUP$VENDORS\x04"));
    EXPECT_TRUE(out.contains("\x1bH\x04XV\x04"));
    out = answer("$VV100\r");
    EXPECT_TRUE(out.contains("|Received V100 (double-click)\r\n"));
    answer("\x01G\r");

    // A click report is no answer; the host menu's print entry is not on this menu.
    client.send("\x02p\r010.05\r");
    EXPECT_TRUE(client.readFor(300).isEmpty());
    EXPECT_TRUE(answer("6\r").startsWith("\x1bH\x04" "EH020017000001Not a menu choice\x04"));
    const QStringList screens = host.events().filter(QStringLiteral(" demo screen lookup "));
    EXPECT_EQ(screens.size(), 3);
    EXPECT_FALSE(host.waitForEvent(QStringLiteral("demo lookup pick \"$PP1001\"")).isEmpty());
    EXPECT_FALSE(host.waitForEvent(QStringLiteral("demo click p 10.5 ignored")).isEmpty());
}

// The dashboard demo: the main menu as a host menu screen (no "$" in its name), its
// entries as menu lines (number and text, key, flag, kind), chosen by number or key; help,
// print, home, the find search and the menu codes of the key indicator settings and the
// task maintenance, each answered in a message box and the menu again.
class HostMenuDemoTest : public GuiDemoTest {
protected:
    QString style() const override { return QStringLiteral("dashboard"); }
};

TEST_F(HostMenuDemoTest, MenuLinesKeysHelpFindAndMenuCodes) {
    QByteArray out = answer("QPTV1.0.0\r");
    EXPECT_TRUE(out.contains("\x1bH\x04SxMAINMENU\x04")) << out.toStdString();
    EXPECT_TRUE(out.contains("\x1b=## 1. Customer inquiry\x04" "CI\x04" "1\x04" "0\r\n"));
    EXPECT_TRUE(out.contains("\x1b=(# 6. Customer list\x04" "CP\x04" "1\x04" "1\r\n"));
    // Numbered 1 up in list order, as the menu pane sends its rows: Log off is 7 here.
    EXPECT_TRUE(out.contains("\x1b=)# 7. Log off\x04" "OFF\x04" "1\x04" "0\r\n"));
    EXPECT_TRUE(out.endsWith("\x1bH\x04N0008008\x01\x04\x1bH\x04W10\x04\x1bZZ"));

    // A key (a shortcut, a history entry) and a number choose alike.
    EXPECT_TRUE(answer("CI\r").contains("SxCUST$INQUIRY"));
    EXPECT_TRUE(answer("\x01G\r").contains("SxMAINMENU"));
    EXPECT_TRUE(answer("pl\r").contains("SxLOOKUP$PRODUCTS"));
    EXPECT_TRUE(answer("\r").contains("SxMAINMENU"));
    EXPECT_TRUE(answer("VL;1\r").contains("SxLOOKUP$VENDORS"));   // a key indicator's drill
    EXPECT_TRUE(answer("\r").contains("SxMAINMENU"));

    struct Case {
        QByteArray sent;
        QByteArray message;   // the message box (E on row 24), then CR brings the menu
    } cases[] = {
        {"?3\r", "EB001024000001Product lookup: the Products pane; a click on a row sends its code."},
        {"^1\r", "EB001024000001Customer inquiry: a customer's address, balance and open invoices."},
        {"%6\r", "EB001024000001The customer list went to the host's printer."},
        {"%3\r", "EH001024000001This entry does not print."},
        {"001825\r", "EB001024000001Key indicator settings are not part of this demo."},
        {"001865\r0000021\r", "EB001024000001Task 0000021: the host's task maintenance is not part of this demo."},
        {"?7\r", "EB001024000001Log off: the host ends the session."},
        {"9\r", "EH001024000001Not a menu choice"},   // Log off's number on the data-screen menu
        {"?9\r", "EH001024000001Not a menu choice"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(answer(c.sent), "\x1bH\x04" + c.message + "\x04\x1bZZ") << c.sent.toStdString();
        EXPECT_TRUE(answer("\r").contains("SxMAINMENU")) << c.sent.toStdString();
    }

    // Find: the entries holding the text, then the menu's field again.
    client.send("FIND_MENU\r");
    out = answer("look\r");
    EXPECT_TRUE(out.startsWith("\x1bH\x04KProduct lookup|PL,Customer lookup|CL,Vendor lookup|VL\x04\x1bG0\x1b=")) << out.toStdString();
    EXPECT_TRUE(out.endsWith("\x1bH\x04W10\x04\x1bZZ"));
    EXPECT_TRUE(answer("HOME\r").contains("SxMAINMENU"));
    client.send("7\r");
    EXPECT_TRUE(client.waitClosed());
}

} // namespace
