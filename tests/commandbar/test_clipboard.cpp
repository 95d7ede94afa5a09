// Copy and Paste: the terminal's marked block and the input fields.
#include "commandbar_fixture.h"

#include "dashboard/dashpanes.h"
#include "platform/termctl/termwind.h"
#include "shell/kez.h"

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMimeData>
#include <QTextEdit>

namespace {

// Drives Copy (1053) and Paste (1054) by clicking the bar's controls and reads the results from
// the system clipboard, the terminal cells, the two input fields and the bytes sent to the host.
// The fixture fills six known rows, then sets odd colours and an empty mark, so that a test can
// see what a command changed. While the terminal is shown the commands work on its marked block
// and on the host link; once it is hidden they work on whichever input fields are enabled.
constexpr int NormalBack = 1, NormalFore = 15;

class Clipboard : public CommandBarTest {
protected:
    void SetUp() override {
        CommandBarTest::SetUp();
        // A skip in the base leaves only the base's SetUp, so this one has to return by itself
        // before it touches the window.
        if (IsSkipped()) return;
        EMULMAIN& e = emul();
        e.attrpalette[0][1] = NormalBack;
        e.attrpalette[0][2] = NormalFore;
        // A start of -1 means that nothing is marked, which Copy tells apart from a mark of no
        // width.
        e.selstartcol = e.selstartrow = e.selendcol = e.selendrow = -1;
        Dataform& d = dataform();
        d.datainput->setEnabled(false);
        d.wpdatainput->setEnabled(false);
        // isVisible() is true only when the parents are shown too, so the frame and the subwindow
        // come before the terminal.
        kez().show();
        d.subWindow()->show();
        showTerminalPane();
        term()->show();
        ASSERT_TRUE(term()->isVisible());
        term()->clearScreen();
        // Row r: "r<r>:" and the letters from column 4 on.
        for (int r = 0; r < 6; ++r) {
            term()->screen().setCursor(r, 0);
            term()->write("r" + QByteArray::number(r) + ": abcdefghijklmnop");
        }
        // Colours other than the normal pair, so that a command's return to 15 on 1 can be seen.
        term()->setForeColor(3);
        term()->setBackColor(4);
    }
    static TermWind* term() { return qobject_cast<TermWind*>(dataform().termwind); }
    static void select(int startRow, int startCol, int endRow, int endCol) {
        EMULMAIN& e = emul();
        e.selstartrow = startRow;
        e.selstartcol = startCol;
        e.selendrow = endRow;
        e.selendcol = endCol;
        // Copy puts the cursor back to this saved place; 20 and 7 lie away from the blocks, so the
        // move shows.
        e.savedrow = 20;
        e.savedcol = 7;
    }
    static QString clip() { return QGuiApplication::clipboard()->text(); }
    static void expectNormalColours() {
        EXPECT_EQ(term()->foreColor(), NormalFore);
        EXPECT_EQ(term()->backColor(), NormalBack);
    }
    static void expectSelectionCleared() {
        const EMULMAIN& e = emul();
        EXPECT_EQ(e.selstartcol, -1);
        EXPECT_EQ(e.selstartrow, -1);
        EXPECT_EQ(e.selendcol, -1);
        EXPECT_EQ(e.selendrow, -1);
        EXPECT_EQ(term()->cursorRow(), 20);
        EXPECT_EQ(term()->cursorColumn(), 7);
    }
};

}  // namespace

