// The screen cache (screencheck through the Q, S and F commands), slot wiping, and the
// line-drawing capture.
#include "screentest.h"

#include "commands/commands.h"
#include "interaction/yarlist.h"
#include "screen/screen.h"

using namespace bytes;

namespace {
// The name starts at the sixth character: ESC, H, EOT, the letter and one filler stand before it,
// and the EOT after it ends it.
QByteArray query(const QByteArray& name) { return cmd('Q', "x" + name + EOT); }
// Whatever follows the closing EOT is not the command's, and must be left in worktext for the next
// step.
QByteArray load(const QByteArray& name, const QByteArray& rest = {}) { return cmd('S', "x" + name + EOT + rest); }
}  // namespace

class ScreenCache : public ScreenTest {};

TEST_F(ScreenCache, QueryAnswersZeroForNewNamesAndOneForCachedNames) {
    EMULMAIN& e = emul();
    // Both start at -1 so that the zeros expected below can only come from the query.
    e.termecho = -1;
    e.reversedefault = -1;
    EXPECT_EQ(command(query("ORDER$")), "");
    EXPECT_EQ(e.screennumber, 1);
    EXPECT_EQ(e.screennames[1], "ORDER$");
    EXPECT_EQ(e.termecho, 0);
    EXPECT_EQ(e.reversedefault, 0);
    EXPECT_EQ(e.cursorcol, 1);
    EXPECT_EQ(e.cursorrow, 0);
    EXPECT_EQ(e.videomode, 2);

    command(query("MAIN"));
    command(query("ORDER$"));
    command(query("order$"));  // case counts
    // The replies of all four queries, the first one included: ORDER$ is new, MAIN is new, ORDER$
    // is found in slot 1, and order$ is new and takes slot 3.
    EXPECT_EQ(sent(), QByteArray("0\r" "0\r" "1\r" "0\r"));
    EXPECT_EQ(e.screennumber, 3);
    EXPECT_EQ(FindScreenNumber("ORDER$"), 1);
    EXPECT_EQ(FindScreenNumber("nothing"), -1);
}

TEST_F(ScreenCache, LoadAndDisplayNeverReply) {
    EMULMAIN& e = emul();
    EXPECT_EQ(command(load("ORDER$", "rest")), "rest");
    EXPECT_EQ(e.screennumber, 1);
    e.worktext = cmd('D', "xNEW$") + '\x01' + "lines";
    // The terminator is the argument: here the name ends at \x01 instead of EOT, so NEW$ is taken
    // and the lines after it are not part of it.
    screencheck(QByteArray(1, '\x01'));
    EXPECT_EQ(e.screennumber, 2);
    EXPECT_EQ(e.screennames[2], "NEW$");
    EXPECT_TRUE(sent().isEmpty());
}

TEST_F(ScreenCache, DataScreenNameKeepsTheModelAndMenuNameClearsIt) {
    EMULMAIN& e = emul();
    e.menucount = 5;
    command(load("ORDER$"));
    store(1, 3, 1, "D1,5,10,3|Name");
    // The flags are turned the wrong way by hand, so the second load of the same name has to set
    // them again, while the display count of 1 shows that the slot was not emptied.
    e.DATAON = false;
    e.MENUSON = true;
    e.menucount = 5;
    command(load("ORDER$"));
    EXPECT_TRUE(e.DATAON);
    EXPECT_FALSE(e.MENUSON);
    EXPECT_EQ(e.menucount, 0);
    EXPECT_EQ(e.displaycount[1], 1);

    // A menu load also forgets which slot is on show; 7 is there only to be seen going to 0.
    e.shownscreen = 7;
    command(load("MAINMENU"));
    EXPECT_TRUE(e.MENUSON);
    EXPECT_FALSE(e.DATAON);
    EXPECT_EQ(e.shownscreen, 0);
    store(1, 3, 1, "D1,5,10,3|Menu item");
    command(load("MAINMENU"));
    EXPECT_EQ(e.displaycount[2], 0);  // a menu screen starts from an empty model
}

