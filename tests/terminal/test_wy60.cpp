// The Wyse 60 interpreter: host bytes -> screen text, cursor and attributes.
#include "terminal_fixture.h"

#include "core/ui.h"

#include <QFile>
#include <QFontMetricsF>
#include <QUrl>

namespace {

// Gives n copies of one byte, for long runs of text and for the blanks that an untrimmed row is
// expected to hold.
QByteArray x(int n, char c) { return QByteArray(n, c); }

// One case of the table in TextOutputAndCursorControls, filled in by position, so the order of the
// fields matters. Rows that a case does not list are not checked, and an empty list leaves the
// cursor as the only screen check. An endCol of 80 in an 80-column row is one past the last cell:
// the row is full and the wrap is still to come.
struct ScreenCase {
    const char* name;
    int row, col;                        // cursor before
    // The split into tokens is part of the case: 80 characters followed by a token "b" go through
    // a pending wrap, while 81 characters in one token break after the 79th.
    QByteArrayList tokens;               // one wy60emulator call each
    QList<QPair<int, QByteArray>> rows;  // expected rows, trailing blanks trimmed
    int endRow, endCol;                  // cursor after
};

}  // namespace

TEST_F(TerminalTest, TextOutputAndCursorControls) {
    // The last character differs from the rest, so the row matches only if the 80th character
    // landed in column 79 and neither wrapped nor got lost.
    const QByteArray eighty = x(79, 'a') + 'Z';
    const QList<ScreenCase> cases = {
        {"CR inside a token: second half from column 0", 0, 0, {"ABC\rDEF"}, {{0, "DEF"}}, 0, 3},
        {"bare LF keeps the column", 0, 7, {"\nX"}, {{0, ""}, {1, "       X"}}, 1, 8},
        {"text, LF and a letter", 0, 0, {"AB\nC"}, {{0, "AB"}, {1, "C"}}, 1, 1},
        {"81 characters: 79, then the rest on the next row", 0, 0, {x(81, 'q')}, {{0, x(79, 'q')}, {1, "qq"}}, 1, 2},
        {"80 characters fill the row and leave the wrap pending", 0, 0, {eighty}, {{0, eighty}, {1, ""}}, 0, 80},
        {"text after a pending wrap starts the next row", 0, 0, {eighty, "b"}, {{0, eighty}, {1, "b"}}, 1, 1},
        {"ESC = SP SP homes", 5, 5, {"\x1b=  H"}, {{0, "H"}}, 0, 1},
        {"ESC = row 24 column 94 clamps the column", 3, 3, {"\x1b=8~"}, {}, 24, 0},
        {"ESC = row beyond the row count clamps the row", 3, 3, {"\x1b=~("}, {}, 0, 8},
        {"ESC = column 80 is kept", 0, 0, {"\x1b=\"p"}, {}, 2, 80},
        {"ESC a decimal address", 0, 0, {"\x1b" "a10R20C"}, {}, 9, 19},
        {"ESC a without numbers gives 0", 4, 4, {"\x1b" "aRC"}, {}, 0, 0},
        {"RS in the middle homes and joins", 3, 3, {"AB\x1e" "CD"}, {{0, "ABCD"}}, 0, 4},
        {"SUB in the middle clears and joins", 3, 3, {"XY", "AB\x1a" "CD"}, {{0, "ABCD"}, {3, ""}}, 0, 4},
        {"BS at the start in column 1", 0, 1, {"\b"}, {}, 0, 0},
        {"BS at the start in column 0", 2, 0, {"\b"}, {}, 2, 0},
        {"BS later is written to the control", 0, 0, {"A\bB"}, {{0, "B"}}, 0, 1},
        {"VT at the start goes up", 4, 6, {"\x0b"}, {}, 3, 6},
        {"VT on row 0 stays", 0, 6, {"\x0b"}, {}, 0, 6},
        {"FF moves right", 1, 10, {"\x0c" "X"}, {{1, x(11, ' ') + 'X'}}, 1, 12},
        {"FF in column 79 does not move", 1, 79, {"\x0c"}, {}, 1, 79},
        {"CR LF at the start", 2, 9, {"\r\nA"}, {{3, "A"}}, 3, 1},
        {"ESC ( drops, the letter stays", 0, 0, {"\x1b(A"}, {{0, "A"}}, 0, 1},
        {"unlisted ESC k is swallowed by the control", 0, 0, {"\x1bk"}, {{0, ""}}, 0, 0},
        {"ESC + and four letters clears, the fourth stays", 5, 5, {"junk", "\x1b+abcd"}, {{0, "d"}, {5, ""}}, 0, 1},
        {"ESC ; clears and homes", 5, 5, {"junk", "\x1b;"}, {{5, ""}}, 0, 0},
        {"ESC [2J from the host clears", 0, 0, {"junk", "\x1b[2J"}, {{0, ""}}, 0, 4},
        {"ESC ZZ alone is dropped", 0, 0, {"\x1bZZ"}, {{0, ""}}, 0, 0},
        {"ESC ZZ with more text is written", 0, 0, {"\x1bZZmore"}, {{0, "Zmore"}}, 0, 5},
        {"ESC A3 SP clears to the end of the row", 0, 0, {"XXXXXX", "\x1b=  ", "\x1b" "A3 ab"}, {{0, "ab"}}, 0, 2},
        {"NULs are removed", 0, 0, {QByteArray("A\0B", 3)}, {{0, "AB"}}, 0, 2},
        {"BS SP BS in column 0 of row 5", 5, 0, {"\b \b"}, {{4, ""}}, 4, 79},
        {"BS SP BS in column 0 of row 0", 0, 0, {"\b \b"}, {}, 0, 79},
        {"CP437 bytes, 0x80..0x9F included, are characters", 0, 0, {"\x80\x9a\xb3\xc4"}, {{0, "\x80\x9a\xb3\xc4"}}, 0, 4},
    };
    for (const ScreenCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The cursor is placed after the clear, so that a case starts at its own position whatever
        // clearing does to the cursor. Graphics mode goes off because it would turn digits and
        // some letters into line-drawing characters.
        term()->clearScreen();
        emul().graphicsmode = 0;
        at(c.row, c.col);
        hostTokens(c.tokens);
        for (const auto& [r, text] : c.rows) EXPECT_EQ(rowTrimmed(r), text) << "row " << r;
        EXPECT_EQ(cursor(), qMakePair(c.endRow, c.endCol));
    }
    // These sequences only drive the screen; none of them is expected to send a reply to the host.
    EXPECT_TRUE(sent().isEmpty());
}

