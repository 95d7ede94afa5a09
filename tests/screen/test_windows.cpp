// What the screen code does to windows: the input fields, the popup frame, function-key
// labels, the pick list, the inquiry list and the host message watch with the operator
// prompt. Runs on the real Dataform design (without its load).
#include "screentest.h"

#include "commandbar/widgetcolors.h"
#include "commandbar/yarsettings.h"
#include "core/ui.h"
#include "interaction/inqlist.h"
#include "interaction/oper.h"
#include "interaction/yarlist.h"
#include "link/session.h"
#include "platform/commandbars/commandbars.h"
#include "screen/forms.h"
#include "screen/screen.h"
#include "shell/dataform.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <memory>

using namespace bytes;

// Each test gets a new Dataform scaled to whole character cells. A test then either feeds host
// bytes through the parser or calls a screen function directly, and reads the result back from
// captions, cell geometry, list rows or the bytes sent. The three fixtures further down build on
// this one and add helpers for their own list or prompt.
class ScreenWindows : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        form = std::make_unique<Dataform>();
        // Positions in the tests are cell units on this grid of 84 columns by 26 rows.
        // Expectations such as a left edge of 84 - 34 or a lower edge at row 25 depend on it, so a
        // change here changes those numbers too.
        form->AppWind->setUserScale(84, 26);
        form->AppWind->resize(840, 520);  // 10 x 20 pixels a cell
        // Controls of the window design that the shell does not build yet.
        if (!dataformControl("ErrorPANEL")) named<QPushButton>("ErrorPANEL");
        if (!dataformControl("popupframe")) named<QFrame>("popupframe")->hide();
        if (!dataformControl("popuphead")) named<QPushButton>("popuphead")->hide();
    }
    void TearDown() override {
        // The form goes before the base fixture is torn down, the reverse of the order in SetUp.
        form.reset();
        ScreenTest::TearDown();
    }
    template <class W>
    W* named(const char* name) {
        // AppWind is the parent and so owns the widget: it goes away with the form and must not be
        // deleted by the test. The object name is the one the tests later ask dataformControl for.
        auto* w = new W(form->AppWind);
        w->setObjectName(QLatin1String(name));
        return w;
    }
    CommandBar* bar(int n) { return form->FKEYBAR->bar(n); }
    // Finds the first control with this id and goes up to the bar that holds it, so k counts the
    // entries of that drop-down from 1. The id must exist on FKEYBAR. The tests use 1095 for the
    // plain keys and 1097 for the shifted ones.
    CommandBarControl* dropDown(int id, int k) {
        CommandBarControl* first = form->FKEYBAR->findControl(std::nullopt, id);
        return first->parentBar()->control(k);
    }
    // Print_Func_Label rewrites its text argument in place. The copy lets a test pass a literal
    // and still check the rewritten text, for example "print the order" coming back as "Print The
    // Order".
    QByteArray label(const QByteArray& text, const char* key) {
        QByteArray l = text;
        Print_Func_Label(l, key);
        return l;
    }

    std::unique_ptr<Dataform> form;
};

// ---- input fields ---------------------------------------------------------------------

TEST_F(ScreenWindows, HideInputFieldsLeavesTheFieldsAloneWhileTheDashboardIsOn) {
    EMULMAIN& e = emul();
    QWidget* panel = dataformControl("ErrorPANEL");
    // The later checks use isHidden(), which looks at the panel's own state, so they hold whether
    // or not the form itself is on screen.
    panel->show();
    setCellGeometry(form->datainput, QRectF(10, 5, 20, 1));
    form->datainput->setEnabled(true);
    e.menucount = 7;
    e.dashdefault = 1;
    HideInputFields();
    // The menu count is reset in spite of the dashboard; the field and the panel are what
    // dashdefault protects.
    EXPECT_EQ(e.menucount, 0);
    EXPECT_TRUE(form->datainput->isEnabled());
    EXPECT_EQ(cellGeometry(form->datainput).top(), 5);
    EXPECT_FALSE(panel->isHidden());

    e.dashdefault = 0;
    HideInputFields();
    EXPECT_FALSE(form->datainput->isEnabled());
    // Just the top changes, from 5 to 100, which is far below the 26 rows of the window. Left,
    // width and height stay as they were.
    EXPECT_EQ(cellGeometry(form->datainput), QRectF(10, 100, 20, 1));
    EXPECT_TRUE(panel->isHidden());

    // A disabled field is not moved.
    setCellGeometry(form->dateinput, QRectF(3, 4, 8, 1));
    form->dateinput->setEnabled(false);
    HideInputFields();
    EXPECT_EQ(cellGeometry(form->dateinput).top(), 4);
}