TEST_F(Clipboard, CopyTerminalBlocks) {
    const int width = term()->Columns();
    // The end column is not copied: 'a' stands in column 4, so columns 5 to 10 give "bcdef". A
    // block without width still replaces the clipboard, with an empty text. Past the right edge a
    // row gives what it has, down to its bare CR LF.
    const struct {
        const char* name;
        int startRow, startCol, endRow, endCol;
        QString text;
    } cases[] = {
        {"rows 2 to 4, columns 5 to 10", 2, 5, 4, 10, QStringLiteral("bcdef\r\nbcdef\r\nbcdef\r\n")},
        {"a click without a drag", 2, 5, 4, 5, QString()},
        {"end left of the start", 2, 5, 4, 3, QString()},
        {"end row above the start", 4, 5, 2, 10, QString()},
        {"row ends before the end column", 1, width - 2, 1, width + 5, QStringLiteral("  \r\n")},
        {"row ends before the start column", 1, width + 1, 2, width + 5, QStringLiteral("\r\n\r\n")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        // The copy of the case before has left the normal foreground behind.
        term()->setForeColor(3);
        select(c.startRow, c.startCol, c.endRow, c.endCol);
        click(1053);
        EXPECT_EQ(clip(), c.text);
        expectSelectionCleared();
        expectNormalColours();
    }
    // The copied cells are repainted in the normal colours.
    const TermScreen::Cell cell = term()->screen().cell(3, 6);
    // Row 3 lies in the first case's block, and column 6 holds the third letter.
    EXPECT_EQ(cell.ch, u'c');
    EXPECT_EQ(cell.fore, NormalFore);
    EXPECT_EQ(cell.back, NormalBack);
    EXPECT_EQ(term()->screen().rowText(3).left(12), "r3: abcdefgh");
}

TEST_F(Clipboard, CopyWithoutSelectionOnlySetsTheColours) {
    QGuiApplication::clipboard()->setText(QStringLiteral("kept"));
    // A place other than the saved one, to show that Copy without a mark does not move the cursor.
    term()->screen().setCursor(9, 9);
    click(1053);
    EXPECT_EQ(clip(), QStringLiteral("kept"));
    EXPECT_EQ(emul().selstartcol, -1);
    EXPECT_EQ(term()->cursorRow(), 9);
    EXPECT_EQ(term()->cursorColumn(), 9);
    expectNormalColours();
}

TEST_F(Clipboard, PasteToTheHostWithoutLineFeeds) {
    QGuiApplication::clipboard()->setText(QStringLiteral("AB\r\nCD\r\n"));
    click(1054);
    EXPECT_EQ(sent(), "AB\rCD\r");
    EXPECT_FALSE(term()->screenText().contains("AB"));  // only the host's echo shows there

    // A clipboard with a picture and no text sends nothing.
    QImage picture(4, 4, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QGuiApplication::clipboard()->setImage(picture);
    click(1054);
    EXPECT_EQ(sent(), "");
}

TEST_F(Clipboard, FieldsWhenTheTerminalIsHidden) {
    Dataform& d = dataform();
    term()->hide();
    // Neither field: Copy only sets the colours, Paste does nothing.
    QGuiApplication::clipboard()->setText(QStringLiteral("clip"));
    click(1053);
    click(1054);
    EXPECT_EQ(clip(), QStringLiteral("clip"));
    expectNormalColours();

    d.datainput->setEnabled(true);
    d.datainput->setText(QStringLiteral("field text"));
    // "text" starts at position 6 of "field text" and is 4 long.
    d.datainput->setSelection(6, 4);
    click(1053);
    EXPECT_EQ(clip(), QStringLiteral("text"));
    d.datainput->deselect();
    click(1053);
    EXPECT_EQ(clip(), QString());  // nothing selected: an empty text

    d.wpdatainput->setEnabled(true);
    d.wpdatainput->setPlainText(QStringLiteral("panel words"));
    QTextCursor cur = d.wpdatainput->textCursor();
    cur.setPosition(0);
    cur.setPosition(5, QTextCursor::KeepAnchor);
    d.wpdatainput->setTextCursor(cur);
    // Both fields now have five characters selected, "field" here and "panel" in the panel, so the
    // clipboard tells which was copied last.
    d.datainput->setSelection(0, 5);
    click(1053);
    EXPECT_EQ(clip(), QStringLiteral("panel"));  // the panel's selection is the one left

    QGuiApplication::clipboard()->setText(QStringLiteral("XY"));
    d.datainput->setText(QStringLiteral("ab"));
    // With the caret after 'a' the pasted text lands between the two letters.
    d.datainput->setCursorPosition(1);
    d.wpdatainput->setPlainText(QString());
    click(1054);
    EXPECT_EQ(d.datainput->text(), QStringLiteral("aXYb"));
    EXPECT_EQ(d.wpdatainput->toPlainText(), QStringLiteral("XY"));
    EXPECT_EQ(sent(), "");
}
