// The terminal control: bytes -> cells, the read-back, and painting.
#include "terminal_fixture.h"

#include <QImage>
#include <QVBoxLayout>

namespace {
QByteArray trimmed(QByteArray s) {
    while (s.endsWith(' ')) s.chop(1);
    return s;
}
}  // namespace

TEST(TermScreen, BytesReachTheCellsAsCp437) {
    struct Case {
        const char* name;
        QByteArray bytes;
        QByteArray row0;  // read back, trailing blanks trimmed
        int col;          // cursor column after
    };
    const QList<Case> cases = {
        {"ASCII", "Hello", "Hello", 5},
        {"0x80..0x9F are characters, not C1 controls", "\x9b" "2J\x84\x90", "\x9b" "2J\x84\x90", 5},
        {"box drawing", "\xda\xc4\xbf\xb3\xdb", "\xda\xc4\xbf\xb3\xdb", 5},
        {"high bytes up to 0xFF", "\xe0\xfe\xff", "\xe0\xfe\xff", 3},
        {"ESC pairs are swallowed", "a\x1b" "cb\x1b=c\x1b(d", "abcd", 4},
        {"no string states: ESC P starts nothing", "\x1bPq#0\x1b\\x", "q#0x", 4},
        {"OSC is swallowed as a pair only", "\x1b]0;title\x07y", "0;titley", 8},
        {"CSI passes: cursor right", "a\x1b[3Cb", "a   b", 5},
        {"CSI erase in line", "abcdef\x1b[3D\x1b[K", "abc", 3},
        {"CSI broken by a high byte is dropped", "a\x1b[1\xc4" "b", "a\xc4" "b", 3},
        {"other C0 controls are dropped", "a\x01\x02\x0e\x0f\x1a" "b", "ab", 2},
        {"DEL shows nothing", "a\x7f" "b", "ab", 2},
        {"BS and CR move", "abc\b\bX\rY", "YXc", 1},
        {"TAB to the next stop", "a\tb", "a       b", 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TermScreen s(4, 20);
        s.write(c.bytes);
        EXPECT_EQ(trimmed(s.rowText(0)), c.row0);
        EXPECT_EQ(s.cursorColumn(), c.col);
    }
}

TEST(TermScreen, SequencesSplitAcrossWrites) {
    TermScreen s(4, 20);
    s.write("ab\x1b");
    s.write("[1");
    s.write("Cc\x1b");
    s.write("Zd");
    EXPECT_EQ(trimmed(s.rowText(0)), "ab cd");
}

// A run of a megabyte of characters in one write (3 MB once turned into UTF-8): it
// reaches the cells whole, also where it is handed to libvterm in pieces.
TEST(TermScreen, LongRunInOneWrite) {
    TermScreen s(4, 20);
    s.write(QByteArray(1 << 20, '\xc4') + "END");
    EXPECT_EQ(s.rowText(s.cursorRow()), QByteArray(16, '\xc4') + "END ");
    EXPECT_EQ(s.cursorColumn(), 19);
    EXPECT_EQ(s.rowText(0), QByteArray(20, '\xc4'));
}

TEST(TermScreen, DeferredWrapReadsAsColumns) {
    TermScreen s(3, 10);
    s.write("0123456789");
    EXPECT_EQ(s.cursorColumn(), 10);
    EXPECT_EQ(s.cursorRow(), 0);
    s.write("\x1b[K");  // erasing keeps the pending wrap
    EXPECT_EQ(s.cursorColumn(), 10);
    s.setForeColor(3);
    EXPECT_EQ(s.cursorColumn(), 10);
    s.write("x");
    EXPECT_EQ(s.cursorRow(), 1);
    EXPECT_EQ(s.cursorColumn(), 1);
    // A run that ends before the last column leaves no pending wrap.
    s.setCursor(2, 0);
    s.write("012345678");
    EXPECT_EQ(s.cursorColumn(), 9);
    // Set to the column count: reads back so, and wraps before the next character.
    s.setCursor(0, 10);
    EXPECT_EQ(s.cursorColumn(), 10);
    s.setCursorRow(1);
    EXPECT_EQ(s.cursorColumn(), 10);
    EXPECT_EQ(s.cursorRow(), 1);
    s.write("W");
    EXPECT_EQ(s.cursorRow(), 2);
    EXPECT_EQ(s.rowText(2).at(0), 'W');
    // CR ends it.
    s.setCursor(0, 10);
    s.write("\r");
    EXPECT_EQ(s.cursorColumn(), 0);
    // A write on the last row past its end scrolls.
    s.setCursor(2, 0);
    s.write("abcdefghij");
    s.write("k");
    EXPECT_EQ(trimmed(s.rowText(1)), "abcdefghij");
    EXPECT_EQ(trimmed(s.rowText(2)), "k");
}

TEST(TermScreen, ReadBackPadsRowsAndJoinsThemWithCrLf) {
    TermScreen s(3, 5);
    s.write("ab\r\ncde");
    EXPECT_EQ(s.text(), "ab   \r\ncde  \r\n     ");
    s.clear();
    EXPECT_EQ(s.text(), "     \r\n     \r\n     ");
    EXPECT_EQ(s.cursorRow(), 0);
    EXPECT_EQ(s.cursorColumn(), 0);
    // Resizing keeps the cells that still fit.
    s.write("xyz");
    s.setColumns(8);
    EXPECT_EQ(s.rowText(0), "xyz     ");
    EXPECT_EQ(s.text().size(), 3 * 8 + 2 * 2);
}

TEST(TermScreen, ColoursArePcPaletteNumbers) {
    TermScreen s(2, 10);
    for (int colour = 0; colour < 16; ++colour) {
        s.setForeColor(colour);
        s.setBackColor(15 - colour);
        s.setCursor(0, 0);
        s.write("A");
        const TermScreen::Cell c = s.cell(0, 0);
        EXPECT_EQ(c.fore, colour);
        EXPECT_EQ(c.back, 15 - colour);
    }
    // Erasing takes the current back colour.
    s.setBackColor(4);
    s.write("\x1b[2J");
    EXPECT_EQ(s.cell(1, 9).back, 4);
    // Replies the host could ask for are not produced (nothing to see, nothing broken).
    s.write("\x1b[c\x1b[6n\x1b[>c");
    EXPECT_EQ(trimmed(s.rowText(0)), "");
}

class TermControlTest : public TerminalTest {};

TEST_F(TermControlTest, ReadScreen) {
    term()->write("ABCDEFGH");
    at(1, 0);
    term()->write("CD");
    at(3, 0);
    term()->write("row3");
    EXPECT_EQ(readScreen(term(), 0, 0, 5), "ABCDE");
    EXPECT_EQ(readScreen(term(), 1, 1, 1), "D");
    EXPECT_EQ(readScreen(term(), -4, 2, 3), "CDE");
    const QByteArray fromRow3 = readScreen(term(), 3, 0, -1);
    EXPECT_TRUE(fromRow3.startsWith("row3"));
    EXPECT_EQ(fromRow3.size(), 23 * 82 - 2);
    EXPECT_EQ(readScreen(term(), 1, 0, 132), row(1) + "\r\n" + row(2).left(50));
    // The row and column counts themselves pass the checks.
    EXPECT_EQ(readScreen(term(), 26, 0, -1), "");
    EXPECT_EQ(readScreen(term(), 0, 80, 2), "\r\n");
    prompts.expectMsg(QStringLiteral("ReadScreen: Invalid Row argument"));
    EXPECT_EQ(readScreen(term(), 27, 0, 5), "");
    prompts.expectMsg(QStringLiteral("ReadScreen: Invalid Column argument"));
    EXPECT_EQ(readScreen(term(), 0, 81, 5), "");
}

TEST_F(TermControlTest, DisplayTermAndGetTerm) {
    DisplayTerm("one\x1b[K");
    QByteArray text;
    GetTerm(text);
    EXPECT_TRUE(text.startsWith("one "));
    EXPECT_EQ(text.count("\r\n"), 25);
    DisplayTerm("\x1b[2J");
    EXPECT_EQ(GetTerm().size(), 26 * 82 - 2);
    EXPECT_EQ(trimmed(GetTerm().replace("\r\n", "")), "");
}

TEST_F(TermControlTest, PaintsCellsAttributesAndCursor) {
    term()->setDefaultColors(7, 0);
    term()->setForeColor(14);
    term()->setBackColor(1);
    at(0, 0);
    term()->write("\xdb\xdb");                // full blocks in yellow on blue
    term()->write("\x1b[7m\xdb\x1b[27m");  // a reverse cell: blue block on yellow
    term()->write("\x1b[4m_\x1b[24m");
    at(2, 3);  // the cursor shows inverted
    const QImage img = term()->grab().toImage();
    const QSize cell = term()->cellSize();
    auto centre = [&](int c, int r) {
        return img.pixelColor(c * cell.width() + cell.width() / 2, r * cell.height() + cell.height() / 2);
    };
    EXPECT_EQ(centre(0, 0), TermWind::paletteColor(14));
    EXPECT_EQ(centre(2, 0), TermWind::paletteColor(1));
    // An empty cell shows its back colour; the cursor cell the colours swapped.
    EXPECT_EQ(centre(5, 1), TermWind::paletteColor(0));
    EXPECT_EQ(centre(3, 2), TermWind::paletteColor(7));
    EXPECT_EQ(term()->sizeHint(), QSize(80 * cell.width(), 26 * cell.height()));
}

// With font steps the terminal takes the largest step at which every column and row fits
// its size, whatever the columns and the box: 80, 100 and 132 columns in boxes from the
// size of a large window's pane down to one too small even for the smallest step.
TEST(TermWindFit, TakesTheLargestStepShowingEveryColumnAndRow) {
    QFont large(QStringLiteral("DejaVu Sans Mono"));
    large.setPointSize(13);
    large.setBold(true);
    QFont small = large;
    small.setPointSize(10);
    const QList<QFont> steps = TermWind::fontStepsFrom(large, small);
    ASSERT_EQ(steps.size(), 6);  // 13, 10, 9, 8, 7, 6
    EXPECT_EQ(steps.last().pointSizeF(), TermWind::SmallestPoints);
    auto cellAt = [](const QFont& f) {
        TermWind probe;
        probe.setTermFont(f);
        return probe.cellSize();
    };

    QWidget box;
    auto* lay = new QVBoxLayout(&box);
    lay->setContentsMargins(0, 0, 0, 0);
    auto* t = new TermWind(&box);
    lay->addWidget(t);
    QList<QFont> fitted;
    QObject::connect(t, &TermWind::fontFitted, [&](const QFont& f) { fitted << f; });
    t->setFontSteps(steps);
    box.show();
    struct Row {
        int columns;
        QSize box;
    } rows[] = {{80, {1200, 700}}, {80, {700, 500}}, {80, {560, 400}}, {100, {700, 500}},
                {132, {1000, 600}}, {132, {700, 500}}, {80, {200, 100}}};
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.columns << " columns in " << r.box.width() << "x" << r.box.height());
        t->setColumns(r.columns);
        box.resize(r.box);
        waitUntil([&] { return t->size() == box.size() || t->size() == t->minimumSizeHint(); }, 2000);
        const QSize cell = t->cellSize();
        // The largest step that fits (the smallest when none does).
        int expected = int(steps.size()) - 1;
        for (int i = 0; i < steps.size(); ++i) {
            const QSize c = cellAt(steps[i]);
            if (c.width() * r.columns <= t->width() && c.height() * t->Rows() <= t->height()) {
                expected = i;
                break;
            }
        }
        EXPECT_EQ(t->termFont().pointSizeF(), steps[expected].pointSizeF());
        if (expected < steps.size() - 1 || cell.width() * r.columns <= t->width()) {
            EXPECT_LE(cell.width() * r.columns, t->width());
            EXPECT_LE(cell.height() * t->Rows(), t->height());
        }
        // It never asks for less than its columns and rows at the smallest step.
        const QSize least = cellAt(steps.last());
        EXPECT_EQ(t->minimumSizeHint(), QSize(least.width() * r.columns, least.height() * t->Rows()));
    }
    EXPECT_FALSE(fitted.isEmpty()) << "the measuring boxes are told of the fitted font";
}
