// Start-up values of the shared state block.
#include "core/emulmain.h"
#include "support/fixtures.h"

#include <QRegularExpression>
#include <algorithm>
#include <map>

// Checks what the shared block from emul() holds before anything has used it: the key strings, the
// line-drawing table, the palette, the numeric and text fields, the fonts, the lists and the first
// log line. The tests only read the block, so they depend on the fixture handing it over in its
// start-up state. Tables are compared slot by slot with values spelled out here, so a change to a
// default has to be made in both places.
class State : public QorbinTest {};

// Each string is three bytes: 0x01, one character, carriage return. Slot 0 stays empty so that the
// index equals the key number; key 1, for example, gives 0x01, '@', CR.
TEST_F(State, FunctionKeyStringsAreCtrlACharacterCr) {
    const auto& f = emul().fkeydefault;
    EXPECT_TRUE(f[0].isEmpty());
    // Keys 1..12 carry Chr(64)..Chr(75), keys 13..24 Chr(96)..Chr(107).
    const char middle[25] = {0,   '@', 'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'J', 'K',
                             '`', 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j', 'k'};
    for (int n = 1; n <= 24; ++n) {
        SCOPED_TRACE(n);
        // The character is appended separately because a hex escape takes in every hex digit after
        // it: "\x01A" would be the single byte 0x1A, not 0x01 followed by 'A'.
        EXPECT_EQ(f[n], QByteArray("\x01") + middle[n] + '\r');
    }
    // Keys 12 and 13 are the seam where the characters jump from 75 to 96. Neither 'K' nor '`' is
    // a hex digit, so these literals can be written in one piece.
    EXPECT_EQ(f[12], QByteArray("\x01K\r"));
    EXPECT_EQ(f[13], QByteArray("\x01`\r"));
}

// Row 1 holds a character code and row 2 the character paired with it in the same column; row 0
// stays zero. Column 1, for example, holds 218 and '2', which compares as 50.
TEST_F(State, LineDrawTableHoldsElevenPcWysePairs) {
    const auto& t = emul().linedrawtable;
    const int pairs[11][2] = {{218, '2'}, {192, '1'}, {191, '3'}, {217, '5'}, {196, ':'}, {179, '6'},
                              {195, '4'}, {180, '9'}, {197, '8'}, {194, '0'}, {193, '='}};
    // Pairs sit in columns 1 to 11, one higher than their index in the list above. Column 0 and
    // columns 12 to 18 must be zero.
    for (int c = 0; c <= 18; ++c) {
        SCOPED_TRACE(c);
        EXPECT_EQ(t[0][c], 0);
        if (c >= 1 && c <= 11) {
            EXPECT_EQ(t[1][c], pairs[c - 1][0]);
            EXPECT_EQ(t[2][c], pairs[c - 1][1]);
        } else {
            EXPECT_EQ(t[1][c], 0);
            EXPECT_EQ(t[2][c], 0);
        }
    }
}

TEST_F(State, PaletteHasRowsToHundredBackThenForeAllZero) {
    const auto& p = emul().attrpalette;
    // The size is asserted first because the loop below would pass without checking anything on an
    // empty palette. 101 rows means the indexes 0 to 100 are valid.
    ASSERT_EQ(p.size(), 101u);
    for (const auto& row : p) {
        EXPECT_EQ(row[1], 0);  // back colour
        EXPECT_EQ(row[2], 0);  // fore colour
    }
}

TEST_F(State, FixedStartValues) {
    const EMULMAIN& e = emul();
    const std::pair<const char*, double> numbers[] = {
        {"reservedheight", e.reservedheight}, {"fontstep", e.fontstep},
        {"rowoffset", e.rowoffset},           {"scaleflag", e.scaleflag},
        {"screencolumns", e.screencolumns},   {"shownscreen", e.shownscreen},
        {"popupscreen", e.popupscreen},       {"popupbase", e.popupbase},
        {"rendering", e.rendering},           {"resizing", e.resizing},
        {"unloadstate", e.unloadstate},       {"sessionnumber", e.sessionnumber},
        {"hostversion", e.hostversion},       {"receiveidle", e.receiveidle},
        {"CHECKZZ", e.CHECKZZ},               {"printing", e.printing},
        {"printtransparent", e.printtransparent}, {"recdcount", e.recdcount},
        {"termecho", e.termecho},             {"MENUSON", e.MENUSON},
        {"DATAON", e.DATAON},                 {"operatorsent", e.operatorsent},
        {"inputopen", e.inputopen},           {"uppercaseinput", e.uppercaseinput},
        {"skipimageclick", e.skipimageclick}, {"skiplistclick", e.skiplistclick},
        {"downlinefeed", e.downlinefeed},     {"prodloaded", e.prodloaded},
        {"salesloaded", e.salesloaded},       {"custloaded", e.custloaded},
        {"vendloaded", e.vendloaded},         {"prodpanewidth", e.prodpanewidth},
        {"prodpaneheight", e.prodpaneheight}, {"docchanged", e.docchanged},
        {"scanbusy", e.scanbusy},             {"uploadresult", e.uploadresult},
        {"debugon", e.debugon},               {"erroranswer", e.erroranswer},
        {"keepalive", e.keepalive},           {"desktopwindow", double(e.desktopwindow)},
    };
    // Lists only the fields that do not start at zero. A new field that starts at zero needs just
    // a row in numbers; any other needs an entry here too. An entry without a row in numbers is
    // never checked.
    const std::map<std::string, double> expected = {
        {"reservedheight", 2900}, {"scaleflag", 1},      {"screencolumns", 84}, {"shownscreen", 999},
        {"sessionnumber", 1},     {"receiveidle", 1},    {"CHECKZZ", 1},        {"termecho", -1},
        {"inputopen", -1},        {"prodpanewidth", 400}, {"prodpaneheight", 500},
    };
    for (const auto& [name, value] : numbers) {
        const auto it = expected.find(name);
        // A name not found in the map is expected to be 0, so fontstep is compared with 0 and
        // termecho with -1. The name is printed because all fields share this one line.
        EXPECT_EQ(value, it == expected.end() ? 0.0 : it->second) << name;
    }
    // These two are kept as text, so they are compared as bytes and stay out of the numeric table.
    EXPECT_EQ(e.fieldcounter, QByteArray("1"));
    EXPECT_EQ(e.lookupcustomer, QByteArray("9999999"));
    EXPECT_TRUE(e.lastanswered.isEmpty());
    EXPECT_TRUE(e.typeahead.isEmpty());
    EXPECT_TRUE(e.hostsession.isEmpty());
    EXPECT_TRUE(e.captiontext.isEmpty());
    EXPECT_TRUE(e.operatorref.isEmpty());
}

TEST_F(State, FontsStoresSlotZeroAndStartLog) {
    const EMULMAIN& e = emul();
    EXPECT_EQ(e.largefont.face, QStringLiteral("Lucida Console"));
    EXPECT_EQ(e.largefont.size, 13);
    EXPECT_TRUE(e.largefont.bold);
    EXPECT_EQ(e.smallfont.face, QStringLiteral("Lucida Console"));
    EXPECT_EQ(e.smallfont.size, 10);
    EXPECT_TRUE(e.smallfont.bold);

    EXPECT_TRUE(e.dimindex.isEmpty() && e.reverseindex.isEmpty() && e.normalindex.isEmpty());
    EXPECT_TRUE(e.dimitems.isEmpty() && e.reverseitems.isEmpty() && e.displayitems.isEmpty());
    EXPECT_TRUE(e.boxheight.isEmpty() && e.boxleft.isEmpty() && e.boxtop.isEmpty() && e.boxwidth.isEmpty());
    EXPECT_TRUE(e.dimloaded.isEmpty() && e.normalloaded.isEmpty() && e.reverseloaded.isEmpty() &&
                e.linkloaded.isEmpty() && e.imageloaded.isEmpty());
    EXPECT_TRUE(e.gridcells.isEmpty() && e.itemlist.isEmpty() && e.displaylist.isEmpty());

    // Slot 0 carries a name no printable host screen name can equal; 1..52 are empty.
    ASSERT_FALSE(e.screennames[0].isEmpty());
    EXPECT_TRUE(std::any_of(e.screennames[0].begin(), e.screennames[0].end(), [](char c) { return c < 0x20; }));
    for (int s = 1; s <= 52; ++s) EXPECT_TRUE(e.screennames[s].isEmpty()) << s;

    EXPECT_TRUE(e.startuplog.endsWith(" KEZ-VO Load started. \r\n")) << e.startuplog.constData();
    // The log must begin with a 12-hour time whose hour may be one digit: "9:05:07 AM KEZ"
    // matches, "09:05:07 KEZ" does not.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{1,2}:\\d\\d:\\d\\d [AP]M KEZ"))
                    .match(QString::fromLatin1(e.startuplog))
                    .hasMatch())
        << e.startuplog.constData();
}