TEST_F(TerminalTest, LongListingInOneToken) {
    QByteArray listing;
    for (int i = 0; i < 3000; ++i) listing += "line " + QByteArray::number(i) + "\r\n";
    at(0, 0);
    host(listing);
    for (int r = 0; r < 25; ++r) EXPECT_EQ(rowTrimmed(r), "line " + QByteArray::number(2975 + r)) << r;
    EXPECT_EQ(rowTrimmed(25), "");
    EXPECT_EQ(cursor(), qMakePair(25, 0));
}

TEST_F(TerminalTest, BsSpBsInColumn79BlanksThatCell) {
    at(5, 0);
    term()->write("");
    at(4, 70);
    term()->write("abcdefghij");
    at(5, 0);
    host("\b \b");
    // The row is read untrimmed because the blank is the result. Ten letters fill columns 70 to
    // 79, the first BS steps from column 0 of row 5 back to column 79 of row 4, and the space
    // overwrites the "j" there.
    EXPECT_EQ(row(4).mid(70), "abcdefghi ");
}

TEST_F(TerminalTest, IncompleteAddressesStayInWorktext) {
    at(3, 3);
    const QByteArrayList incomplete = {"\x1b=", "\x1b= ", "\x1b" "a10R", "\x1b" "a10R20", "\x1b" "a1"};
    for (const QByteArray& t : incomplete) {
        host(t);
        // worktext has to equal the newest token alone, so what the round before left there is not
        // joined in front of it. The cursor must not move on half an address.
        EXPECT_EQ(emul().worktext, t);
        EXPECT_EQ(cursor(), qMakePair(3, 3));
    }
}