// ---- popups -------------------------------------------------------------------------------

TEST_F(ScreenWindows, PopupFramePlacesTheFrameAndTitlesItsHead) {
    EMULMAIN& e = emul();
    command(cmd('S', "xCUSTPOP$12") + EOT);
    e.termecho = 0;
    e.rowoffset = 0;
    e.cursorrow = 5;
    e.cursorcol = 20;
    e.popupbase = 9;
    // The two bytes carry the bottom row 15 and the right column 60, each raised by 31. The top
    // left corner is the cursor, row 5 and column 20.
    feed(ESC + "cG" + char(15 + 31) + char(60 + 31));
    // Width is 60 - 20 + 2 = 42 and height is 15 - 5 + 3 = 13.
    EXPECT_EQ(cellGeometry(dataformControl("popupframe")), QRectF(20, 5, 42, 13));
    QWidget* head = dataformControl("popuphead");
    // The title comes from the screen command "xCUSTPOP$12": without its first character and
    // without the part from "$" on.
    EXPECT_EQ(head->property("text").toString(), QStringLiteral("CUSTPOP"));
    const QRectF h = cellGeometry(head);
    // The head sits 0.2 cells up and to the left of the frame and is larger by 1 column and 0.5
    // rows, so it shows around the frame's edges.
    EXPECT_DOUBLE_EQ(h.left(), 19.8);
    EXPECT_DOUBLE_EQ(h.top(), 4.8);
    EXPECT_DOUBLE_EQ(h.width(), 43);
    EXPECT_DOUBLE_EQ(h.height(), 13.5);
    // The same frame in pixels at 10 x 20 a cell: 20 * 10, 5 * 20, 42 * 10 and 13 * 20.
    EXPECT_EQ(dataformControl("popupframe")->geometry(), QRect(200, 100, 420, 260));
}

// ---- function-key labels -----------------------------------------------------------

TEST_F(ScreenWindows, PlainKeyLabelGoesToTheDropDownAndTheButton) {
    // Plain keys run through twelve consecutive character codes from "0" to ";", so "0" is entry
    // 1, ":" entry 11 and ";" entry 12.
    EXPECT_EQ(label("print the order", "0"), "Print The Order");
    EXPECT_EQ(dropDown(1095, 1)->caption(), QStringLiteral("1 Print The Order"));
    EXPECT_EQ(bar(1)->control(1)->caption(), QStringLiteral("Print The Order"));

    // A label of digits still reaches the drop-down, but the button gets a single blank.
    label("12345", "0");
    EXPECT_EQ(dropDown(1095, 1)->caption(), QStringLiteral("1 12345"));
    EXPECT_EQ(bar(1)->control(1)->caption(), QStringLiteral(" "));

    // Keys 11 and 12 have a drop-down entry but their labels do not go to a button. The bar may
    // hold fewer buttons than that, so the old caption is read only where button 11 exists.
    const QString f11 = bar(1)->count() >= 11 ? bar(1)->control(11)->caption() : QString();
    label("last key", ";");
    EXPECT_EQ(dropDown(1095, 12)->caption(), QStringLiteral("12 Last Key"));
    if (bar(1)->count() >= 12) {
        EXPECT_NE(bar(1)->control(12)->caption(), QStringLiteral("Last Key"));
    }
    label("eleven", ":");
    if (bar(1)->count() >= 11) {
        EXPECT_EQ(bar(1)->control(11)->caption(), f11);
    }
}

