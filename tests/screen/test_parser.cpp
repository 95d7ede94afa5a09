// guiemulator: dispatch, positioned text, menu lines, screen starts, popups and the
// common steps, on the plain model (no windows needed).
#include "screentest.h"

#include "screen/screen.h"

using namespace bytes;

class Parser : public ScreenTest {
protected:
    // A data screen in slot 1, storing normal video.
    void dataScreen() {
        command(cmd('S', "xORDER$") + EOT);
        EMULMAIN& e = emul();
        e.termecho = 0;
        e.reversedefault = 0;
        e.videomode = 1;
    }
    void menuScreen() {
        command(cmd('S', "xMAIN") + EOT);
        emul().termecho = 0;
        emul().videomode = 1;
    }
};

TEST_F(Parser, EmptyTokenDoesNothing) {
    EMULMAIN& e = emul();
    e.inputopen = 0;
    e.reversedefault = -1;
    e.videomode = 1;
    EXPECT_EQ(feed(""), "");
    EXPECT_EQ(e.inputopen, 0);
    EXPECT_EQ(e.videomode, 1);
}

TEST_F(Parser, PositionedTextOnADataScreenIsStoredAtTheCursor) {
    dataScreen();
    EMULMAIN& e = emul();
    e.inputopen = 0;
    // The token loses its line ends; being an escape sequence it is not stored again.
    EXPECT_EQ(feed(at(4, 6) + "D1,5,10,3|Name:\r\n"), at(4, 6) + "D1,5,10,3|Name:");
    EXPECT_EQ(e.cursorrow, 4);
    EXPECT_EQ(e.cursorcol, 6);
    EXPECT_EQ(e.textrow, 4);
    EXPECT_EQ(e.textcol, 6);
    EXPECT_EQ(e.displayitems.value("1:D1-5-3"), "D1,5,10,3|Name:");
    EXPECT_EQ(e.inputopen, -1);
}

TEST_F(Parser, TextThatIsNotAnItemOrSitsOffTheScreenIsNotStored) {
    EMULMAIN& e = emul();
    // Neither screen flag: nothing is stored, whatever the text.
    e.cursorrow = 3;
    e.cursorcol = 1;
    e.videomode = 1;
    e.termecho = 0;
    feed("D1,5,10,3|Name");
    feed("|  ");
    EXPECT_TRUE(e.displayitems.isEmpty());

    dataScreen();
    e.cursorrow = 3;
    e.cursorcol = 1;
    EXPECT_EQ(feed("|  "), "");
    feed(ESC + "Zfoo,1,2,3|text");  // a token that begins with ESC is never text
    feed(ESC + "d" + "1,2,3,4|x");     // ESC "d" without "#" goes on unchanged
    EXPECT_TRUE(e.displayitems.isEmpty());
    EXPECT_EQ(e.dimitems.size() + e.reverseitems.size(), 0);
    feed("D1,5,10,3|Plain");
    EXPECT_EQ(e.displayitems.value("1:D1-5-3"), "D1,5,10,3|Plain");
}

TEST_F(Parser, ShortCursorAddressesMoveNothingAndSubHomesTheCursor) {
    dataScreen();
    EMULMAIN& e = emul();
    e.cursorrow = 5;
    e.cursorcol = 7;
    feed(ESC + "=" + char(40));
    EXPECT_EQ(e.cursorrow, 5);
    EXPECT_EQ(e.cursorcol, 7);
    feed(at(9, 9) + SUB + "\r\n");
    EXPECT_EQ(e.cursorrow, 1);
    EXPECT_EQ(e.cursorcol, 1);
    EXPECT_TRUE(e.displayitems.isEmpty());
    // A column below the first becomes 1 only when negative.
    feed(ESC + "=" + char(35) + char(10));
    EXPECT_EQ(e.cursorcol, 1);
    EXPECT_EQ(e.cursorrow, 4);
    feed(ESC + "=" + char(35) + char(31));
    EXPECT_EQ(e.cursorcol, 0);
}

TEST_F(Parser, DecimalCursorAddress) {
    dataScreen();
    EMULMAIN& e = emul();
    feed(ESC + "a12R40C" + "D7,39,4,11|Qty");
    EXPECT_EQ(e.cursorrow, 12);
    EXPECT_EQ(e.cursorcol, 40);
    EXPECT_EQ(e.displayitems.value("1:D7-39-11"), "D7,39,4,11|Qty");
    feed(ESC + "a3R5");  // no "C": the column runs to the end
    EXPECT_EQ(e.cursorrow, 3);
    EXPECT_EQ(e.cursorcol, 5);
    feed(ESC + "a7C5");  // no "R": both 0
    EXPECT_EQ(e.cursorrow, 0);
    EXPECT_EQ(e.cursorcol, 0);
    prompts.expectMsg(QStringLiteral("WHAT "));
    feed(ESC + "a2R2Cabc");  // a cleaned text of three characters on a data screen
    prompts.expectMsg(QStringLiteral("ERROR 6 Overflow in 16 of guiemulator"), vbIgnore);
    feed(ESC + "a99999R1Cx");
}