TEST_F(TerminalTest, LineDrawingPairs) {
    host("\x1bH\x02");
    EXPECT_EQ(emul().graphicsmode, 1);
    at(0, 0);
    // In graphics mode 2 and 3 become the upper corners 0xDA and 0xBF of CP437, 1 and 5 the lower
    // corners 0xC0 and 0xD9, and ":" the horizontal bar 0xC4. The letters r, z and s give the same
    // characters as 2, ":" and 3.
    host("2::3");
    at(1, 0);
    host("r:zs");
    at(2, 0);
    host("1::5");
    at(3, 0);
    // The other pieces in order: vertical bar, left tee, cross, top tee, bottom tee and right tee.
    // "=" is one of them, which is why a cursor address does not work while graphics mode is on.
    host("6480=9");
    EXPECT_EQ(rowTrimmed(0), "\xda\xc4\xc4\xbf");
    EXPECT_EQ(rowTrimmed(1), "\xda\xc4\xc4\xbf");
    EXPECT_EQ(rowTrimmed(2), "\xc0\xc4\xc4\xd9");
    EXPECT_EQ(rowTrimmed(3), "\xb3\xc3\xc5\xc2\xc1\xb4");
    // The sequence itself is translated: ESC "=" reaches the dispatch as ESC and 193,
    // which the control swallows.
    at(4, 4);
    // Only the two spaces are left to act as text, so the cursor goes from column 4 to column 6
    // instead of to the home position.
    host("\x1b=  ");
    EXPECT_EQ(cursor(), qMakePair(4, 6));
    EXPECT_EQ(rowTrimmed(4), "");
    // ESC H ETX holds no graphics character and still ends graphics.
    host("\x1bH\x03");
    EXPECT_EQ(emul().graphicsmode, 0);
    at(5, 0);
    host("2:3");
    EXPECT_EQ(rowTrimmed(5), "2:3");
    // Text in the token that turns graphics on takes the plain characters only.
    at(6, 0);
    // The "r" stays a letter here, although "r:zs" was translated above when graphics mode was
    // already on before the token came.
    host("\x1bH\x02" "2:r");
    EXPECT_EQ(rowTrimmed(6), "\xda\xc4r");
}

TEST_F(TerminalTest, InsertLine) {
    fillRows();
    at(3, 5);
    host("\x1b" "E");
    for (int r = 0; r < 3; ++r) EXPECT_EQ(rowTrimmed(r), "row0" + QByteArray::number(r));
    EXPECT_EQ(rowTrimmed(3), "");
    // Rows 4 to 24 each show the text of the row above, row 4 "row03" and row 24 "row23". The old
    // texts of rows 24 and 25 are both gone, and row 25 ends up blank.
    for (int r = 4; r <= 24; ++r) EXPECT_EQ(rowTrimmed(r), "row" + QByteArray::number(r - 1).rightJustified(2, '0'));
    EXPECT_EQ(rowTrimmed(25), "");
    EXPECT_EQ(cursor(), qMakePair(3, 5));

    // With the cursor in column 80 the blank row is the one below.
    fillRows();
    // Column 80 is the position after a full row. The row the cursor is on keeps its text and only
    // the rows below it move down.
    at(3, 80);
    host("\x1b" "E");
    EXPECT_EQ(rowTrimmed(3), "row03");
    EXPECT_EQ(rowTrimmed(4), "");
    EXPECT_EQ(rowTrimmed(5), "row04");
    EXPECT_EQ(cursor(), qMakePair(3, 80));
}

TEST_F(TerminalTest, DeleteLine) {
    fillRows();
    // On the last row the sequence is expected to change nothing, so all 26 rows are compared. The
    // second half can then work on the same texts without filling the screen again.
    at(25, 4);
    host("\x1bR");
    for (int r = 0; r < 26; ++r) EXPECT_EQ(rowTrimmed(r), "row" + QByteArray::number(r).rightJustified(2, '0'));

    at(5, 10);
    host("\x1bR");
    for (int r = 0; r < 5; ++r) EXPECT_EQ(rowTrimmed(r), "row0" + QByteArray::number(r));
    // Rows below the deleted one move up by one, so row 5 shows "row06" and row 24 shows "row25".
    // Unlike the insert, this shift includes row 25, which becomes blank.
    for (int r = 5; r < 25; ++r) EXPECT_EQ(rowTrimmed(r), "row" + QByteArray::number(r + 1).rightJustified(2, '0'));
    EXPECT_EQ(rowTrimmed(25), "");
    EXPECT_EQ(cursor(), qMakePair(5, 10));
}