TEST_F(ScreenWindows, ShiftedKeyLabelShowsItsEntryAndSetsCaptionAndTooltip) {
    CommandBarControl* entry = dropDown(1097, 1);
    // Hidden first, so that the visible() check below proves the label itself brought the entry
    // back.
    entry->setVisible(false);
    EXPECT_EQ(label("CLOSE ORDER", "P"), "Close Order");
    EXPECT_EQ(entry->caption(), QStringLiteral("1 Close Order"));
    EXPECT_TRUE(entry->visible());
    EXPECT_EQ(bar(2)->control(1)->caption(), QStringLiteral("Close Order"));
    EXPECT_EQ(bar(2)->control(1)->tooltip(), QStringLiteral("Close Order"));
    EXPECT_EQ(bar(2)->control(1)->style(), int(ControlStyleIconAndCaption));

    // An empty label: the number and a blank, the entry stays hidden, the button a blank.
    CommandBarControl* second = dropDown(1097, 3);
    second->setVisible(false);
    // Shifted keys count from "P", so "R" is the third entry.
    label("", "R");
    EXPECT_EQ(second->caption(), QStringLiteral("3 "));
    EXPECT_FALSE(second->visible());
    EXPECT_EQ(bar(2)->control(3)->caption(), QStringLiteral(" "));
    EXPECT_EQ(bar(2)->control(3)->tooltip(), QStringLiteral(" "));
}

TEST_F(ScreenWindows, TooltipOnlyLabelSetsOnlyTheShiftedTooltip) {
    // Known captions are set beforehand, so that an unwanted write to the button or the drop-down
    // would show.
    bar(2)->control(2)->setCaption(QStringLiteral("Before"));
    dropDown(1097, 2)->setCaption(QStringLiteral("2 Before"));
    // Capitals go to the first character of a word. For the first word that is the "~", so "three"
    // stays small while "small" and "words" change. The "~" remains in the returned text but is
    // left out of the tooltip.
    EXPECT_EQ(label("~three small words", "Q"), "~three Small Words");
    EXPECT_EQ(bar(2)->control(2)->tooltip(), QStringLiteral("three Small Words"));
    EXPECT_EQ(bar(2)->control(2)->caption(), QStringLiteral("Before"));
    EXPECT_EQ(dropDown(1097, 2)->caption(), QStringLiteral("2 Before"));

    const QString plain = bar(1)->control(2)->caption();
    // With a plain key the "~" label leaves the button's caption as it was.
    label("~tip", "1");
    EXPECT_EQ(bar(1)->control(2)->caption(), plain);
}

TEST_F(ScreenWindows, KeysOutsideTheTwoRangesChangeNothing) {
    auto captions = [&] {
        QStringList out;
        for (int k = 1; k <= 12; ++k) {
            out << dropDown(1095, k)->caption() << dropDown(1097, k)->caption() << bar(2)->control(k)->caption()
                << bar(2)->control(k)->tooltip();
            // Stops at 10 because the plain bar is not sure to have buttons 11 and 12.
            if (k <= 10) out << bar(1)->control(k)->caption();
        }
        return out;
    };
    const QStringList before = captions();
    // These are the edges of both ranges: "/" and "<" lie just outside "0" to ";", and "O" and "\"
    // just outside the twelve codes that start at "P". The empty key has no character to look up.
    for (const char* key : {"<", "O", "\\", "", "/"}) label("x", key);
    EXPECT_EQ(captions(), before);
}

