// The terminal's keys and mouse: key -> bytes sent, pointer -> click report and
// selection.
#include "terminal_fixture.h"

#include "platform/editbox/editbox.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>

namespace {

// One row of the key table. The two numbers are emul() settings put in place before the key is
// clicked, because the bytes for F10 and Down depend on them. The expected bytes are everything
// the click may send, so an empty value means the key must stay silent.
struct KeyCase {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers mods;
    int hostversion;
    int downlinefeed;
    QByteArray expected;
};

// A press, a move with buttons held, or a release, at a pixel position.
void mouse(QWidget* w, QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons held, QPoint p) {
    // The event is built by hand so that a test can choose both the button that changed and the
    // buttons still held. sendEvent delivers it before returning, so the caller can check the
    // result on the very next line.
    QMouseEvent e(type, QPointF(p), w->mapToGlobal(QPointF(p)), button, held, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

}  // namespace

class TerminalKeysTest : public TerminalTest {
protected:
    // Pixel position inside cell (column, row).
    static QPoint cellPoint(int column, int row) {
        // The cell size is asked for on each call because it depends on the font. Half a cell is
        // added to stay clear of the borders: with cells 8 pixels wide, column 5 gives 5 * 8 + 4 =
        // 44, inside its span of 40 to 47.
        const QSize c = term()->cellSize();
        return QPoint(column * c.width() + c.width() / 2, row * c.height() + c.height() / 2);
    }
    static void click(Qt::MouseButton b, QPoint p) {
        // Qt counts the button among the held ones during its press but no longer during its
        // release, hence b here and NoButton below.
        mouse(term(), QEvent::MouseButtonPress, b, b, p);
        mouse(term(), QEvent::MouseButtonRelease, b, Qt::NoButton, p);
    }
};

TEST_F(TerminalKeysTest, KeyCodesAndFunctionKeys) {
    const QList<KeyCase> cases = {
        {"F1", Qt::Key_F1, Qt::NoModifier, 6, 0, {"\x01@\r"}},
        {"Shift+F1", Qt::Key_F1, Qt::ShiftModifier, 6, 0, {"\x01`\r"}},
        {"F12", Qt::Key_F12, Qt::NoModifier, 6, 0, {"\x01K\r"}},
        {"Shift+F12", Qt::Key_F12, Qt::ShiftModifier, 6, 0, {"\x01k\r"}},
        {"Ctrl+F5", Qt::Key_F5, Qt::ControlModifier, 6, 0, {"\x01" "D\r"}},
        {"Shift+Ctrl+F5", Qt::Key_F5, Qt::ShiftModifier | Qt::ControlModifier, 6, 0, {"\x01" "D\r"}},
        {"F10 below level 11 sends F12", Qt::Key_F10, Qt::NoModifier, 10, 0, {"\x01K\r"}},
        {"F10 from level 11", Qt::Key_F10, Qt::NoModifier, 11, 0, {"\x01I\r"}},
        {"Shift+F10 at level 10", Qt::Key_F10, Qt::ShiftModifier, 10, 0, {"\x01i\r"}},
        {"Shift+F10 at level 11", Qt::Key_F10, Qt::ShiftModifier, 11, 0, {"\x01i\r"}},
        {"Up", Qt::Key_Up, Qt::NoModifier, 6, 0, {"\x0b"}},
        {"Down at level 2", Qt::Key_Down, Qt::NoModifier, 2, 0, {"\n"}},
        {"Down at level 3", Qt::Key_Down, Qt::NoModifier, 3, 0, {"\x0f"}},
        {"Down at level 3 with downlinefeed", Qt::Key_Down, Qt::NoModifier, 3, 1, {"\n"}},
        {"Right", Qt::Key_Right, Qt::NoModifier, 6, 0, {"\x0c"}},
        {"Left", Qt::Key_Left, Qt::NoModifier, 6, 0, {"\b"}},
        {"Home", Qt::Key_Home, Qt::NoModifier, 6, 0, {"\x1e"}},
        {"Delete", Qt::Key_Delete, Qt::NoModifier, 6, 0, {"\x7f"}},
        {"Page Down", Qt::Key_PageDown, Qt::NoModifier, 6, 0, {"\x1bK"}},
        {"Shift+Page Down", Qt::Key_PageDown, Qt::ShiftModifier, 6, 0, {"\x1bk"}},
        {"Ctrl+Page Down", Qt::Key_PageDown, Qt::ControlModifier, 6, 0, {"\x1bK"}},
        {"Page Up", Qt::Key_PageUp, Qt::NoModifier, 6, 0, {"\x1bJ"}},
        {"Shift+Page Up", Qt::Key_PageUp, Qt::ShiftModifier, 6, 0, {"\x1bj"}},
        {"Tab goes once, by code", Qt::Key_Tab, Qt::NoModifier, 6, 0, {"\t"}},
        {"Pause alone", Qt::Key_Pause, Qt::NoModifier, 6, 0, {}},
        {"Shift+Pause", Qt::Key_Pause, Qt::ShiftModifier, 6, 0, {"\x03"}},
        {"Ctrl+Pause", Qt::Key_Pause, Qt::ControlModifier, 6, 0, {"\x03"}},
        {"Insert", Qt::Key_Insert, Qt::NoModifier, 6, 0, {"\x1bq"}},
        {"Alt+Insert", Qt::Key_Insert, Qt::AltModifier, 6, 0, {}},
        {"End is not a terminal key", Qt::Key_End, Qt::NoModifier, 6, 0, {}},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        emul().hostversion = c.hostversion;
        emul().downlinefeed = c.downlinefeed;
        clearSent();
        // keyClick makes a press and a release, so a key answered twice, for example by its code
        // and again as a character, would show up as extra bytes.
        QTest::keyClick(term(), c.key, c.mods);
        EXPECT_EQ(sent(), c.expected);
    }
}

TEST_F(TerminalKeysTest, FunctionKeyPressedSpecialCases) {
    // Level 11 is needed for the loop below: under it, key 10 would send the letter of key 12 and
    // break the formula.
    emul().hostversion = 11;
    FunctionKeyPressed(0);
    EXPECT_TRUE(sent().isEmpty());
    for (int n = 1; n <= 24; ++n) {
        clearSent();
        FunctionKeyPressed(n);
        // The letters form two runs: keys 1 to 12 give 64 to 75, "@" to "K", and keys 13 to 24,
        // the shifted ones, give 96 to 107, "`" to "k".
        const char mid = char(n <= 12 ? 63 + n : 83 + n);
        EXPECT_EQ(sent(), QByteArray(QByteArray("\x01") + mid + '\r')) << n;
    }
    // No key above 24.
    clearSent();
    // The message has to be announced before the call that raises it.
    prompts.expectMsg(QStringLiteral("ERROR 9 Subscript out of range in FunctionKeyPressed"), vbIgnore);
    FunctionKeyPressed(25);
    EXPECT_TRUE(sent().isEmpty());
}

TEST_F(TerminalKeysTest, F8WithTheInquiryListOpenAndF2OnAChangedField) {
    QWidget* df = makeDataform();
    auto* panel = new QWidget(df);
    panel->setObjectName(QStringLiteral("inqlistpanel"));
    auto* field = new EditBox(df);
    field->setObjectName(QStringLiteral("datainput"));
    // A child widget counts as visible only while its parent is shown, so without this the panel
    // would still be hidden after its own show().
    df->show();
    emul().hostversion = 11;

    panel->hide();
    FunctionKeyPressed(8);
    panel->show();
    FunctionKeyPressed(8);
    // Nothing is cleared between the two calls, so this one string covers both: the hidden panel
    // lets the key through as 0x01 G CR, the visible one turns it into -1 and CR.
    EXPECT_EQ(sent(), QByteArray("\x01G\r-1\r"));

    // F2: unchanged field and disabled field send the key; a changed field is answered
    // as Enter answers it (its text and CR), and the key is not sent.
    emul().fielddisplay = "ABC";
    // The field counts as unchanged while its text equals fielddisplay; ABD below differs in one
    // letter and so counts as changed.
    field->setText(QStringLiteral("ABC"));
    clearSent();
    FunctionKeyPressed(2);
    EXPECT_EQ(sent(), QByteArray("\x01" "A\r"));
    field->setText(QStringLiteral("ABD"));
    clearSent();
    FunctionKeyPressed(2);
    EXPECT_EQ(sent(), QByteArray("ABD\r"));
    EXPECT_TRUE(field->text().isEmpty());
    field->setEnabled(false);
    FunctionKeyPressed(2);
    EXPECT_EQ(sent(), QByteArray("\x01" "A\r"));
}

TEST_F(TerminalKeysTest, InsertCopiesAndPastes) {
    QApplication::clipboard()->setText(QStringLiteral("AB\r\nCD"));
    QTest::keyClick(term(), Qt::Key_Insert, Qt::ShiftModifier);
    // The line break on the clipboard is CR LF, but only the CR goes to the host.
    EXPECT_EQ(sent(), QByteArray("AB\rCD"));

    // Ctrl+Insert copies the control's own selection and clears it; with Shift as well
    // the copy is then pasted.
    at(2, 0);
    term()->write("hello \xc4 world");
    term()->setSelection(2, 0, 2, 6);
    clearSent();
    QTest::keyClick(term(), Qt::Key_Insert, Qt::ControlModifier);
    EXPECT_TRUE(sent().isEmpty());
    // The end column belongs to the selection: columns 0 to 6 are seven characters. The clipboard
    // holds Unicode, so the CP437 byte 0xC4 arrives there as U+2500, the horizontal line.
    EXPECT_EQ(QApplication::clipboard()->text(), QString::fromUtf8("hello \u2500"));
    EXPECT_TRUE(term()->selectedText().isEmpty());
    term()->setSelection(2, 0, 2, 4);
    // The order matters: a paste done before the copy would send the longer text left on the
    // clipboard by the previous step.
    QTest::keyClick(term(), Qt::Key_Insert, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(sent(), QByteArray("hello"));
}

TEST_F(TerminalKeysTest, TypedCharactersGoAsTheyAre) {
    QTest::keyClicks(term(), QStringLiteral("ab"));
    QTest::keyClick(term(), Qt::Key_Return);
    QTest::keyClick(term(), Qt::Key_Backspace);
    QTest::keyClick(term(), Qt::Key_Escape);
    QTest::keyClick(term(), Qt::Key_C, Qt::ControlModifier);
    QTest::keyClick(term(), Qt::Key_Up);
    // A character above 127 must go out as its single byte; encoded as UTF-8 it would be the two
    // bytes C3 A9.
    termwind_keypress(0xE9);
    EXPECT_EQ(sent(), QByteArray("ab\r\b\x1b\x03\x0b\xe9"));
    // A hidden terminal sends nothing.
    term()->hide();
    // The handlers are called directly, past Qt's own event delivery, so the silence has to come
    // from the handlers themselves.
    termwind_keydown(38, 0);
    termwind_keydown(112, 0);
    termwind_keypress('a');
    EXPECT_TRUE(sent().isEmpty());
}

TEST_F(TerminalKeysTest, ClickReports) {
    emul().mousereport = 1;
    // A report carries the column first, in three digits, then a dot and the row in two. The
    // letter is p for the left button and q for the middle and right ones.
    const QList<std::tuple<Qt::MouseButton, int, int, QByteArray>> cases = {
        {Qt::LeftButton, 0, 0, "\x02p\r000.00\r"},
        {Qt::LeftButton, 5, 12, "\x02p\r005.12\r"},
        {Qt::MiddleButton, 79, 25, "\x02q\r079.25\r"},
        {Qt::RightButton, 10, 3, "\x02q\r010.03\r"},
    };
    for (const auto& [button, col, row, bytes] : cases) {
        clearSent();
        click(button, cellPoint(col, row));
        EXPECT_EQ(sent(), QByteArray(bytes)) << col << "," << row;
    }
    // A release outside the control reports the nearest cell.
    clearSent();
    // No press comes before this release, which shows that the release alone makes the report. The
    // position is clamped on both axes: -30 becomes column 0, and 100000 becomes row 25, the last
    // of the 26.
    mouse(term(), QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, QPoint(-30, 100000));
    EXPECT_EQ(sent(), QByteArray("\x02p\r000.25\r"));
    // Reports off: nothing.
    emul().mousereport = 0;
    clearSent();
    click(Qt::LeftButton, cellPoint(3, 3));
    EXPECT_TRUE(sent().isEmpty());
    // Hidden terminal: nothing.
    emul().mousereport = 1;
    term()->hide();
    termwind_mouseup(1, 0, 5, 5);
    EXPECT_TRUE(sent().isEmpty());
}

TEST_F(TerminalKeysTest, RightButtonSelection) {
    emul().mousereport = 1;
    fillRows();
    for (int r = 0; r < 6; ++r) {
        at(r, 6);
        term()->write("abcdefghijklmnop");
    }
    // The cursor is parked away from the dragged block, so a highlight that moved it and did not
    // put it back is noticed below.
    at(20, 7);
    // The highlight is recognised by its pair of colours, not by the cell's reverse attribute.
    auto isReverse = [](int r, int c) {
        const TermScreen::Cell x = term()->screen().cell(r, c);
        return x.fore == ReverseFore && x.back == ReverseBack;
    };
    auto reversedCols = [&](int r) {
        QList<int> cols;
        for (int c = 0; c < 30; ++c)
            if (isReverse(r, c)) cols << c;
        return cols;
    };
    const QByteArray before2 = row(2);

    mouse(term(), QEvent::MouseButtonPress, Qt::RightButton, Qt::RightButton, cellPoint(10, 2));
    mouse(term(), QEvent::MouseMove, Qt::NoButton, Qt::RightButton, cellPoint(15, 4));
    // The column under the pointer is left out but its row is included: a drag from column 10, row
    // 2 to column 15, row 4 paints columns 10 to 14 on rows 2, 3 and 4.
    const QList<int> tenToFourteen = {10, 11, 12, 13, 14};
    for (int r = 2; r <= 4; ++r) EXPECT_EQ(reversedCols(r), tenToFourteen) << r;
    EXPECT_TRUE(reversedCols(1).isEmpty());
    EXPECT_TRUE(reversedCols(5).isEmpty());
    EXPECT_EQ(cursor(), qMakePair(20, 7));
    EXPECT_EQ(row(2), before2);  // the text itself is unchanged

    // Back to column 12: the old block is restored, columns 10 and 11 painted.
    mouse(term(), QEvent::MouseMove, Qt::NoButton, Qt::RightButton, cellPoint(12, 4));
    for (int r = 2; r <= 4; ++r) EXPECT_EQ(reversedCols(r), (QList<int>{10, 11})) << r;
    // The recorded end is the pointer's own cell, so selendcol is one past the last painted
    // column, 11, while selendrow is itself a painted row.
    EXPECT_EQ(emul().selendcol, 12);
    EXPECT_EQ(emul().selendrow, 4);

    // The release of a drag sends no report.
    clearSent();
    mouse(term(), QEvent::MouseButtonRelease, Qt::RightButton, Qt::NoButton, cellPoint(12, 4));
    EXPECT_TRUE(sent().isEmpty());

    // A new press removes the highlight and starts again from the press.
    mouse(term(), QEvent::MouseButtonPress, Qt::RightButton, Qt::RightButton, cellPoint(10, 3));
    for (int r = 2; r <= 4; ++r) EXPECT_TRUE(reversedCols(r).isEmpty()) << r;
    EXPECT_EQ(emul().selstartcol, 10);
    EXPECT_EQ(emul().selstartrow, 3);

    // A drag to the left paints nothing, records the end, and its release is silent;
    // the next right click without a drag is reported.
    mouse(term(), QEvent::MouseMove, Qt::NoButton, Qt::RightButton, cellPoint(8, 3));
    EXPECT_TRUE(reversedCols(3).isEmpty());
    EXPECT_EQ(emul().selendcol, 8);
    clearSent();
    mouse(term(), QEvent::MouseButtonRelease, Qt::RightButton, Qt::NoButton, cellPoint(8, 3));
    EXPECT_TRUE(sent().isEmpty());
    // This guards against a drag state that outlives its release and would swallow the report of
    // the next plain click.
    click(Qt::RightButton, cellPoint(9, 3));
    EXPECT_EQ(sent(), QByteArray("\x02q\r009.03\r"));

    // Beyond the left edge: a whole cell or more gives column 1, less than a cell 0.
    const int cw = term()->cellSize().width();
    // drawselect is called directly with a negative x, while y stays in the middle of row 1 so
    // that only the column is out of range. With cells 8 pixels wide, the two calls pass -16 and
    // -4.
    drawselect("Down", -2 * cw, cellPoint(0, 1).y());
    EXPECT_EQ(emul().selstartcol, 1);
    drawselect("Down", -cw / 2, cellPoint(0, 1).y());
    EXPECT_EQ(emul().selstartcol, 0);

    // With reports off the selection still works.
    emul().mousereport = 0;
    mouse(term(), QEvent::MouseButtonPress, Qt::RightButton, Qt::RightButton, cellPoint(6, 0));
    mouse(term(), QEvent::MouseMove, Qt::NoButton, Qt::RightButton, cellPoint(9, 0));
    // A drag within a single row still paints that row, again without the pointer's column 9.
    EXPECT_EQ(reversedCols(0), (QList<int>{6, 7, 8}));
}
