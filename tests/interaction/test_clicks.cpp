// Mouse releases on host-screen items: the reports the host gets (codes, the position
// rules, the field text), the click guard, the image button's chooser outcomes and the
// image panel; then the hover bubble and the dim labels' hover colours.
#include "fieldtest.h"

#include "commandbar/commandchecks.h"
#include "commandbar/widgetcolors.h"
#include "commandbar/yarsettings.h"
#include "commands/loadtype.h"
#include "interaction/clickreports.h"
#include "interaction/hover.h"
#include "interaction/yarlist.h"
#include "screen/forms.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>

namespace {

// Mouse releases and hover moves are played against a small screen built in SetUp, and the tests
// check what the host receives and which flags change. release() picks a control by letter and
// clicks it through Qt; its handler builds a report, which host.sent() hands over and removes. The
// flags skiplistclick, skipimageclick and listactive live in emul() and decide whether a release
// is reported, so they have to be set before it. Hover handlers are called directly, which spares
// waiting for the timer.
class Clicks : public FieldTest {
protected:
    void SetUp() override {
        FieldTest::SetUp();
        EMULMAIN& e = emul();
        e.fielddisplay.clear();
        // With no display text recorded, the "12" set below counts as typed input and goes into
        // the reports.
        e.fieldlength = 2;
        // The base class enabled four fields. Only an enabled field supplies the report's text, so
        // datainput is left as the single source.
        for (EditBox* f : {d->dateinput, d->dashinput, d->findinput}) f->setEnabled(false);
        d->datainput->setText(QStringLiteral("12"));
        // Column 12 row 5; a linked item at column 30 row 5; an image item at column 20
        // row 7 with its button at column 26; a dim item at column 3 row 10.
        displayLabel(1, 12, 5, "1:QTY", "QTY,12,5,5,0,0,,,0,,,,,,,|Qty 1");
        displayLabel(2, 30, 5, "1:LINK", "LINK,30,5,5,0,1,,,0,,,,,,,|Link ");
        displayLabel(3, 20, 7, "1:PHOTO", "PHOTO,20,6,7,1,0,,,0,,,,,,,|Photo ");
        // Index 2 ties together the label, its link button and this entry, as index 3 ties the
        // image label to its button.
        e.linkloaded.insert(2);
        QToolButton* link = d->LINKBUTTON.load<QToolButton>(2);
        // The button is placed at 36, away from its label at 31, so the reported 31.5 shows that a
        // link's position is taken from the label.
        setCellGeometry(link, QRectF(36, 6, 1.5, 0.9));
        link->show();
        QToolButton* image = d->IMAGEBUTTON.load<QToolButton>(3);
        setCellGeometry(image, QRectF(26, 8, 1.5, 0.9));
        image->show();
        QLabel* dim = d->dimdisplay.load<QLabel>(1);
        // The blanks matter: a dim label's report is copied from this tag and not worked out from
        // its geometry.
        dim->setProperty("Tag", QStringLiteral(" 3, 10"));
        setCellGeometry(dim, QRectF(4, 11, 3, 0.9));
        dim->show();
        d->igrid.load(1)->show();
    }
    // These windows are put away before the base class tears down, so none stays open into the
    // next test. yarList(false) gives the existing list or null without making one, and deleting
    // null does nothing.
    void TearDown() override {
        imagePanel()->hide();
        d->popupframe->hide();
        d->wppanel->hide();
        delete yarList(false);
        delete loadtypeFormIfLoaded();
        FieldTest::TearDown();
    }
    // Cell geometry starts at 1 where host positions start at 0, hence the added ones: column 12,
    // row 5 is placed at 13, 6. The caption is all that follows the first bar of the record, and
    // the Tag holds the key under which the whole record is stored in displayitems.
    void displayLabel(int i, int column, int row, const char* key, const char* record) {
        QLabel* l = d->normaldisplay.load<QLabel>(i);
        l->setParent(d->AppWind);
        setCellGeometry(l, QRectF(column + 1, row + 1, 5, 0.9));
        l->setProperty("Tag", QString::fromLatin1(key));
        l->setText(QString::fromLatin1(record).section(QLatin1Char('|'), 1));
        l->show();
        emul().displayitems.insert(key, record);
    }
    // Any letter not listed, 'G' in these tests, means the grid. Its viewport is returned because
    // a table view receives mouse events there, not on its outer frame.
    QWidget* target(char t) {
        switch (t) {
        case 'N':
            return d->normaldisplay.get(1);
        case 'K':
            return d->normaldisplay.get(2);
        case 'D':
            return d->dimdisplay.get(1);
        case 'L':
            return d->LINKBUTTON.get(2);
        case 'I':
            return d->IMAGEBUTTON.get(3);
        default:
            return d->igrid.get<QTableView>(1)->viewport();
        }
    }
    // A release through the control's own mouse events.
    void release(char t, Qt::MouseButton b = Qt::LeftButton) { QTest::mouseClick(target(t), b); }
    // Answers the source chooser once it is up: the entry at position source, or Cancel.
    void chooserAnswers(int source) {
        // Call this before release(): the click does not return until the chooser is done, and the
        // zero timer fires while it waits. The source is captured by value because the lambda runs
        // after this function has returned. Position 3 stands for Cancel, 1 for a file and 0 for
        // the scanner.
        QTimer::singleShot(0, [source] {
            loadtype* l = loadtypeForm();
            if (source == 3) {
                l->loadtype_cancel->click();
            } else {
                l->loadtypelist->setCurrentRow(source);
                l->loadtype_ok->click();
            }
            // Set after the click, so this is the value in force when the waiting handler goes on.
            // Hiding a chooser that is still up lets that handler continue.
            emul().imagesource = source;
            if (l->isVisible()) l->hide();
        });
    }
};

TEST(ClickPositions, RulesAbsorbFloatErrorAndRowOffset) {
    struct Case {
        // Column and row are the cell position less one, with small errors absorbed: 13 - 1e-9
        // still gives column 12, and 6.05 gives row 5. The link column has no such tolerance, so
        // the same 13 - 1e-9 gives 12 instead of 13. A row offset is also taken off, so y = 8 with
        // offset 2 is row 5.
        double x, y;
        int rowoffset;
        int column, row, link;
    } cases[] = {
        {13, 6, 0, 12, 5, 13},
        {13 - 1e-9, 6 - 1e-9, 0, 12, 5, 12},
        {13 + 1e-9, 6 + 0.05, 0, 12, 5, 13},
        {1, 1, 0, 0, 0, 1},
        {13, 8, 2, 12, 5, 13},
    };
    for (const Case& c : cases) {
        emul().rowoffset = c.rowoffset;
        EXPECT_EQ(displayColumn(c.x), c.column) << c.x;
        EXPECT_EQ(displayRow(c.y), c.row) << c.y;
        EXPECT_EQ(linkColumn(c.x), c.link) << c.x;
    }
    // This test has no fixture and emul() is shared, so the offset must be put back by hand.
    emul().rowoffset = 0;
    const QByteArray text = "AB";
    EXPECT_EQ(clickReport('p', "12.5", &text), "\x02p\r12.5.AB\r");
    // A null field pointer drops the dot along with the text. An empty field is different: it
    // keeps the dot, as in "12.5.".
    EXPECT_EQ(clickReport('q', "13.5", nullptr), "\x02q\r13.5\r");
}

struct ReleaseCase {
    const char* what;
    char target;
    Qt::MouseButton button;
    int skiplist, skipimage, listactive;
    // Empty means that nothing may be sent. In these literals \x02 ends at the code letter only
    // because p, q, r and s are not hex digits; a code from a to f would need the string split.
    QByteArray expect;
    // The expected flags after the release tell a click swallowed by a flag, which clears it, from
    // one stopped earlier, which leaves it set.
    int skiplistAfter, skipimageAfter;
    bool wppanel = false;
    bool pickList = false;
};

const Qt::MouseButton L = Qt::LeftButton;
const Qt::MouseButton R = Qt::RightButton;
const Qt::MouseButton M = Qt::MiddleButton;

// The order of the checks differs by control. A label stops at the panel or pick list with its
// flag kept, then uses up the list flag, then looks for an open list. A dim label looks for an
// open list first, then uses up the image flag, then the list flag, and ignores both panel and
// pick list. The grid uses up its image flag before anything else. With both flags set, a dim
// label or the grid therefore loses one flag per click and swallows two clicks.
const ReleaseCase releases[] = {
    {"label, left", 'N', L, 0, 0, 0, "\x02p\r12.5.12\r", 0, 0},
    {"label, right", 'N', R, 0, 0, 0, "\x02q\r12.5.12\r", 0, 0},
    {"label, middle", 'N', M, 0, 0, 0, "\x02q\r12.5.12\r", 0, 0},
    {"label with a visible link button", 'K', L, 0, 0, 0, "\x02q\r30.5.12\r", 0, 0},
    {"link button: no field part, guard untouched", 'L', L, 1, 1, 0, "\x02q\r31.5\r", 1, 1},
    {"dim label: its tag as written", 'D', R, 0, 0, 0, "\x02s\r 3. 10.12\r", 0, 0},
    {"grid, left", 'G', L, 0, 0, 0, "\x02p\rF0.0.12\r", 0, 0},
    {"grid, right", 'G', R, 0, 0, 0, "\x02q\rF0.0.12\r", 0, 0},
    // the guard
    {"label clears the list flag", 'N', L, 1, 0, 0, "", 0, 0},
    {"label ignores the image flag", 'N', L, 0, 1, 0, "\x02p\r12.5.12\r", 0, 1},
    {"dim label: image flag first", 'D', L, 1, 1, 0, "", 1, 0},
    {"dim label: then the list flag", 'D', L, 1, 0, 0, "", 0, 0},
    {"grid: image flag first", 'G', L, 1, 1, 0, "", 1, 0},
    {"grid: list flag", 'G', L, 1, 0, 0, "", 0, 0},
    // lists open
    {"label, list open, clears the list flag first", 'N', L, 1, 0, -1, "", 0, 0},
    {"label, list open", 'N', L, 0, 0, -1, "", 0, 0},
    {"dim label, list open: flags kept", 'D', L, 1, 1, -1, "", 1, 1},
    {"link button, list open", 'L', L, 0, 0, -1, "", 0, 0},
    {"grid, list open: the image flag still goes", 'G', L, 0, 1, -1, "", 0, 0},
    {"label under the pick list window", 'N', L, 1, 0, 0, "", 1, 0, false, true},
    {"dim label under the pick list window", 'D', L, 0, 0, 0, "\x02s\r 3. 10.12\r", 0, 0, false, true},
    // the word-processor panel
    {"label with the word-processor panel", 'N', L, 1, 0, 0, "", 1, 0, true},
    {"grid with the word-processor panel", 'G', L, 1, 0, 0, "", 1, 0, true},
    {"grid with the panel: image flag first", 'G', L, 0, 1, 0, "", 0, 0, true},
    {"dim label ignores the panel", 'D', L, 0, 0, 0, "\x02s\r 3. 10.12\r", 0, 0, true},
};

TEST_F(Clicks, ReleasesReportOrAreGuarded) {
    EMULMAIN& e = emul();
    for (const ReleaseCase& c : releases) {
        SCOPED_TRACE(c.what);
        // All rows run on one screen, so each sets the whole guard state anew instead of
        // inheriting what the previous row left.
        e.skiplistclick = c.skiplist;
        e.skipimageclick = c.skipimage;
        e.listactive = c.listactive;
        d->wppanel->setVisible(c.wppanel);
        if (c.pickList) yarList()->show();
        release(c.target, c.button);
        EXPECT_EQ(host.sent(), c.expect);
        EXPECT_EQ(e.skiplistclick, c.skiplistAfter);
        EXPECT_EQ(e.skipimageclick, c.skipimageAfter);
        if (c.pickList) closeYarList();
        // Closing does not remove the list at once. The next row must wait until it is gone, or
        // its click on a label would be stopped by the leftover window.
        EXPECT_TRUE(waitUntil([] { return yarList(false) == nullptr; }));
    }
}

TEST_F(Clicks, FieldTextRule) {
    EMULMAIN& e = emul();
    // An untouched display text is cleared from the field editor.
    e.fielddisplay = "QTY";
    // The editor text equals the recorded display text, so it counts as untouched: the report
    // carries an empty field and the editor is emptied too.
    e.fieldlength = 3;
    d->datainput->setText(QStringLiteral("QTY"));
    release('N');
    EXPECT_EQ(host.sent(), "\x02p\r12.5.\r");
    EXPECT_EQ(d->datainput->text(), QString());
    // The date field's empty mask is no text.
    d->datainput->setEnabled(false);
    d->dateinput->setEnabled(true);
    // An empty date still shows its mask characters; they must not reach the host as input.
    d->dateinput->setFieldText(QString());
    release('D');
    EXPECT_EQ(host.sent(), "\x02s\r 3. 10.\r");
    d->dateinput->setFieldText(QStringLiteral("12/31/26"));
    release('G');
    EXPECT_EQ(host.sent(), "\x02p\rF0.0.12/31/26\r");
    // Then the word-processor field, then nothing.
    d->dateinput->setEnabled(false);
    d->wpdatainput->setEnabled(true);
    d->wpdatainput->setPlainText(QStringLiteral("memo"));
    release('N');
    EXPECT_EQ(host.sent(), "\x02p\r12.5.memo\r");
    d->wpdatainput->setEnabled(false);
    release('N');
    EXPECT_EQ(host.sent(), "\x02p\r12.5.\r");
}

TEST_F(Clicks, DimTagCopiedAsWrittenOrNothingWithoutAComma) {
    QLabel* dim = d->dimdisplay.get<QLabel>(1);
    // The part after the comma is cut at 99 characters, so 120 nines arrive as 99, while the minus
    // sign is passed on unchanged.
    dim->setProperty("Tag", QString(QStringLiteral("-1,") + QString(120, QLatin1Char('9'))));
    release('D');
    EXPECT_EQ(host.sent(), QByteArray("\x02s\r-1." + QByteArray(99, '9') + ".12\r"));
    dim->setProperty("Tag", QStringLiteral(" 3 10"));
    release('D');
    EXPECT_EQ(host.sent(), "");
}

TEST_F(Clicks, PopupFrameOffsetsAreAddedBack) {
    setCellGeometry(d->popupframe, QRectF(10, 3, 40, 12));
    d->popupframe->show();
    for (QWidget* w : {d->normaldisplay.get(1), d->LINKBUTTON.get(2), d->normaldisplay.get(2)}) {
        // The geometry is read before the parent changes, since it is relative to the parent.
        // Label 1 goes from 13, 6 to 3, 3 inside the frame, and adding the frame's 10, 3 gives
        // column 12, row 5 again. Qt hides a widget when its parent changes, hence the show()
        // below. Label 2 moves along because its link button reports the label's position.
        const QRectF r = cellGeometry(w);
        w->setParent(d->popupframe);
        setCellGeometry(w, r.translated(-10, -3));
        w->show();
    }
    release('N');
    EXPECT_EQ(host.sent(), "\x02p\r12.5.12\r");
    release('L');
    EXPECT_EQ(host.sent(), "\x02q\r31.5\r");
}

TEST_F(Clicks, ImageLabelOpensThePanelWhoseButtonsReport) {
    release('N', R);
    EXPECT_TRUE(imagePanel()->isHidden()) << "not an image label";
    // Called only to discard the report of the click before, so the next comparison starts empty.
    host.sent();
    release('K', R);
    host.sent();
    QWidget* photo = d->normaldisplay.get(3);
    QTest::mouseClick(photo, Qt::RightButton);
    EXPECT_EQ(host.sent(), "");
    QGroupBox* panel = imagePanel();
    EXPECT_FALSE(panel->isHidden());
    // The panel carries the label's index so that its buttons can report for the label that opened
    // it.
    EXPECT_EQ(panel->property("Tag").toString(), QStringLiteral("3"));
    // One cell right of the label's left edge at 21, and directly under it: 8 plus the height of
    // 0.9.
    EXPECT_EQ(cellGeometry(panel).topLeft(), QPointF(22, 8.9));
    // Its buttons ignore the guard and the open list.
    emul().skiplistclick = 1;
    emul().listactive = -1;
    panel->findChild<QPushButton*>(QStringLiteral("ImageDisplay"))->click();
    EXPECT_EQ(host.sent(), "\x02s\r20.7.12\r");
    EXPECT_TRUE(panel->isHidden());
    // Pressing a button hides the panel, so it has to be shown again for the second one.
    panel->show();
    panel->findChild<QPushButton*>(QStringLiteral("ImageHistory"))->click();
    EXPECT_EQ(host.sent(), "\x02q\r20.7.12\r");
    // Both flags are cleared because the label itself, unlike the panel's buttons, obeys them and
    // would send nothing.
    emul().listactive = 0;
    emul().skiplistclick = 0;
    QTest::mouseClick(photo, Qt::LeftButton);
    EXPECT_EQ(host.sent(), "\x02p\r20.7.12\r");
}

TEST_F(Clicks, ImageButtonChooserOutcomes) {
    EMULMAIN& e = emul();
    const QString file = tmp->filePath(QStringLiteral("photo.jpg"));
    // Right button: the button's own column, no chooser, no guard.
    release('I', R);
    // A right click reports the button's own place, x = 26, y = 8, as 26.7. A left click reports
    // the label at 21 instead, so the two columns differ for one button.
    EXPECT_EQ(host.sent(), "\x02q\r26.7\r");
    EXPECT_EQ(e.skipimageclick, 0);

    // Cancel in the chooser: the message, nothing sent, the guard set.
    chooserAnswers(3);
    prompts.expectMsg(QStringLiteral("Operation Cancelled"));
    release('I');
    EXPECT_EQ(host.sent(), "");
    EXPECT_EQ(e.skipimageclick, 1);
    EXPECT_TRUE(prompts.allAnswered());

    // A file: its path kept, the label's column reported at once.
    e.skipimageclick = 0;
    prompts.expectFile(false, file);
    chooserAnswers(1);
    release('I');
    EXPECT_EQ(host.sent(), "\x02r\r21.7\r");
    EXPECT_EQ(e.imagefile, file);
    EXPECT_EQ(e.skipimageclick, 1);

    // The open dialog cancelled: silent, the file kept.
    prompts.expectFile(false, std::nullopt);
    chooserAnswers(1);
    release('I');
    EXPECT_EQ(host.sent(), "");
    EXPECT_EQ(e.imagefile, file);

    // The scanner: the scan box ready at the top left, the report held.
    e.pendingreply = "old";
    // The counter and the forward button start in the wrong state, so the checks below prove that
    // opening the scan box resets them.
    d->currentpic->setText(QStringLiteral("4"));
    d->scanforward->setEnabled(true);
    chooserAnswers(0);
    release('I');
    EXPECT_EQ(host.sent(), "");
    EXPECT_EQ(e.pendingreply, "\x02r\r21.7\r");
    EXPECT_FALSE(d->ScanBox->isHidden());
    EXPECT_EQ(d->ScanBox->pos(), QPoint(0, 0));
    EXPECT_EQ(d->currentpic->text(), QStringLiteral("0"));
    EXPECT_EQ(d->totalpics->text(), QStringLiteral("0"));
    EXPECT_FALSE(d->scanforward->isEnabled());
    EXPECT_FALSE(d->scanback->isEnabled());
    d->ScanBox->hide();

    // A file choice leaves a held report alone; an open list stops every button.
    prompts.expectFile(false, file);
    chooserAnswers(1);
    release('I');
    EXPECT_EQ(host.sent(), "\x02r\r21.7\r");
    EXPECT_EQ(e.pendingreply, "\x02r\r21.7\r");
    // No chooser answer is queued here: with a list open, the left click must stop before the
    // chooser and must not set the image flag either.
    e.listactive = -1;
    e.skipimageclick = 0;
    release('I');
    release('I', R);
    EXPECT_EQ(host.sent(), "");
    EXPECT_EQ(e.skipimageclick, 0);
    EXPECT_TRUE(prompts.allAnswered());
}

// ---- hover --------------------------------------------------------------------------

TEST_F(Clicks, BubbleShowsTheLabelTextBelowItsRightEnd) {
    ASSERT_TRUE(setCommandChecked(1077, true));
    normaldisplay_MouseMove(1);
    EXPECT_TRUE(d->droptimer->isActive());
    EXPECT_EQ(d->droptimer->interval(), 1000);
    EXPECT_TRUE(d->dropdata->isHidden());
    // Calling the handler directly stands in for the 1000 ms wait.
    droptimer_Timer();
    EXPECT_FALSE(d->droptimer->isActive());
    EXPECT_FALSE(d->dropdata->isHidden());
    EXPECT_EQ(d->dropdata->text(), QStringLiteral("Qty 1"));
    // Label at 13, 6, five wide, 0.9 high.
    const QRectF r = cellGeometry(d->dropdata);
    // The bubble starts 2 cells left of the label's right end, 13 + 5 - 2 = 16, and overlaps its
    // bottom by a quarter cell, 6 + 0.9 - 0.25 = 6.65.
    EXPECT_DOUBLE_EQ(r.left(), 16);
    EXPECT_DOUBLE_EQ(r.top(), 6.65);
    EXPECT_DOUBLE_EQ(r.width(), 7);
    EXPECT_DOUBLE_EQ(r.height(), 2.3);
    // Shown: further moves over labels leave it; a dim label or the surface hides it.
    normaldisplay_MouseMove(2);
    EXPECT_FALSE(d->droptimer->isActive());
    DIMDISPLAY_MOUSEMOVE(1);
    EXPECT_TRUE(d->dropdata->isHidden());

    // Near the right edge it moves left by its own width.
    QLabel* edge = d->normaldisplay.get<QLabel>(2);
    // The label ends exactly at the window's edge, so the bubble would start 2 cells before it and
    // run out of view; its width of 7 is taken off as well.
    setCellGeometry(edge, QRectF(d->AppWind->scaleWidth() - 5, 6, 5, 0.9));
    normaldisplay_MouseMove(2);
    droptimer_Timer();
    EXPECT_DOUBLE_EQ(cellGeometry(d->dropdata).left(), d->AppWind->scaleWidth() - 2 - 7);
    Form_MouseMove();
    EXPECT_TRUE(d->dropdata->isHidden());

    // A blank caption shows nothing; the image panel or an unchecked option arm nothing.
    d->normaldisplay.get<QLabel>(1)->setText(QStringLiteral("   "));
    // The caption is judged when the timer fires, so a blank one is stopped there and not at the
    // move.
    normaldisplay_MouseMove(1);
    droptimer_Timer();
    EXPECT_TRUE(d->dropdata->isHidden());
    imagePanel()->show();
    normaldisplay_MouseMove(1);
    EXPECT_FALSE(d->droptimer->isActive());
    imagePanel()->hide();
    ASSERT_TRUE(setCommandChecked(1077, false));
    normaldisplay_MouseMove(1);
    EXPECT_FALSE(d->droptimer->isActive());
}

TEST_F(Clicks, BubbleInThePopupFrameTakesTheFramesRoundedOffsets) {
    ASSERT_TRUE(setCommandChecked(1077, true));
    setCellGeometry(d->popupframe, QRectF(10.5, 2.5, 40, 12));
    d->popupframe->show();
    QLabel* l = d->normaldisplay.get<QLabel>(1);
    l->setParent(d->popupframe);
    setCellGeometry(l, QRectF(2.5, 3.5, 5, 0.9));
    l->show();
    normaldisplay_MouseMove(1);
    droptimer_Timer();
    // Offsets 10 and 2: 10.5 and 2.5 rounded half to even.
    const QRectF r = cellGeometry(d->dropdata);
    // Expected is 15.5, 6.15. Rounding halves upwards would use 11 and 3 and shift the bubble by a
    // whole cell in both directions.
    EXPECT_DOUBLE_EQ(r.left(), 2.5 + 5 + 10 - 2);
    EXPECT_DOUBLE_EQ(r.top(), 3.5 + 0.9 - 0.25 + 2);
    hideBubble();
}

TEST_F(Clicks, DimHoverColoursFollowThePointer) {
    EMULMAIN& e = emul();
    yarsettings& ys = yarSettings();
    // The colours come from the settings in force, so the test doesn't depend on a particular
    // scheme.
    const QColor normalBack = backColor(ys.ActiveAppcolor);
    for (int i = 3; i <= 5; ++i) {
        QLabel* l = d->dimdisplay.load<QLabel>(i);
        setBackColor(l, normalBack);
        setForeColor(l, foreColor(ys.ActiveAppcolor));
    }
    QLabel* highlighted = d->dimdisplay.get<QLabel>(5);
    // Label 5 wears the highlight colours, and that pair is how hovering recognizes a label it
    // must not repaint.
    setBackColor(highlighted, backColor(ys.highlite[11]));
    setForeColor(highlighted, foreColor(ys.highlite[11]));
    auto hovered = [&](int i) { return backColor(d->dimdisplay.get(i)) == QColor(Qt::white); };

    e.lasthover = 0;
    DIMDISPLAY_MOUSEMOVE(3);
    EXPECT_TRUE(hovered(3));
    // Moving on restores the label remembered in lasthover before the new one turns white, so at
    // most one of them looks hovered.
    DIMDISPLAY_MOUSEMOVE(4);
    EXPECT_FALSE(hovered(3));
    EXPECT_EQ(backColor(d->dimdisplay.get(3)), normalBack);
    EXPECT_TRUE(hovered(4));
    EXPECT_EQ(e.lasthover, 4);
    // The highlight pair is left alone and never becomes the last hovered.
    DIMDISPLAY_MOUSEMOVE(5);
    EXPECT_FALSE(hovered(4));
    EXPECT_EQ(backColor(highlighted), backColor(ys.highlite[11]));
    // Label 4 has its normal colour back, yet lasthover still names it, because the highlighted
    // label never takes its place.
    EXPECT_EQ(e.lasthover, 4);
    // With a menu of 10 lines, 13 acts on 3.
    e.menucount = 10;
    // Indexes above the menu count wrap by it: 13 - 10 = 3, so label 3 is coloured and remembered
    // although no label 13 was loaded.
    DIMDISPLAY_MOUSEMOVE(13);
    EXPECT_TRUE(hovered(3));
    EXPECT_EQ(e.lasthover, 3);
    e.menucount = 0;
}

}  // namespace