TEST_F(ScreenWindows, LabelRowSetsOneLabelPerTenColumns) {
    EMULMAIN& e = emul();
    command(cmd('S', "xORDER$") + EOT);
    e.termecho = 0;
    QByteArray row;
    // Three letters, two digits and five blanks make exactly ten columns, so piece k of the row
    // belongs to key k. The trailing blanks are kept in the drop-down caption.
    for (int k = 1; k <= 12; ++k) row += QByteArray("key") + QByteArray::number(k).rightJustified(2, '0') + "     ";
    ASSERT_EQ(row.size(), 120);
    EXPECT_EQ(feed(at(25, 1) + row), "");
    for (int k = 1; k <= 12; ++k)
        EXPECT_EQ(dropDown(1095, k)->caption(), QStringLiteral("%1 Key%2     ").arg(k).arg(k, 2, 10, QLatin1Char('0')));

    // The cut is made by column and not by word: "first one " fills the first ten columns and
    // "second" is the shorter rest. Keys past the end of the text keep their old labels.
    feed(at(25, 1) + "first one second");
    EXPECT_EQ(dropDown(1095, 1)->caption(), QStringLiteral("1 First One "));
    EXPECT_EQ(dropDown(1095, 2)->caption(), QStringLiteral("2 Second"));
    EXPECT_EQ(dropDown(1095, 3)->caption(), QStringLiteral("3 Key03     "));

    // The label sequence ESC "A14": key at the seventh character, label from the eighth.
    feed(ESC + "A14" + "xx" + "4" + "new label");
    // Key "4" is the fifth code counted from "0", hence entry 5.
    EXPECT_EQ(dropDown(1095, 5)->caption(), QStringLiteral("5 New Label"));
    feed(ESC + "A14" + "xx5");  // seven characters: no label
    // Key "5" would be entry 6, which still has its label from the long row.
    EXPECT_EQ(dropDown(1095, 6)->caption(), QStringLiteral("6 Key06     "));
}

// ---- pick list ------------------------------------------------------------------------

class PickList : public ScreenWindows {
protected:
    // The two colours that FillAList gives to groups of rows in turn, starting with this one.
    QColor dash() { return backColor(yarSettings().ActiveDashcolor); }
    QColor alt() { return backColor(yarSettings().ActiveDashcoloralt); }
    QStringList shown(YarList* y) {
        QStringList out;
        for (int r = 0; r < y->listbox->rowCount(); ++r) out << y->listbox->text(r, 0);
        return out;
    }
    // Gives the colour of the first row with this text. When no row matches, the invalid QColor
    // returned makes a comparison with a real colour fail.
    QColor colourOf(YarList* y, const QString& text) {
        for (int r = 0; r < y->listbox->rowCount(); ++r)
            if (y->listbox->text(r, 0) == text) return y->listbox->itemAt(r, 0)->back;
        return QColor();
    }
    // FillAList takes the rows it uses out of its argument. What is left is kept in remainder,
    // because the return value is needed for the form.
    YarList* fill(QByteArray text) {
        FillAList(text);
        remainder = text;
        return yarList(false);
    }
    QByteArray remainder;
};

TEST_F(PickList, HeadingsGroupTheirEntriesInAlternatingColours) {
    // With equal colours the group checks below would prove nothing.
    ASSERT_NE(dash(), alt());
    YarList* y = fill("  Orders  ~" + FMK + "  one  " + FMK + "two" + FMK + "Returns~" + FMK + "three" + FMK + "left over");
    ASSERT_NE(y, nullptr);
    // A heading ends in "~" and is trimmed. An entry is not trimmed and gets one blank in front,
    // so "  one  " becomes "   one  ". Text after the last field mark is not a row and stays in
    // the remainder.
    EXPECT_EQ(shown(y), (QStringList{"Orders", "   one  ", " two", "Returns", " three"}));
    EXPECT_EQ(remainder, "left over");
    EXPECT_EQ(colourOf(y, "Orders"), dash());
    EXPECT_EQ(colourOf(y, " two"), dash());
    EXPECT_EQ(colourOf(y, "Returns"), alt());
    EXPECT_EQ(colourOf(y, " three"), alt());
    EXPECT_TRUE(y->isVisible());
    EXPECT_EQ(y->windowTitle(), QStringLiteral("                  Inquiry List"));
}

TEST_F(PickList, SeparatorsFollowTheRowsOfTheirGroup) {
    YarList* y = fill("Head~" + FMK + FMK + "entry" + FMK + "~" + FMK + "x" + FMK);
    // The empty text is sent before "entry" but shown after it, as a row of one blank: separators
    // wait until the rows of their group are in. The lone "~" gives a heading with empty text.
    EXPECT_EQ(shown(y), (QStringList{"Head", " entry", " ", "", " x"}));
    EXPECT_EQ(colourOf(y, ""), alt());  // a "~" alone is a heading of its own colour
}