TEST_F(ScreenCache, NameRunsToTerminatorOrToTheLastCharacterLessOne) {
    EMULMAIN& e = emul();
    EXPECT_EQ(command(cmd('S', "xABCD")), cmd('S', "xABCD"));  // no EOT: the token stays whole
    // With no terminator the last character is left off: after the filler x, ABCD gives ABC.
    EXPECT_EQ(e.screennames[1], "ABC");
    command(cmd('S', EOT + "ABC"));  // a terminator at the fifth character itself does not count
    EXPECT_EQ(e.screennames[2], "AB");
    // The filler alone leaves no character for a name, which is an error and not an empty name.
    prompts.expectMsg(QStringLiteral("ERROR 5 No screen name in screencheck"), vbIgnore);
    command(cmd('S', "x"));
}

TEST_F(ScreenCache, RingTakesSlotsInTurnWrapsAndSparesTheSlotOnShow) {
    EMULMAIN& e = emul();
    // Fills the ring exactly: slots 1 to 51 are handed out in turn, and slot 0 is never among
    // them.
    for (int i = 1; i <= 51; ++i) {
        command(load("S" + QByteArray::number(i) + "$"));
        ASSERT_EQ(e.screennumber, i);
    }
    // Leftovers of the old screen in slot 1, of three kinds, which the next load must wipe before
    // the slot serves another name.
    e.graphicsgrid[1][3] = QByteArray(GraphicsColumns, char(196));
    e.dimnames[1] = "x|";
    e.itemcount[1] = 4;
    command(load("S52$"));
    EXPECT_EQ(e.screennumber, 1);
    EXPECT_EQ(e.screennames[1], "S52$");
    EXPECT_EQ(FindScreenNumber("S1$"), -1);
    EXPECT_EQ(e.graphicsgrid[1][3], QByteArray(GraphicsColumns, ' '));
    EXPECT_TRUE(e.dimnames[1].isEmpty());
    EXPECT_EQ(e.itemcount[1], 0);

    // Slot 3 on show: the name after the one in slot 2 skips it.
    e.shownscreen = 3;
    command(load("S53$"));
    EXPECT_EQ(e.screennumber, 2);
    command(load("S54$"));
    EXPECT_EQ(e.screennumber, 4);
    EXPECT_EQ(e.screennames[3], "S3$");

    // Wrapping while slot 1 is on show goes to slot 2.
    e.nextslot = 51;
    e.shownscreen = 1;
    // nextslot holds the slot last handed out, so 51 wraps to 1, and the slot on show pushes the
    // choice on to 2.
    command(load("S55$"));
    EXPECT_EQ(e.screennumber, 2);

    // nextslot 50 and slot 51 on show: the next name goes to slot 1.
    e.nextslot = 50;
    e.shownscreen = 51;
    // Here the skip comes before the wrap: 51 follows 50 but is on show, and past it the ring
    // starts again at 1.
    command(load("S56$"));
    EXPECT_EQ(e.screennumber, 1);
}

TEST_F(ScreenCache, SlotZeroKeepsItsReservedName) {
    EMULMAIN& e = emul();
    const QByteArray reserved = e.screennames[0];
    // A slot without a name counts as free, so slot 0 must have one or the search for an empty
    // name below could stop there.
    ASSERT_FALSE(reserved.isEmpty());
    EXPECT_EQ(FindScreenNumber(reserved), 0);
    command(query(reserved));
    EXPECT_EQ(e.screennumber, 0);
    EXPECT_EQ(sent(), QByteArray("1\r"));
    // An empty name finds the first free slot, which then counts as cached.
    clearSent();
    // Unlike the filler alone, a filler with a terminator right behind it is a valid, empty name;
    // it matches the empty name of slot 1.
    command(cmd('Q', "x") + EOT + EOT);
    EXPECT_EQ(e.screennumber, 1);
    EXPECT_EQ(sent(), QByteArray("1\r"));
}

TEST_F(ScreenCache, WipeFreesTheOldScreensItemsButKeepsReverseItemsUpToTheCount) {
    EMULMAIN& e = emul();
    command(load("A$"));
    store(1, 3, 1, "D1,5,10,3|Name");
    store(2, 3, 1, "I1,5,10,3|Prompt");
    store(3, 3, 1, "R1,5,10,3|Rev");
    // Display and dim items are filed under slot, name, column and row, reverse items under slot
    // and number. The wipe removes the first two kinds with their lists, but of the reverse items
    // only the list.
    ScreenWipe(1);
    EXPECT_FALSE(e.displayitems.contains("1:D1-5-3"));
    EXPECT_FALSE(e.dimitems.contains("1:I1-5-3"));
    EXPECT_FALSE(e.displaylist.contains("1:1"));
    EXPECT_EQ(e.reverseitems.value("1:1"), "R1,5,10,3|Rev");
    EXPECT_EQ(e.reversecount[1], 1);
    EXPECT_TRUE(e.screennames[1].isEmpty());
    EXPECT_TRUE(e.reverselist[1].isEmpty());
}