TEST_F(TerminalTest, DeleteCharacterIn80And132Columns) {
    // Both widths are tried because the place of a row in the screen text depends on the column
    // count: each row takes its columns plus a CR LF.
    for (const QByteArray& mode : {QByteArray("\x1b`:"), QByteArray("\x1b`;")}) {
        SCOPED_TRACE(mode.toStdString());
        host(mode);
        term()->clearScreen();
        at(4, 0);
        term()->write("ABC");
        at(4, 0);
        host("\x1bW");
        EXPECT_EQ(rowTrimmed(4), "BC");
        EXPECT_EQ(cursor().second, 0);
        // The last row has no CR LF after it and still loses one character.
        at(25, 0);
        term()->write("XYZ");
        at(25, 1);
        host("\x1bW");
        EXPECT_EQ(rowTrimmed(25), "XZ");
        EXPECT_EQ(cursor(), qMakePair(25, 1));
    }
}

TEST_F(TerminalTest, ClearsToEndOfLineAndScreen) {
    fillRows();
    // fillRows() leaves five characters in each row, such as "row03", so a clear from column 2
    // leaves "ro" and one from column 3 leaves "row". T and t have to act alike.
    at(3, 2);
    host("\x1bT");
    EXPECT_EQ(rowTrimmed(3), "ro");
    at(4, 3);
    host("\x1bt");
    EXPECT_EQ(rowTrimmed(4), "row");

    fillRows();
    at(10, 3);
    host("\x1bY");
    EXPECT_EQ(rowTrimmed(9), "row09");
    EXPECT_EQ(rowTrimmed(10), "row");
    for (int r = 11; r < 26; ++r) EXPECT_EQ(rowTrimmed(r), "");
    EXPECT_EQ(cursor(), qMakePair(10, 3));

    // On the last row there is nothing below to clear. Only the tail of that row may go, and row
    // 24 has to stay whole.
    fillRows();
    at(25, 2);
    host("\x1bY");
    EXPECT_EQ(rowTrimmed(24), "row24");
    EXPECT_EQ(rowTrimmed(25), "ro");
}

TEST_F(TerminalTest, ColumnModes) {
    struct Mode {
        QByteArray seq;
        int columns, screencolumns;
    };
    // An unlisted character after the backquote selects 80 columns, just like ":".
    const QList<Mode> modes = {{"\x1b`;", 132, 137}, {"\x1b`[", 100, 105}, {"\x1b`:", 80, 84}, {"\x1b`x", 80, 84},
                               {"\x1b`", 80, 84}};
    for (const Mode& m : modes) {
        SCOPED_TRACE(m.seq.toStdString());
        // The "ok" behind the sequence also changes the last entry: its backquote is followed by
        // an "o", one more unlisted character.
        host(m.seq + "ok");
        EXPECT_EQ(term()->Columns(), m.columns);
        EXPECT_EQ(emul().screencolumns, m.screencolumns);
        EXPECT_EQ(term()->Rows(), 26);
        // Rows are separated by CR LF and the last one has none, hence the 2 taken off. With 80
        // columns that makes 26 * 82 - 2 = 2130 characters, with 132 columns 3482.
        EXPECT_EQ(term()->screen().text().size(), 26 * (m.columns + 2) - 2);
    }
    // 100 columns leave the row count alone.
    term()->setRows(30);
    host("\x1b`[");
    EXPECT_EQ(term()->Rows(), 30);
    // 132 columns do put the row count back to 26. The checks below also need this width, since
    // the row of 132 characters is written without another mode change.
    host("\x1b`;");
    EXPECT_EQ(term()->Rows(), 26);
    // FF stops at column 79 in every mode.
    at(0, 79);
    host("\x0c");
    EXPECT_EQ(cursor(), qMakePair(0, 79));
    // A row of 132 characters fits.
    at(1, 0);
    // The cursor ends in column 132, one past the last cell, so a full row leaves its wrap pending
    // here as it does in 80 columns.
    host(x(132, 'w'));
    EXPECT_EQ(row(1), x(132, 'w'));
    EXPECT_EQ(cursor(), qMakePair(1, 132));
}