TEST_F(PickList, NoRowsLeavesTheListEmptyWithItsText) {
    YarList* y = fill("no field mark");
    EXPECT_EQ(y->listbox->rowCount(), 0);
    EXPECT_EQ(y->listbox->noRowsText(), QStringLiteral("No records available, please use the search function."));
    EXPECT_EQ(remainder, "no field mark");
    // Empty texts without a heading or an entry add no rows.
    y = fill(FMK + FMK);
    EXPECT_EQ(y->listbox->rowCount(), 0);
    y = fill("Head~" + FMK + "one" + FMK + "two");
    EXPECT_EQ(shown(y), (QStringList{"Head", " one"}));
    EXPECT_EQ(remainder, "two");
}

TEST_F(PickList, WidthGrowsWithLongRowsAndNeverShrinks) {
    YarList* y = fill("Head~" + FMK + "short" + FMK);
    // The starting widths, with the form 100 wider than the list.
    EXPECT_DOUBLE_EQ(y->listRect.width(), 6255);
    EXPECT_DOUBLE_EQ(y->formSize.width(), 6355);
    const QPoint place = y->pos();

    y = fill("Head~" + FMK + QByteArray(80, 'a') + FMK);
    // The row is 81 characters long, the 80 letters and the blank put in front. It is measured as
    // if each were a "W" and turned from pixels into twips, 1440 to the inch; the list then takes
    // 1.1 times that width.
    const double w81 = QFontMetricsF(y->measureFont()).horizontalAdvance(QString(81, QLatin1Char('W'))) * 1440.0 /
                       screenDpi();
    EXPECT_NEAR(y->listRect.width(), 1.1 * w81, 0.01);
    EXPECT_NEAR(y->hdrRect.width(), 1.1 * w81 + 100, 0.01);
    EXPECT_NEAR(y->formSize.width(), 1.1 * w81 + 100, 0.01);

    // Taken after the list has widened: a later fill with shorter rows must keep both this place
    // and the width.
    const QPoint wide = y->pos();
    y = fill("Head~" + FMK + "short again" + FMK);
    EXPECT_NEAR(y->listRect.width(), 1.1 * w81, 0.01);
    EXPECT_EQ(y->pos(), wide);
    EXPECT_EQ(shown(y), (QStringList{"Head", " short again"}));
    (void)place;
}

TEST_F(PickList, HeaderHeightFollowsItsLines) {
    YarList* y = yarList();
    // The text must be in the header before the fill, which works out the heights. Two lines, each
    // with its line end, count as two; the empty rest after the last one adds no height.
    y->ListHdr->setPlainText(QStringLiteral("   line one\n   line two\n"));
    y = fill("H~" + FMK);
    const double line = QFontMetricsF(y->measureFont()).lineSpacing() * 1440.0 / screenDpi();
    EXPECT_NEAR(y->hdrRect.height(), 2 * line, 0.01);
    EXPECT_NEAR(y->listRect.top(), 2 * line, 0.01);
    // The list starts where the header ends and gives up the same height, so a taller header makes
    // a shorter list.
    EXPECT_NEAR(y->listRect.height(), 6240 - 2 * line - 950, 0.01);
}

// ---- inquiry list ---------------------------------------------------------------------

class InquiryList : public ScreenWindows {
protected:
    InquiryPanel panel() { return inquiryPanel(); }
    QStringList lines() {
        QStringList out;
        for (int i = 0; i < panel().list->count(); ++i) out << panel().list->item(i)->text();
        return out;
    }
    // Sets up the input field that the panel is placed against and whose text picks the selected
    // line. The recorded row and the field's own geometry are kept equal.
    void field(const QString& text, double left, int row) {
        emul().fieldkind = "1";
        emul().fieldrow = row;
        form->datainput->setText(text);
        setCellGeometry(form->datainput, QRectF(left, row, 10, 1));
    }
    // Unlike FillAList, FillInqList uses up its whole argument, including any text after the last
    // field mark.
    void fill(QByteArray text) {
        FillInqList(text);
        EXPECT_TRUE(text.isEmpty());
    }
};