TEST_F(ScreenCache, ClearCommandEmptiesTheCurrentSlotsLists) {
    EMULMAIN& e = emul();
    command(load("A$"));
    store(1, 3, 1, "D1,5,10,3|Name");
    store(2, 3, 1, "I1,5,10,3|Prompt");
    store(3, 3, 1, "R1,5,10,3|Rev");
    // The text after F is swallowed with the command; nothing of it is left to be parsed.
    EXPECT_EQ(command(cmd('F', "anything")), "");
    EXPECT_EQ(e.itemcount[1], 0);
    EXPECT_EQ(e.displaycount[1], 0);
    EXPECT_TRUE(e.dimnames[1].isEmpty());
    EXPECT_TRUE(e.newdimnames[1].isEmpty());
    EXPECT_TRUE(e.reverselist[1].isEmpty());
    // Unlike a wipe, the clear empties the lists and leaves the stored record, so code that looks
    // an item up by key still finds it.
    EXPECT_EQ(e.displayitems.value("1:D1-5-3"), "D1,5,10,3|Name");
}

// ---- line drawing --------------------------------------------------------------------

class LineDrawing : public ScreenTest {
protected:
    QByteArray row(int r) { return emul().graphicsgrid[emul().screennumber][r]; }
    // The text is taken by value because DataformGraphics changes it in place; the altered copy is
    // what the tests compare.
    QByteArray capture(int rowNo, int col, QByteArray text) {
        emul().cursorrow = rowNo;
        emul().cursorcol = col;
        DataformGraphics(0, text);
        return text;
    }
};

TEST_F(LineDrawing, BoxCharactersGoToTheGridAndBecomeBlanks) {
    EXPECT_EQ(capture(3, 10, "\xda\xc4\xc4\xbf"), "    ");
    EXPECT_EQ(row(3).size(), GraphicsColumns);
    // Columns count from 1, so the text at column 10 lands at offsets 9 to 12, and each character
    // taken leaves a blank that keeps the text's width.
    EXPECT_EQ(row(3).mid(9, 4), "\xda\xc4\xc4\xbf");
    EXPECT_EQ(row(3).left(9), QByteArray(9, ' '));
    // A later capture overwrites only its own columns.
    EXPECT_EQ(capture(3, 11, "x\xb3"), "x ");
    // The x at column 11 is no box character and leaves the line beneath it; the one behind it
    // replaces offset 11 only.
    EXPECT_EQ(row(3).mid(9, 4), "\xda\xc4\xb3\xbf");
}

TEST_F(LineDrawing, MarkupTakesNoColumnAndStaysInTheText) {
    EXPECT_EQ(capture(5, 1, "{\xb3}"), "{ }");
    EXPECT_EQ(row(5).at(0), '\xb3');
    EXPECT_EQ(capture(6, 1, "{ab}|\xc0"), "{ab}| ");
    // Braces and bar are passed over in the count: a is column 1, b column 2, so the corner is
    // column 3, offset 2.
    EXPECT_EQ(row(6).at(2), '\xc0');
}

TEST_F(LineDrawing, OtherCodesAndColumnsBeyondTheGridAreLeftAlone) {
    EXPECT_EQ(capture(4, 1, "plain \xb2\xdb\xb0\xdf text"), "plain \xb2\xdb\xb0\xdf text");
    EXPECT_TRUE(row(4).isEmpty());  // nothing captured: the row was never written
    // a is at column 149, b at 150 and the box character at 151, past the grid. It is still
    // blanked in the text, and the row is created, but nothing is drawn in it.
    EXPECT_EQ(capture(4, 149, "ab\xb3"), "ab ");
    EXPECT_EQ(row(4), QByteArray(GraphicsColumns, ' '));
}

TEST_F(LineDrawing, CaptureOffTheScreenIsReportedAndChangesNothing) {
    prompts.expectMsg(QStringLiteral("ERROR 9 Subscript out of range in DataformGraphics"), vbIgnore);
    EXPECT_EQ(capture(25, 1, "\xc4"), "\xc4");
    prompts.expectMsg(QStringLiteral("ERROR 9"), vbIgnore);
    EXPECT_EQ(capture(3, 0, "\xc4"), "\xc4");
    // Row 0 is off the screen too, but with no box character in the text the grid is never
    // indexed, so no message is queued.
    EXPECT_EQ(capture(0, 1, "no box"), "no box");
}