TEST_F(Parser, MenuLinesAreKeptAsSentAndRaiseMenucount) {
    menuScreen();
    EMULMAIN& e = emul();
    const QByteArray entry = QByteArray("12. Customer orders") + EOT + "ORD" + EOT + "1" + EOT + "2\r\n";
    EXPECT_EQ(feed(at(5, 3) + entry), at(5, 3) + entry);
    EXPECT_EQ(e.menulines[11], entry);
    EXPECT_EQ(e.menucount, 12);
    EXPECT_TRUE(e.displayitems.isEmpty());
    EXPECT_TRUE(e.dimitems.isEmpty());

    feed(at(6, 3) + " 7 no period" + EOT + "K" + EOT + "1" + EOT + "0");
    EXPECT_EQ(e.menucount, 12);
    EXPECT_TRUE(e.menulines[6].isEmpty());
    feed(at(6, 3) + " 7x" + EOT);
    EXPECT_TRUE(e.menulines[6].isEmpty());
    feed(at(7, 3) + " 9. Reports" + EOT + "R" + EOT + "1" + EOT + "1");
    EXPECT_EQ(e.menucount, 12);
    EXPECT_EQ(e.menulines[8], QByteArray(" 9. Reports") + EOT + "R" + EOT + "1" + EOT + "1");

    // A line without EOT is screen text under the dim attribute.
    e.reversedefault = 0;
    feed(at(2, 10) + "T1,9,5,1|Title\r\n");
    EXPECT_EQ(e.dimitems.value("1:T1-9-1"), "T1,9,5,1|Title");
    EXPECT_EQ(e.dimnames[1], "T1-9-1|");
    prompts.expectMsg(QStringLiteral("WHAT "));
    feed(at(3, 10) + "abc");
}

TEST_F(Parser, MenuCountGoesBackToZeroWhenAScreenStarts) {
    menuScreen();
    feed(at(5, 3) + "12. x" + EOT + "k" + EOT + "1" + EOT + "0");
    ASSERT_EQ(emul().menucount, 12);
    feed("x" + SUB + "body");  // a data screen starts
    EXPECT_EQ(emul().menucount, 0);
}

TEST_F(Parser, ScreenStartRules) {
    EMULMAIN& e = emul();
    e.termecho = 0;
    // Screen clear while no screen is on: no flag changes, the token goes on.
    EXPECT_EQ(feed(SUB + "\r"), SUB + "\r");
    EXPECT_FALSE(e.DATAON || e.MENUSON);

    dataScreen();
    e.reversedefault = 0;
    e.termecho = 0;
    feed(SUB);  // a lone SUB changes no flag
    EXPECT_TRUE(e.DATAON);
    EXPECT_EQ(e.reversedefault, 0);

    // Second character SUB, ending CR LF SUB: a menu screen starts.
    feed(QByteArray("x") + SUB + "\r\n" + SUB);
    EXPECT_TRUE(e.MENUSON);
    EXPECT_FALSE(e.DATAON);
    EXPECT_EQ(e.reversedefault, 0);

    // Second-to-last character EOT: nothing starts.
    feed(QByteArray("x") + SUB + "a" + EOT + "b");
    EXPECT_TRUE(e.MENUSON);

    // Any other ending: a data screen starts and nothing of the token is stored.
    EXPECT_EQ(feed(QByteArray("x") + SUB + "D1,1,1,1|x"), "");
    EXPECT_TRUE(e.DATAON);
    EXPECT_FALSE(e.MENUSON);
    EXPECT_EQ(e.reversedefault, -1);
    EXPECT_EQ(e.videomode, 3);

    // Screen clear on a screen: the slot's lists are emptied and echo stops.
    e.cursorrow = 3;
    e.cursorcol = 1;
    e.videomode = 1;
    store(1, 3, 1, "D1,5,10,3|Name");
    e.termecho = -1;
    EXPECT_EQ(feed(SUB + "\r\n"), "");
    EXPECT_EQ(e.displaycount[1], 0);
    EXPECT_EQ(e.termecho, 0);
    EXPECT_TRUE(e.DATAON);

    // A cursor address still ending SUB CR LF after its first SUB was cut off turns
    // the data screen on.
    e.DATAON = false;
    e.MENUSON = false;
    feed(at(2, 2) + SUB + "\r\n");
    EXPECT_FALSE(e.DATAON);
    feed(at(2, 2) + SUB + "abcd" + SUB + "\r\n");
    EXPECT_TRUE(e.DATAON);
    EXPECT_FALSE(e.MENUSON);
}