TEST_F(InquiryList, RowsBecomeLinesAndTheLastMatchIsSelected) {
    field(QStringLiteral("entry one"), 10, 10);
    fill("  Heading ~" + FMK + "entry one" + FMK + "entry two" + FMK);
    EXPECT_EQ(lines(), (QStringList{"Heading", " entry one", " entry two"}));
    // Entries carry a blank in front, so the typed "entry one" does not match the line " entry
    // one" and the selection falls back to the first line.
    EXPECT_EQ(panel().list->currentRow(), 0);  // no line begins with the text as typed
    EXPECT_TRUE(panel().panel->isVisibleTo(form->AppWind));
    EXPECT_EQ(cellGeometry(panel().panel).top(), 11);

    // Lines add up from call to call, so the list is cleared to make the row numbers below start
    // from 0.
    panel().list->clear();
    field(QStringLiteral(" en"), 10, 10);
    fill("Heading~" + FMK + "entry one" + FMK + "entry two" + FMK);
    // The typed " en" begins both entries, and the later one wins.
    EXPECT_EQ(panel().list->currentRow(), 2);

    panel().list->clear();
    field(QString(), 10, 10);
    fill("Heading~" + FMK + "entry one" + FMK);
    EXPECT_EQ(panel().list->currentRow(), 0);
}

TEST_F(InquiryList, RowsAddUpAcrossCallsAndEmptyTextsAddEmptyLines) {
    field(QString(), 5, 3);
    fill("no mark");
    fill("~" + FMK + FMK + "x" + FMK + "after");
    // The text without a mark leaves one empty line, the lone "~" and the empty text after it one
    // each. "after" has no closing mark and is dropped.
    EXPECT_EQ(lines(), (QStringList{"", "", "", " x"}));
}

TEST_F(InquiryList, PanelSitsBelowTheFieldOrFourteenRowsAboveNearTheBottom) {
    field(QString(), 10, 10);
    fill("a" + FMK);
    EXPECT_EQ(cellGeometry(panel().panel).top(), 11);
    EXPECT_EQ(cellGeometry(panel().panel).height(), 8);
    field(QString(), 10, 22);
    fill("a" + FMK);
    // Below the field the panel would run from row 23 to 31, past the 26 rows of the window, so it
    // goes to 22 - 14 = 8.
    EXPECT_EQ(cellGeometry(panel().panel).top(), 8);

    // More than forty lines reach down to one row above the window's bottom.
    panel().list->clear();
    field(QString(), 10, 10);
    QByteArray many;
    for (int i = 0; i < 41; ++i) many += "row" + FMK;
    fill(many);
    const QRectF r = cellGeometry(panel().panel);
    EXPECT_EQ(r.top(), 11);
    // The window has 26 rows, so the lower edge is 25 and the panel is 14 rows high instead of the
    // usual 8.
    EXPECT_EQ(r.top() + r.height(), 25);
    // The header stays above the list inside the panel.
    EXPECT_EQ(cellGeometry(panel().header).top(), 0);
    EXPECT_EQ(cellGeometry(panel().list).top(), 1);
    EXPECT_EQ(cellGeometry(panel().list).height(), r.height() - 1);
}

TEST_F(InquiryList, PanelWidensForLongLinesStaysWideAndKeepsInsideTheWindow) {
    field(QString(), 70, 5);
    // Starts narrower than the long line needs, so that the widening can be seen.
    setCellGeometry(panel().panel, QRectF(0, 0, 20, 8));
    fill(QByteArray(30, 'w') + FMK);
    QRectF r = cellGeometry(panel().panel);
    EXPECT_EQ(r.width(), 34);
    // Starting at column 70, a panel 34 wide would end at 104. It is pushed left until its right
    // edge meets column 84.
    EXPECT_EQ(r.left(), 84 - 34);
    fill("short" + FMK);
    EXPECT_EQ(cellGeometry(panel().panel).width(), 34);

    field(QString(), 0, 5);
    fill("short" + FMK);
    // Column 1 is the smallest left edge, even for a field at 0; a broken position such as 30.4
    // becomes the whole column 30.
    EXPECT_EQ(cellGeometry(panel().panel).left(), 1);
    field(QString(), 30.4, 5);
    fill("short" + FMK);
    EXPECT_EQ(cellGeometry(panel().panel).left(), 30);
}