TEST_F(TerminalTest, ColumnModeSizesTheTerminalFromTheWindow) {
    QWidget* df = makeDataform();
    term()->setParent(df);
    df->show();
    // Tall window: its height less the reserved 2900 twips.
    df->resize(1200, twipsToPixels(9000));
    host("\x1b`;");
    // The expected height is 6100 twips. One pixel of tolerance covers the rounding when twips are
    // converted.
    EXPECT_NEAR(term()->height(), twipsToPixels(9000 - 2900), 1);
    const int w132 = term()->width();
    EXPECT_GT(w132, 0);
    // A window of 2900 twips or lower gives the terminal its full height.
    df->resize(1200, twipsToPixels(2900));
    // At exactly 2900 twips the subtraction would leave a height of 0, so this is the edge where
    // the reserve must no longer be taken off.
    host("\x1b`;");
    EXPECT_NEAR(term()->height(), df->height(), 1);
    // 80 columns in a low window fall back to the small font.
    host("\x1b`:");
    EXPECT_EQ(term()->termFont().pointSizeF(), emul().smallfont.size);
    df->resize(1200, twipsToPixels(40000));
    host("\x1b`:");
    EXPECT_EQ(term()->termFont().pointSizeF(), emul().largefont.size);
    // The width is measured in the font chosen just before, as 85 times the width of "W", so it
    // follows the change from the small to the large font.
    EXPECT_NEAR(term()->width(), QFontMetricsF(term()->termFont()).horizontalAdvance(QLatin1Char('W')) * 85, 2);
}

TEST_F(TerminalTest, StatusLine) {
    at(3, 3);
    host("\x1b" "F0123456789\r");
    // Ten characters of text and 70 blanks fill the row. The cursor stays behind the padding in
    // column 80 of row 24 and does not return to row 3.
    EXPECT_EQ(row(24), "0123456789" + x(70, ' '));
    EXPECT_EQ(cursor(), qMakePair(24, 80));
    // Without CR the text is ordinary text.
    at(2, 0);
    host("\x1b" "Fhello");
    EXPECT_EQ(rowTrimmed(2), "hello");
    // In 132 columns the status text is padded to 132.
    host("\x1b`;");
    host("\x1b" "Fwide\r");
    EXPECT_EQ(row(24), "wide" + x(128, ' '));
}

TEST_F(TerminalTest, FunctionKeyLabelsOnTheCommandBars) {
    QWidget* df = makeDataform();
    (void)df;
    // ESC z key text CR: a label, nothing on the screen.
    at(1, 0);
    // Key "0" is the first control of bar 1 and "P" the first of bar 2. Captions get a capital at
    // the start of each word and small letters after it, whatever case the host used.
    host("\x1bz0EXIT\r");
    EXPECT_EQ(fkeybar->bar(1)->control(1)->caption(), "Exit");
    EXPECT_EQ(rowTrimmed(1), "");
    host("\x1bzPhelp me\rafter");
    EXPECT_EQ(fkeybar->bar(2)->control(1)->caption(), "Help Me");
    EXPECT_EQ(rowTrimmed(1), "after");
    // Without CR the token is written as text (the control swallows ESC z).
    at(2, 0);
    host("\x1bz1LIST");
    EXPECT_EQ(rowTrimmed(2), "1LIST");
    EXPECT_EQ(fkeybar->bar(1)->control(2)->caption(), "F2");

    // Reverse-video text on the label rows becomes a label in the slot of its column.
    at(25, 21);
    // The text goes to the key and blanks take its place on the screen. The video mode then
    // returns to normal, so that later text on these rows is not taken for a label too.
    host("\x1bG4" "Print");
    EXPECT_EQ(fkeybar->bar(1)->control(3)->caption(), "Print");
    EXPECT_EQ(row(25).mid(21, 5), "     ");
    EXPECT_EQ(emul().videomode, 1);
    EXPECT_EQ(term()->foreColor(), NormalFore);
    EXPECT_EQ(term()->backColor(), NormalBack);
    // Slots: columns 0..5 are slot 1, 6 and 16 slot 2, 17 slot 3, 26 slot 4.
    const QList<QPair<int, int>> slotCases = {{0, 1}, {5, 1}, {6, 2}, {16, 2}, {17, 3}, {26, 4}};
    // The column number is part of the text, so each caption is different. Columns 0 and 5 share
    // slot 1, and a label left by the first cannot pass for the second.
    for (const auto& [col, slotNo] : slotCases) {
        at(24, col);
        host("\x1bG4" "K" + QByteArray::number(col));
        EXPECT_EQ(fkeybar->bar(1)->control(slotNo)->caption(), "K" + QString::number(col)) << "column " << col;
    }
    // The same text in normal video is written as text.
    at(25, 21);
    host("\x1bG0" "Print");
    EXPECT_EQ(row(25).mid(21, 5), "Print");
}