TEST_F(Parser, ReverseDefaultMakesTheNextItemsReverse) {
    dataScreen();
    EMULMAIN& e = emul();
    e.reversedefault = -1;
    feed(ESC + "G0");  // an attribute lasts only for the rest of its own call
    EXPECT_EQ(e.videomode, 3);
    feed(at(3, 2) + "R1,1,4,2|Rev1");
    feed(at(4, 2) + "R2,1,4,3|Rev2");
    EXPECT_EQ(e.reverseitems.value("1:1"), "R1,1,4,2|Rev1");
    EXPECT_EQ(e.reverselist[1], " 1| 2|");
}

TEST_F(Parser, EscStxControlsAreSwallowed) {
    dataScreen();
    EMULMAIN& e = emul();
    e.cursorrow = 3;
    e.cursorcol = 2;
    EXPECT_EQ(feed(ESC + "\x02" + "1"), "");
    EXPECT_EQ(feed(ESC + "\x02" + "1D4,1,4,2|Text"), "D4,1,4,2|Text");
    EXPECT_EQ(e.displayitems.value("1:D4-1-2"), "D4,1,4,2|Text");
}

TEST_F(Parser, TransparentPrintStartEndsTheCall) {
    dataScreen();
    EMULMAIN& e = emul();
    e.inputopen = 0;
    EXPECT_EQ(feed(ESC + "d#" + "\x12" + "print me"), "");
    EXPECT_EQ(e.printing, 1);
    EXPECT_EQ(e.printtransparent, 1);
    EXPECT_EQ(e.printbuffer, "print me");
    EXPECT_EQ(e.inputopen, 0);
    feed(ESC + "d#" + "rest");
    EXPECT_EQ(e.printbuffer, "rest");
}

TEST_F(Parser, IdentityRequestAlwaysAnswersQpt) {
    EMULMAIN& e = emul();
    e.termecho = 0;
    e.hostversion = 0;
    e.dashdefault = 0;
    EXPECT_EQ(feed(ESC + " rest"), "rest");
    e.hostversion = 6;
    e.dashdefault = 1;
    feed(ESC + " ");
    const QByteArray version = QByteArray::number(QORBIN_VERSION_MAJOR) + '.' +
                               QByteArray::number(QORBIN_VERSION_MINOR) + '.' +
                               QByteArray::number(QORBIN_VERSION_PATCH);
    EXPECT_EQ(sent(), "QPT\rQPTV" + version + "\r");
    EXPECT_EQ(e.loginstate, 5);
    EXPECT_EQ(e.guimode, 1);
}

TEST_F(Parser, ColumnModeOnlyOutsideThePopupSlot) {
    EMULMAIN& e = emul();
    e.termecho = 0;
    e.screencolumns = 84;
    e.popupscreen = 0;
    e.screennumber = 0;
    EXPECT_EQ(feed(ESC + "`;rest"), "rest");
    EXPECT_EQ(e.screencolumns, 84);
    e.screennumber = 2;
    feed(ESC + "`;");
    EXPECT_EQ(e.screencolumns, 137);
    feed(ESC + "`[");
    EXPECT_EQ(e.screencolumns, 105);
    feed(ESC + "`:");
    EXPECT_EQ(e.screencolumns, 84);
    e.screennumber = 0;
    e.MENUSON = true;
    e.dashdefault = 1;
    feed(ESC + "`;");
    EXPECT_EQ(e.screencolumns, 137);
}

TEST_F(Parser, ReturnToLastTextPlaceRebuildsTheAddress) {
    EMULMAIN& e = emul();
    e.termecho = 0;
    EXPECT_EQ(feed(ESC + "qabc"), ESC + "=" + char(31) + char(31) + "abc");
    e.textrow = 5;
    e.textcol = 9;
    EXPECT_EQ(feed(ESC + "q"), at(5, 9));
}

TEST_F(Parser, AnsiCursorPositionFeedsOnlyTheLineDrawing) {
    dataScreen();
    EMULMAIN& e = emul();
    e.cursorrow = 6;
    e.cursorcol = 2;
    feed(ESC + "[H" + "\xc4\xc4");  // no ";": the cursor stays
    EXPECT_EQ(e.cursorrow, 6);
    EXPECT_EQ(e.graphicsgrid[1][6].mid(1, 2), "\xc4\xc4");
    feed(ESC + "[08;10H" + "\xb3" + "\r");
    EXPECT_EQ(e.cursorrow, 8);
    EXPECT_EQ(e.cursorcol, 10);
    EXPECT_EQ(e.graphicsgrid[1][8].at(9), '\xb3');
    EXPECT_TRUE(e.displayitems.isEmpty());
}