// ---- host message watch -------------------------------------------------------------

class MessageWatch : public ScreenWindows {
protected:
    // Answers the operator prompt once it is up.
    void whenPromptShows(std::function<void(oper*)> act) {
        // Must be called before feed(), which does not return until the prompt is answered; the
        // timer fires while the prompt is waiting. As a child of the form, the timer also goes
        // away if no prompt ever comes.
        auto* timer = new QTimer(form.get());
        timer->setInterval(10);
        QObject::connect(timer, &QTimer::timeout, timer, [timer, act] {
            oper* o = operFormIfLoaded();
            if (!o || !o->isVisible()) return;
            // Stopped before act runs, because the clicks in act may process events and the answer
            // must be given once. The timer is inside its own signal here, so it is deleted later
            // and not at once.
            timer->stop();
            timer->deleteLater();
            act(o);
        });
        timer->start();
    }
};

TEST_F(MessageWatch, HostErrorTextShowsAndEmptiesTheToken) {
    prompts.expectMsg(QStringLiteral("Record locked"));
    // Everything goes, including the "abc" in front of the marker; the box shows just the text
    // behind it.
    EXPECT_EQ(feed("abc[OERR1]Record locked"), "");
    // A marker with nothing behind it still opens a box, with an empty text.
    prompts.expectMsg(QString());
    EXPECT_EQ(feed("abc[OERR1]"), "");
    ASSERT_EQ(prompts.shown().size(), 2u);
    EXPECT_EQ(prompts.shown().at(1).text, QString());
}

TEST_F(MessageWatch, AccountNameIsTakenAndTheCaptionSet) {
    EMULMAIN& e = emul();
    e.hostsession = QStringLiteral("hs");
    // The token passes on unchanged. The name ends at "~", is put in capitals and starts after the
    // last blank before that end, which is why "two words" below gives WORDS.
    EXPECT_EQ(feed("Account: sales~more text"), "Account: sales~more text");
    EXPECT_EQ(e.account, QStringLiteral("SALES"));
    EXPECT_EQ(form->windowTitle(), getname(1) + QStringLiteral("-SALES-hs"));
    feed("Account:two words");
    EXPECT_EQ(e.account, QStringLiteral("WORDS"));
}

TEST_F(MessageWatch, ProgramWarningsAreShownAndCutOut) {
    prompts.expectMsg(QStringLiteral("Program ORD.ENTRY line 12: Nonnumeric data when numeric required.  Zero used."));
    // The cut runs from "Program" to the period after "used", and the text on both sides is joined
    // as it stands, blanks included.
    EXPECT_EQ(feed("before Program ORD.ENTRY line 12: Nonnumeric data when numeric required.  Zero used.after"),
              "before after");
    prompts.expectMsg(QStringLiteral("Program X line 3: Variable Q previously undefined.  Zero used."));
    EXPECT_EQ(feed("Program X line 3: Variable Q previously undefined.  Zero used.!"), "!");
    prompts.expectMsg(QStringLiteral("Unable to open the operating system file \"C:\\x\"."));
    // More is cut than shown: the box starts at "Unable", while the token also loses the "Program
    // P: " in front of it.
    EXPECT_EQ(feed("[Program P: Unable to open the operating system file \"C:\\x\". more"), "[ more");
    // Without the closing quote and period: neither shown nor removed.
    const QByteArray open = "Program P: Unable to open the operating system file \"C:\\x";
    EXPECT_EQ(feed(open), open);
}