// ---- mode commands ------------------------------------------------------------------

class ModeCommands : public ScreenTest {};

TEST_F(ModeCommands, GuiModeOnOnlyFromTerminalMode) {
    EMULMAIN& e = emul();
    e.guimode = 0;
    e.DATAON = false;
    EXPECT_EQ(command(cmd('G', "1") + EOT + "rest"), "rest");
    EXPECT_EQ(e.guimode, 1);
    EXPECT_TRUE(e.DATAON);
    // Turned off by hand to reveal whether the repeated command runs the switch again.
    e.DATAON = false;
    EXPECT_EQ(command(cmd('G', "1") + EOT), "");
    EXPECT_FALSE(e.DATAON);  // already on: only the token changes
}

TEST_F(ModeCommands, TerminalModeFromGuiMode) {
    EMULMAIN& e = emul();
    yarList()->show();
    e.MENUSON = true;
    e.termecho = 0;
    e.menucount = 4;
    command(cmd('G', "0") + EOT);
    EXPECT_EQ(e.guimode, 0);
    EXPECT_FALSE(e.MENUSON);
    EXPECT_FALSE(e.DATAON);
    EXPECT_EQ(e.termecho, -1);
    EXPECT_EQ(e.menucount, 0);
    // The window may go only once events have run, so the test waits; asking with false does not
    // create a new one.
    EXPECT_TRUE(waitUntil([] { return yarList(false) == nullptr; }));
    // Already in terminal mode: only the token changes.
    e.termecho = 0;
    EXPECT_EQ(command(cmd('G', "0") + EOT + "x"), "x");
    EXPECT_EQ(e.termecho, 0);
}

TEST_F(ModeCommands, DisplayWithAnswerAndDigitsWithoutAMeaning) {
    EMULMAIN& e = emul();
    command(cmd('S', "xORDER$") + EOT);
    EXPECT_EQ(command(cmd('G', "3") + EOT), "");
    EXPECT_EQ(command(cmd('G', "2") + EOT), "");
    for (const char* d : {"5", "9"}) EXPECT_EQ(command(cmd('G', d) + EOT + "t"), "t");
    // One OK for all the commands above: the digits without a meaning are taken off the token and
    // answer nothing.
    EXPECT_EQ(sent(), "OK\r");
    EXPECT_EQ(e.guimode, 1);
    // A mode character that is no digit fails each of the four tests.
    for (int i = 0; i < 4; ++i) prompts.expectMsg(QStringLiteral("ERROR 13 Type mismatch in QPTEvaluations"), vbIgnore);
    EXPECT_EQ(command(cmd('G', "x") + EOT + "t"), "t");
    EXPECT_EQ(e.guimode, 1);
}

TEST_F(ModeCommands, LevelCommandByHostVersion) {
    EMULMAIN& e = emul();
    e.hostversion = 4;
    EXPECT_EQ(command(cmd('V', "x")), "");
    EXPECT_EQ(e.CHECKZZ, 1);
    EXPECT_EQ(e.downlinefeed, 0);
    EXPECT_EQ(e.guimode, 1);

    e.hostversion = 1;
    // Version 1 is tried from terminal mode, and no message is expected for it.
    e.guimode = 0;
    command(cmd('V'));
    EXPECT_EQ(e.CHECKZZ, 0);
    EXPECT_EQ(e.downlinefeed, 1);

    e.hostversion = 3;
    e.guimode = 1;
    e.DATAON = true;
    e.termecho = 0;
    // Version 3 gets the same two settings as version 4 but cannot stay in GUI mode: after the
    // message the state is that of the command for terminal mode, with the echo back at -1.
    prompts.expectMsg(QStringLiteral(
        "The account you are logging on to does not support Qorbin 8.3, switching to terminal mode."));
    EXPECT_EQ(command(cmd('V')), "");
    EXPECT_EQ(e.CHECKZZ, 1);
    EXPECT_EQ(e.downlinefeed, 0);
    EXPECT_EQ(e.guimode, 0);
    EXPECT_FALSE(e.DATAON);
    EXPECT_EQ(e.termecho, -1);
}