TEST_F(TerminalTest, LabelSequenceEdges) {
    // ESC z ")" CR blanks from row 24, column 79 on.
    for (int r = 24; r < 26; ++r) {
        at(r, 0);
        term()->write(x(80, '#'));
    }
    // The sequence blanks 80 cells in a run: column 79 of row 24, then columns 0 to 78 of row 25.
    // The "#" left in the last column of row 25 shows where it stops.
    host("\x1bz)\r");
    EXPECT_EQ(row(24), x(79, '#') + ' ');
    EXPECT_EQ(row(25), x(79, ' ') + '#');
    // No label key, no ")" CR: the call ends and the token stays.
    for (const QByteArray& t : {QByteArray("\x1bz(\r"), QByteArray("\x1bz")}) {
        at(1, 1);
        host(t);
        EXPECT_EQ(emul().worktext, t);
        EXPECT_EQ(rowTrimmed(1), "");
    }
}

TEST_F(TerminalTest, VideoAttributes) {
    struct Attr {
        QByteArray seq;
        int mode, back, fore;
    };
    // ESC G1 and ESC Gp use the same dim colours and differ only in videomode, 4 against 2, so the
    // colours alone do not tell them apart.
    const QList<Attr> attrs = {{"\x1bG0", 1, NormalBack, NormalFore}, {"\x1bG8", 5, UnderBack, UnderFore},
                               {"\x1bG4", 3, ReverseBack, ReverseFore}, {"\x1bG1", 4, DimBack, DimFore},
                               {"\x1bGp", 2, DimBack, DimFore}};
    for (const Attr& a : attrs) {
        SCOPED_TRACE(a.seq.toStdString());
        at(3, 0);
        host(a.seq + "Total");
        EXPECT_EQ(emul().videomode, a.mode);
        EXPECT_EQ(term()->backColor(), a.back);
        EXPECT_EQ(term()->foreColor(), a.fore);
        // The cell is read back as well, because the current colours of the control do not prove
        // that the text was stored with them.
        const TermScreen::Cell c = term()->screen().cell(3, 0);
        EXPECT_EQ(c.ch, u'T');
        EXPECT_EQ(c.back, a.back);
        EXPECT_EQ(c.fore, a.fore);
    }
    // Blink, "P" and a bare ESC G change nothing.
    host("\x1bG8");
    for (const QByteArray& seq : {QByteArray("\x1bG2"), QByteArray("\x1bGP"), QByteArray("\x1bG")}) {
        host(seq);
        EXPECT_EQ(emul().videomode, 5);
        EXPECT_EQ(term()->foreColor(), UnderFore);
    }
}