TEST_F(MessageWatch, FailedLoginMessagesEachShowABoxAndSendCr) {
    prompts.expectMsg(QStringLiteral("Login Failed. Operator not on File."));
    prompts.expectMsg(QStringLiteral("Login Failed. You will be disconnected."));
    // The messages stand here in the opposite order to the boxes expected above. Both are found in
    // one token, and the text itself is left in place.
    const QByteArray token = "LOGIN FAILED. LOGGING YOU OFF. LOGIN FAILED. OPERATOR NOT ON FILE.";
    EXPECT_EQ(feed(token), token);
    EXPECT_EQ(sent(), QByteArray("\r" "\r"));
}

TEST_F(MessageWatch, OperatorWordWithoutInitialsTextOpensNoPrompt) {
    EXPECT_EQ(feed("OPERATOR CODE"), "OPERATOR CODE");
    EXPECT_EQ(operFormIfLoaded(), nullptr);
}

TEST_F(MessageWatch, InitialsPromptSendsTheInitials) {
    form->datainput->setEnabled(true);
    whenPromptShows([](oper* o) {
        EXPECT_TRUE(o->operbox->isEnabled());
        EXPECT_EQ(o->windowTitle(), QStringLiteral("Operator"));
        o->operbox->setText(QStringLiteral("JB"));
        o->ok_button->click();
    });
    // Mixed case here and capitals in the next test both open the prompt. The answered token is
    // emptied, so the prompt text does not go on to the screen.
    EXPECT_EQ(feed("Enter Operator Initials ---"), "");
    EXPECT_EQ(sent(), QByteArray("JB\r"));
    EXPECT_FALSE(form->datainput->isEnabled());
    // Sending initials does not set the flag; the password prompt does.
    EXPECT_EQ(emul().operatorsent, 0);
}

TEST_F(MessageWatch, EmptyInitialsAreRefusedAndCancelSendsEnd) {
    prompts.expectMsg(QStringLiteral("Operator must be entered"));
    whenPromptShows([](oper* o) {
        o->ok_button->click();
        // The refused OK sends nothing and keeps the prompt open, so the END from Cancel is the
        // sole answer.
        EXPECT_TRUE(o->isVisible());
        o->cancel_button->click();
    });
    EXPECT_EQ(feed("OPERATOR INITIALS ---"), "");
    EXPECT_EQ(sent(), QByteArray("END\r"));
}

TEST_F(MessageWatch, PasswordPromptIsLetThroughOnceAfterItSentThePassword) {
    EMULMAIN& e = emul();
    whenPromptShows([](oper* o) {
        // The same form serves both prompts; for a password the operator box is disabled and the
        // typed text is masked.
        EXPECT_FALSE(o->operbox->isEnabled());
        EXPECT_EQ(o->passbox->echoMode(), QLineEdit::Password);
        o->passbox->setText(QStringLiteral("s3cret"));
        o->ok_button->click();
    });
    EXPECT_EQ(feed("ENTER PASSWORD"), "");
    EXPECT_EQ(sent(), QByteArray("s3cret\r"));
    // Marks that a password has just gone out, so that the next password text is let through
    // without a second prompt.
    EXPECT_EQ(e.operatorsent, 1);

    // The host's echo of the prompt right after: no prompt, the flag is cleared.
    EXPECT_EQ(feed("ENTER PASSWORD"), "ENTER PASSWORD");
    EXPECT_EQ(e.operatorsent, 0);
}

TEST_F(MessageWatch, FailedLoginThenPasswordPrompt) {
    prompts.expectMsg(QStringLiteral("Login Failed. Invalid Password."));
    whenPromptShows([](oper* o) { o->cancel_button->click(); });
    // Both checks act on the same token: the failed login shows its box and sends its CR first,
    // then the password prompt opens and Cancel sends END. The prompt is what empties the token,
    // as a failed login alone leaves it unchanged.
    EXPECT_EQ(feed("LOGIN FAILED. INVALID PASSWORD. ENTER PASSWORD"), "");
    EXPECT_EQ(sent(), QByteArray("\r" "END\r"));
}