TEST_F(Parser, BoxCharactersInTextRunsAreCapturedBeforeStoring) {
    dataScreen();
    EMULMAIN& e = emul();
    e.videomode = 4;
    feed(at(3, 5));
    feed("\xda\xc4\xbf");  // text whose first character is a box character
    EXPECT_EQ(e.graphicsgrid[1][3].mid(4, 3), "\xda\xc4\xbf");
    EXPECT_EQ(e.dimitems.value("1:P-5-2"), "P,5,3,2,0,0,0,L,0,,,,,,,,,H,|   ");
    feed("\xc3" "abc");
    EXPECT_EQ(e.graphicsgrid[1][3].at(4), '\xc3');
    EXPECT_EQ(e.dimitems.value("1:P-5-2"), "P,5,4,2,0,0,0,L,0,,,,,,,,,H,| abc");
}

TEST_F(Parser, PopupFrameAndEnd) {
    dataScreen();
    EMULMAIN& e = emul();
    e.cursorrow = 4;
    e.cursorcol = 10;
    // The current slot is the popup's base: only the frame's rows and columns change.
    e.popupbase = 1;
    e.popupscreen = 0;
    e.shownscreen = 7;
    feed(ESC + "cG" + char(12 + 31) + char(40 + 31));
    EXPECT_EQ(e.popuptop, 4);
    EXPECT_EQ(e.popupleft, 10);
    EXPECT_EQ(e.popupbottom, 12);
    EXPECT_EQ(e.popupright, 40);
    EXPECT_EQ(e.popupscreen, 0);
    EXPECT_EQ(e.shownscreen, 7);

    e.popupbase = 0;
    e.basescreen = 5;
    feed(ESC + "cG" + char(12 + 31) + char(40 + 31));
    EXPECT_EQ(e.popupscreen, 1);
    EXPECT_EQ(e.popupbase, 5);
    EXPECT_EQ(e.shownscreen, 0);

    // A short frame command records nothing.
    feed(ESC + "cG" + char(50));
    EXPECT_EQ(e.popupbottom, 12);

    store(1, 3, 1, "D1,5,10,3|In popup");
    e.shownscreen = 7;
    feed(ESC + "+");
    EXPECT_EQ(e.basescreen, 5);
    EXPECT_EQ(e.popupbase, 0);
    EXPECT_EQ(e.shownscreen, 0);
    EXPECT_EQ(e.displaycount[1], 0);

    // On a menu screen the popup end only hides the input fields.
    menuScreen();
    e.popupbase = 3;
    e.basescreen = 4;
    e.menucount = 6;
    feed(ESC + "+");
    EXPECT_EQ(e.popupbase, 3);
    EXPECT_EQ(e.basescreen, 4);
    EXPECT_EQ(e.menucount, 0);
}

TEST_F(Parser, HostCommandsRunThroughTheParser) {
    EMULMAIN& e = emul();
    e.termecho = 0;
    EXPECT_EQ(feed(cmd('Q', "xCUST$") + EOT), "");
    EXPECT_EQ(feed(cmd('Q', "xCUST$") + EOT), "");
    EXPECT_EQ(sent(), QByteArray("0\r" "1\r"));
    EXPECT_TRUE(e.DATAON);
    // Letters not built yet (and no letter at all) leave the token as it is.
    EXPECT_EQ(feed(cmd('Z', "abc")), cmd('Z', "abc"));
    EXPECT_EQ(feed(cmd('O', "abc")), cmd('O', "abc"));
    EXPECT_EQ(feed(ESC + "H" + EOT), ESC + "H" + EOT);
}

TEST_F(Parser, ListTextGoesToTheListFillerAndIsNotStored) {
    dataScreen();
    EMULMAIN& e = emul();
    e.cursorrow = 3;
    e.cursorcol = 1;
    e.listactive = -1;
    e.listmode = 1;
    e.inputopen = 0;
    EXPECT_EQ(feed("Heading~" + FMK + "D1,1,1,1|entry" + FMK + "tail"), "tail");
    EXPECT_TRUE(e.displayitems.isEmpty());
    EXPECT_EQ(e.inputopen, 0);  // the call ended with the filler
    EXPECT_EQ(feed(ESC + "G0"), ESC + "G0");  // an escape sequence never reaches the filler
}