TEST_F(TerminalTest, DimTextInGuiModeGoesToTheScreenModel) {
    EMULMAIN& e = emul();
    e.cursorrow = 3;
    e.cursorcol = 5;
    const QByteArray item = "\x1bGpD,12,5,3|Total";
    const qsizetype before = e.dimitems.size();
    // Terminal mode: colours and videomode only.
    e.worktext = item;
    SetVideoDisplayStyle();
    EXPECT_EQ(e.videomode, 2);
    EXPECT_EQ(e.dimitems.size(), before);
    EXPECT_EQ(e.worktext, item);  // the caller removes the sequence
    // GUI mode: the text after "p" is stored as a dim item; a control character is not.
    e.guimode = 1;
    SetVideoDisplayStyle();
    EXPECT_EQ(e.dimitems.size(), before + 1);
    EXPECT_EQ(term()->foreColor(), DimFore);
    e.worktext = "\x1bGp\rD,13,5,4|Other";
    SetVideoDisplayStyle();
    EXPECT_EQ(e.dimitems.size(), before + 1);
}

TEST_F(TerminalTest, IdentityReply) {
    EMULMAIN& e = emul();
    e.dashdefault = 1;
    e.hostversion = 6;
    e.guimode = 0;
    host("\x1b ");
    // With these settings the reply carries the version and the terminal switches to GUI mode. In
    // the second half the short reply goes out and guimode stays 0.
    EXPECT_EQ(sent(), QByteArray("QPTV" QORBIN_VERSION "\r"));
    EXPECT_EQ(e.guimode, 1);
    EXPECT_EQ(e.loginstate, 5);

    clearSent();
    e.dashdefault = 0;
    e.hostversion = 0;
    e.guimode = 0;
    // A value other than 5 is set first, so that the 5 below must come from this reply and not
    // from the one before.
    e.loginstate = 3;
    host("\x1b ");
    EXPECT_EQ(sent(), QByteArray("QPM\r"));
    EXPECT_EQ(e.guimode, 0);
    EXPECT_EQ(e.loginstate, 5);
    EXPECT_EQ(TerminalIdReply(), "QPM\r");
}

TEST_F(TerminalTest, AccountCapture) {
    QWidget* df = makeDataform();
    emul().hostsession = QStringLiteral("dt1");
    // The account is the text directly after "Account:", up to a space or "~", in capitals. A
    // leading space therefore gives an empty account. Each empty result follows a filled one,
    // which shows that the old account is overwritten.
    const QList<QPair<QByteArray, QString>> cases = {{"Account:abc def", "ABC"},
                                                      {"Account: abc", ""},
                                                      {"Your Account:sales~x", "SALES"},
                                                      {"Account:", ""}};
    for (const auto& [token, account] : cases) {
        host(token);
        EXPECT_EQ(emul().account, account) << token.toStdString();
    }
    emul().account = QStringLiteral("none");
    // Neither the capital nor the colon is there, so the account keeps its value.
    host("no account here");
    EXPECT_EQ(emul().account, "none");
    host("Account:kez");
    EXPECT_TRUE(df->windowTitle().endsWith(QLatin1String("-KEZ-dt1")));
}

TEST_F(TerminalTest, GuiSwitchInsideAToken) {
    EMULMAIN& e = emul();
    e.guimode = 0;
    e.DATAON = false;
    at(0, 0);
    // The G1 command stands behind another sequence in the same token. It still has to switch to
    // GUI mode, set DATAON and answer with "K".
    host("\x1b" "A14\x1bH\x04G1\x04");
    EXPECT_EQ(sent(), QByteArray("K\r"));
    EXPECT_EQ(e.guimode, 1);
    EXPECT_TRUE(e.DATAON);
    EXPECT_EQ(rowTrimmed(0), "");

    // A G1 command that begins the token goes to the command channel only: no "K".
    e.guimode = 0;
    e.DATAON = false;
    host("\x1bH\x04G1\x04");
    EXPECT_EQ(e.guimode, 1);
    EXPECT_TRUE(sent().isEmpty());
}

TEST_F(TerminalTest, HostCommandsWithoutAHostScreenAreDropped) {
    EMULMAIN& e = emul();
    // Both flags are off for the drop. Setting DATAON alone is then enough for the same token to
    // be written.
    e.DATAON = false;
    e.MENUSON = false;
    at(0, 0);
    host("\x1bH\x04Zsomething");
    EXPECT_EQ(rowTrimmed(0), "");
    // On a host screen the token is written from its fourth character.
    e.DATAON = true;
    host("\x1bH\x04Zsomething");
    EXPECT_EQ(rowTrimmed(0), "Zsomething");
}

TEST_F(TerminalTest, MouseReportSwitchesAndCheckMarks) {
    makeDataform();
    CommandBarControl* on = fkeybar->findControl(std::nullopt, 1067);
    CommandBarControl* off = fkeybar->findControl(std::nullopt, 1068);
    ASSERT_TRUE(on && off);
    at(0, 0);
    host("\x1b\x02" "1");
    EXPECT_EQ(emul().mousereport, 1);
    // Both marks are checked after each switch, since they must stay opposite: 1067 marks
    // reporting on, 1068 marks it off.
    EXPECT_TRUE(on->checked());
    EXPECT_FALSE(off->checked());
    host("\x1b\x02" "0rest");
    EXPECT_EQ(emul().mousereport, 0);
    EXPECT_FALSE(on->checked());
    EXPECT_TRUE(off->checked());
    EXPECT_EQ(rowTrimmed(0), "rest");
    // After "1" the next test looks at what followed: "1" then "0" ends with 0.
    host("\x1b\x02" "1ab0");
    EXPECT_EQ(emul().mousereport, 0);
}

TEST_F(TerminalTest, OpeningWhatTheHostNames) {
    QList<QUrl> opened;
    desktopshell::setOpener([&](const QUrl& u) {
        opened << u;
        return true;
    });
    at(0, 0);
    // The address ends at the CR. The text behind it is dropped with the sequence, so row 0 stays
    // empty.
    host("\x1b\x02<https://example.com/a?b=1\rmore text");
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0].toString(), "https://example.com/a?b=1");
    EXPECT_EQ(emul().commandarg, "https://example.com/a?b=1");
    EXPECT_EQ(rowTrimmed(0), "");

    // A plain file is opened; programs, launchers, missing files and other schemes are not.
    const QString dir = tmp->path();
    // Writes a one-byte file and sets or clears the owner's execute bit explicitly, so the result
    // does not depend on the default permissions. Returns the full path.
    auto make = [&](const QString& name, bool exec) {
        QFile f(dir + QLatin1Char('/') + name);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
        f.close();
        f.setPermissions(exec ? f.permissions() | QFileDevice::ExeOwner : f.permissions() & ~QFileDevice::ExeOwner);
        return f.fileName();
    };
    const QString doc = make(QStringLiteral("report.pdf"), false);
    const QString script = make(QStringLiteral("run.sh"), true);
    const QString launcher = make(QStringLiteral("app.desktop"), false);
    // The link has a harmless name but leads to the executable script, so the decision has to
    // follow the link and not trust the ending.
    QFile::link(script, dir + QStringLiteral("/innocent.txt"));
    // The same document is accepted as a plain path and as a file URL. The bare name "report.pdf"
    // is refused although such a file exists in dir, as are the directory itself and an http
    // address without a host.
    const QList<QPair<QByteArray, bool>> cases = {
        {doc.toLocal8Bit(), true},
        {QUrl::fromLocalFile(doc).toEncoded(), true},
        {"mailto:ops@example.com", true},
        {"http://example.com", true},
        {script.toLocal8Bit(), false},
        {(dir + QStringLiteral("/innocent.txt")).toLocal8Bit(), false},
        {launcher.toLocal8Bit(), false},
        {(dir + QStringLiteral("/missing.pdf")).toLocal8Bit(), false},
        {dir.toLocal8Bit(), false},
        {"report.pdf", false},
        {"C:\\Windows\\notepad.exe", false},
        {"ftp://example.com/x", false},
        {"javascript:alert(1)", false},
        {"http:///nohost", false},
    };
    for (const auto& [path, allowed] : cases) {
        opened.clear();
        host("\x1b\x02<" + path + "\r");
        EXPECT_EQ(opened.size(), allowed ? 1 : 0) << path.toStdString();
    }
}
