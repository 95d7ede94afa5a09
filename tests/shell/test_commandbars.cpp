// The command-bar adapter and the layouts of Dataform's eight bar managers.
#include "core/apperror.h"
#include "platform/commandbars/commandbars.h"
#include "shell/barlayouts.h"
#include "shell/dataform.h"
#include "support/shellfixture.h"

#include <QAction>
#include <QLineEdit>
#include <QCursor>
#include <QMenu>
#include <QTimer>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QWidget>
#include <array>

namespace {

// One expected control, compared field by field in expectBar. style and width default to 0, and a
// row that leaves them out still demands 0, so a control with another style or width must name it.
struct Expect {
    int position;
    BarControlType type;
    int id;
    QString caption;
    QString tooltip;
    int style = 0;
    int width = 0;
};

// Compares a whole bar with its expected rows. The position in a row is used twice: to fetch the
// control and as the value its own index() must report, which ties the lookup and the stored index
// together.
void expectBar(CommandBar* bar, const std::vector<Expect>& rows) {
    // A wrong count stops here, because control() throws for a position outside the bar and the
    // loop below would end in an exception. The ASSERT leaves only this helper; the calling test
    // goes on.
    ASSERT_EQ(bar->count(), int(rows.size())) << bar->title().toStdString();
    for (const Expect& r : rows) {
        SCOPED_TRACE(r.position);
        CommandBarControl* c = bar->control(r.position);
        EXPECT_EQ(c->type(), r.type);
        EXPECT_EQ(c->id(), r.id);
        EXPECT_EQ(c->caption(), r.caption);
        EXPECT_EQ(c->tooltip(), r.tooltip);
        EXPECT_EQ(c->style(), r.style);
        EXPECT_EQ(c->width(), r.width);
        EXPECT_EQ(c->index(), r.position);
    }
}

using T = BarControlType;

// Builds the rows for the lookup bars: false gives the layout shared by the customer and vendor
// bars (21 controls), true the product bar's (24). Positions 1 to 15 agree in everything but the
// edit widths; the two tails differ.
std::vector<Expect> lookupRows(bool product) {
    std::vector<Expect> rows{{1, T::Button, 1033, "Clear", "Clear"}};
    // The ids are listed, not computed, because the alternation of label and edit breaks at the
    // end: 1033 belongs to the Clear button, so the seventh pair is 1034 and 1035.
    const int labels[7] = {1021, 1023, 1025, 1027, 1029, 1031, 1034};
    const int edits[7] = {1022, 1024, 1026, 1028, 1030, 1032, 1035};
    for (int i = 0; i < 7; ++i) {
        const QString f = QStringLiteral("Filter%1").arg(i + 1);
        const QString fe = QStringLiteral("FilterEdit%1").arg(i + 1);
        // Labels take the even positions and edits the odd ones after Clear: i = 0 gives 2 and 3,
        // i = 6 gives 14 and 15, so both tails start at 16.
        rows.push_back({2 + 2 * i, T::Label, labels[i], f, f});
        // The 0 before the width is the style, which has to be given to reach the width. Product
        // edits are all 65 wide; in the other layout the first six are 75 and the seventh 100.
        rows.push_back({3 + 2 * i, T::Edit, edits[i], fe, fe, 0, product ? 65 : (i == 6 ? 100 : 75)});
    }
    // The same id can mean another control in the other layout: 1038 is the Price check box here
    // but Save Layout below, and 1040 is the pane sizes here but the Filter check box below. Code
    // that goes by id must know which bar it has.
    if (product) {
        rows.push_back({16, T::Label, 1036, "Cust", "Customer"});
        rows.push_back({17, T::Edit, 1020, "Customer", "Customer", 0, 65});
        rows.push_back({18, T::Button, 1037, "Reload", "Reload"});
        rows.push_back({19, T::CheckBox, 1038, "Price", "Pricing"});
        rows.push_back({20, T::CheckBox, 1042, "Filter", "Filter"});
        rows.push_back({21, T::Button, 1039, "Save Layout", "Save Layout"});
        // The three size buttons share one id and have no caption, so only the position and the
        // tooltip tell them apart.
        rows.push_back({22, T::RadioButton, 1040, "", "Small Pane Size"});
        rows.push_back({23, T::RadioButton, 1040, "", "Medium Pane Size"});
        rows.push_back({24, T::RadioButton, 1040, "", "Large Pane Size"});
    } else {
        rows.push_back({16, T::Button, 1037, "Reload", "Reload"});
        rows.push_back({17, T::CheckBox, 1040, "Filter", "Filter"});
        rows.push_back({18, T::Button, 1038, "Save Layout", "Save Layout"});
        rows.push_back({19, T::RadioButton, 1039, "", "Size 1"});
        rows.push_back({20, T::RadioButton, 1039, "", "Size 2"});
        rows.push_back({21, T::RadioButton, 1039, "", "Size 3"});
    }
    return rows;
}

}  // namespace

// Adds nothing to ShellTest; these tests build small CommandBars of their own and do not load a
// Dataform.
class CommandBarsTest : public ShellTest {};

TEST_F(CommandBarsTest, BarsAndControlsByPositionFromOneWithErrorsOutsideTheRange) {
    QWidget host;
    QWidget content;
    CommandBars bars(&host, QStringLiteral("Demo"));
    bars.installIn(&host, &content);
    CommandBar* b = bars.add(QStringLiteral("Menu Bar"), BarTop);
    b->addControl(T::Button, 10, QStringLiteral("B"));
    b->addControl(T::Button, 11, QStringLiteral("C"));
    // The last argument is the position to insert before. The order becomes A, B, C although A was
    // added last, so ids 9, 10, 11 stand at 1, 2, 3.
    b->addControl(T::Button, 9, QStringLiteral("A"), 1);  // before the first
    EXPECT_EQ(bars.bar(1), b);
    EXPECT_EQ(b->control(1)->caption(), QStringLiteral("A"));
    EXPECT_EQ(b->control(3)->id(), 11);
    // B was added first and had index 1; the insertion before it must have moved its index on to
    // 2.
    EXPECT_EQ(b->control(2)->index(), 2);
    // With three controls these are the position just below the range, the one just past it, and a
    // negative one.
    for (int bad : {0, 4, -1}) {
        try {
            b->control(bad);
            // Reached only when control() returned instead of throwing; without this line a
            // missing error would pass unnoticed.
            ADD_FAILURE() << "no error for position " << bad;
        } catch (const AppError& e) {
            EXPECT_EQ(e.number, 5);
        }
    }
    EXPECT_THROW(bars.bar(2), AppError);
    // Removal closes the gap: B moves from position 2 to 1, so a position kept from before a
    // removal may name another control.
    b->removeControl(1);
    EXPECT_EQ(b->control(1)->caption(), QStringLiteral("B"));
}

TEST_F(CommandBarsTest, FindControlSearchesPopupsInBarOrderAndMissingIsError91) {
    // A plain QObject is enough as owner, and installIn is not called: controls can be added and
    // found without any window to draw them in.
    QObject owner;
    CommandBars bars(&owner, QStringLiteral("Demo"));
    CommandBar* one = bars.add(QStringLiteral("One"), BarTop);
    one->addControl(T::Button, 1, QStringLiteral("plain"));
    CommandBar* menu = bars.add(QStringLiteral("Menu"), BarTop);
    // A popup control brings its own bar, reached through commandBar(). The nesting here is Menu,
    // then Tools (50), then Version (51), then the check box two levels down.
    CommandBar* pop = menu->addControl(T::Popup, 50, QStringLiteral("Tools"))->commandBar();
    CommandBar* deeper = pop->addControl(T::Popup, 51, QStringLiteral("Version"))->commandBar();
    CommandBarControl* target = deeper->addControl(T::CheckBox, 77, QStringLiteral("Check"));
    one->addControl(T::Button, 77, QStringLiteral("later in bar 1"));

    // Bar 1 comes first, so its control with the id wins.
    EXPECT_EQ(bars.findControl(std::nullopt, 77)->caption(), QStringLiteral("later in bar 1"));
    // The type narrows the search: the button with id 77 in bar 1 no longer matches, so the search
    // goes on into the nested popups of bar 2.
    EXPECT_EQ(bars.findControl(T::CheckBox, 77), target);
    // With both flags false the same search does not reach the check box inside the popups and
    // gives a null pointer, not an error.
    EXPECT_EQ(bars.findControl(T::CheckBox, 77, false, false), nullptr);
    // Going up from a control leads to the bar that holds it and then to the popup that opens that
    // bar: the inner one, 51, not the outer 50.
    EXPECT_EQ(target->parentBar()->parentControl()->id(), 51);
    try {
        // requireControl turns the missing control into an AppError, where findControl returns
        // null. Use it when the caller has no answer for a missing id.
        requireControl(bars, 4242);
        ADD_FAILURE() << "no error";
    } catch (const AppError& e) {
        EXPECT_EQ(e.number, 91);
    }
}

TEST_F(CommandBarsTest, CheckMarksAreTheHandlersAndExecuteCarriesTheControl) {
    QObject owner;
    CommandBars bars(&owner, QStringLiteral("Demo"));
    CommandBarControl* c = bars.add(QStringLiteral("Menu"), BarTop)->addControl(T::CheckBox, 1079, QStringLiteral("Send"));
    QSignalSpy spy(&bars, &CommandBars::execute);
    // Triggering the action stands in for a click, so no widget has to be drawn for the signal to
    // come.
    c->action()->trigger();
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).value<CommandBarControl*>(), c);
    EXPECT_FALSE(c->checked());  // a click alone does not tick it
    // The tick changes only through setChecked, and the action must follow it, because the action
    // is what a menu shows.
    c->setChecked(true);
    EXPECT_TRUE(c->action()->isChecked());
}

// Every change of an edit box's text notifies, the program's own changes too; the
// unchanged text and other controls do not.
TEST_F(CommandBarsTest, EditChangeNotifiesTypedAndProgramMadeText) {
    QWidget host;
    QWidget content;
    CommandBars bars(&host, QStringLiteral("Demo"));
    bars.installIn(&host, &content);
    CommandBar* b = bars.add(QStringLiteral("Menu Bar"), BarTop);
    b->addControl(T::Button, 1, QStringLiteral("Clear"));
    CommandBarControl* edit = b->addControl(T::Edit, 2, QStringLiteral("FilterEdit1"));
    QSignalSpy spy(&bars, &CommandBars::controlNotify);
    // The first text counts once and the repeat of it not at all; the two typed letters count one
    // each and the clearing once. The caption change of the button adds nothing, so the sum is 1 +
    // 0 + 2 + 1 = 4.
    edit->setText(QStringLiteral("ab"));
    edit->setText(QStringLiteral("ab"));
    QTest::keyClicks(edit->widget(), QStringLiteral("cd"));
    edit->setText(QString());
    b->control(1)->setCaption(QStringLiteral("Other"));
    ASSERT_EQ(spy.count(), 4);
    for (const auto& call : spy) {
        EXPECT_EQ(call.at(0).value<CommandBarControl*>(), edit);
        EXPECT_EQ(call.at(1).toInt(), 768);
    }
    // A null and an empty QString compare equal, so this holds for either.
    EXPECT_EQ(edit->text(), QString());

    // A bar that is not drawn (a popup's) notifies as well.
    CommandBar* pop = b->addControl(T::Popup, 3, QStringLiteral("More"))->commandBar();
    CommandBarControl* hidden = pop->addControl(T::Edit, 4, QStringLiteral("Inside"));
    // Drops the four earlier calls, so that the count below is the hidden edit's alone.
    spy.clear();
    hidden->setText(QStringLiteral("x"));
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(hidden->text(), QStringLiteral("x"));
}

// Keys on a bar's controls: the Windows key code and shift state; Tab stays with the
// handler in an edit box; a handler may drop a key.
TEST_F(CommandBarsTest, KeyDownCarriesCodeAndShiftAndTabStaysWithTheHandler) {
    QWidget host;
    QWidget content;
    CommandBars bars(&host, QStringLiteral("Demo"));
    bars.installIn(&host, &content);
    CommandBar* b = bars.add(QStringLiteral("Menu Bar"), BarTop);
    CommandBarControl* one = b->addControl(T::Edit, 1, QStringLiteral("One"));
    CommandBarControl* two = b->addControl(T::Edit, 2, QStringLiteral("Two"));
    CommandBarControl* button = b->addControl(T::Button, 3, QStringLiteral("Go"));
    // Keyboard focus needs a shown window; without this the focus checks below could not hold.
    host.show();
    // One record for each keyDown signal: the bar, the key code and shift state, and the position
    // that had the focus when the handler was called.
    struct Key {
        CommandBar* bar;
        int code, shift, focused;
    };
    std::vector<Key> keys;
    bool moveOnTab = false;
    // The code comes by reference, so what the handler leaves in it decides what happens to the
    // key; 0 drops it.
    QObject::connect(&bars, &CommandBars::keyDown, &host, [&](CommandBar* bar, int& code, int shift) {
        // Must stay the first step. It records the focus before a Tab moves it and the code before
        // Q is set to 0, which is why the list below has {9, 0, 1} for the Tab that moves on and
        // 81 for the dropped Q.
        keys.push_back({bar, code, shift, bar->focusedPosition()});
        if (code == 9 && moveOnTab) two->setFocus();
        if (code == 'Q') code = 0;
    });
    one->setFocus();
    EXPECT_TRUE(one->hasFocus());
    EXPECT_EQ(b->focusedPosition(), 1);
    QTest::keyClick(one->widget(), Qt::Key_Tab);
    EXPECT_EQ(b->focusedPosition(), 1);  // the box itself does not move on
    // Shift+Tab arrives from Qt as a key of its own, Backtab, but must be reported as code 9 with
    // shift 1. The Shift press before it makes a record too, so this line gives two.
    QTest::keyClick(one->widget(), Qt::Key_Backtab, Qt::ShiftModifier);
    moveOnTab = true;
    QTest::keyClick(one->widget(), Qt::Key_Tab);
    EXPECT_EQ(b->focusedPosition(), 2);
    QTest::keyClick(two->widget(), Qt::Key_Return);
    QTest::keyClick(two->widget(), Qt::Key_Q);
    QTest::keyClick(two->widget(), Qt::Key_W);
    EXPECT_EQ(two->text(), QStringLiteral("w"));  // Q dropped, W typed
    // The key is sent to the button's widget without moving the focus, so both of its records
    // still show position 2, the second edit box.
    QTest::keyClick(button->widget(), Qt::Key_F5, Qt::ControlModifier);
    // The modifier keys come as keys of their own (Shift 16, Ctrl 17).
    const std::vector<std::array<int, 3>> want = {{9, 0, 1},  {16, 1, 1}, {9, 1, 1},  {9, 0, 1}, {13, 0, 2},
                                                  {81, 0, 2}, {87, 0, 2}, {17, 2, 2}, {116, 2, 2}};
    // The loop indexes both lists by the same number, so unequal lengths must end the test first.
    ASSERT_EQ(keys.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(keys[i].bar, b);
        EXPECT_EQ(keys[i].code, want[i][0]);
        EXPECT_EQ(keys[i].shift, want[i][1]);
        EXPECT_EQ(keys[i].focused, want[i][2]);
    }
}

TEST_F(CommandBarsTest, CustomControlHostsItsWindowAndBarsDockTopOrBottom) {
    QWidget host;
    QWidget content;
    CommandBars bars(&host, QStringLiteral("Demo"));
    bars.installIn(&host, &content);
    // Made without a parent; setHostedWindow later puts it under the bar's widget, while the line
    // edit stays its child and moves along with it.
    auto* box = new QWidget();
    auto* edit = new QLineEdit(box);
    CommandBar* b = bars.add(QStringLiteral("Menu Bar"), BarTop);
    b->addControl(T::Button, 1, QStringLiteral("Home"));
    // Inserted before position 1, so the custom control goes ahead of Home, which moves to 2.
    CommandBarControl* custom = b->addControl(T::Custom, 0, QStringLiteral("Search"), 1);
    custom->setHostedWindow(box);
    EXPECT_EQ(b->control(1), custom);
    EXPECT_EQ(box->parentWidget(), b->widget());
    EXPECT_EQ(edit->parentWidget(), box);
    EXPECT_EQ(b->widget()->parentWidget(), bars.area(BarTop));
    // Moving a bar to another side gives its widget a new parent, the area of that side, so code
    // must not hold on to the old parent.
    b->setPosition(BarBottom);
    EXPECT_EQ(b->widget()->parentWidget(), bars.area(BarBottom));
    // An empty bar is not shown; a floating one neither.
    CommandBar* empty = bars.add(QStringLiteral("Standard"), BarLeft);
    // The host has not been shown, so isVisible would be false for everything in it. isVisibleTo
    // asks whether the bar would show if the host did.
    EXPECT_FALSE(empty->widget()->isVisibleTo(&host));
}

// A bar whose controls show nothing (the function-key labels before the host names
// them) takes no room; it shows once a control has a caption, and goes when all are
// blank again.
TEST_F(CommandBarsTest, ABarOfBlankControlsIsNotShownUntilOneHasACaption) {
    QWidget host;
    QWidget content;
    CommandBars bars(&host, QStringLiteral("Demo"));
    bars.installIn(&host, &content);
    host.show();
    CommandBar* labels = bars.add(QStringLiteral("Labels"), BarBottom);
    // A caption of one blank counts as showing nothing, not just an empty one. All four share id
    // 0, so the test reaches them by position.
    for (int i = 1; i <= 4; ++i) labels->addControl(T::Button, 0, QStringLiteral(" "));
    EXPECT_FALSE(labels->widget()->isVisibleTo(&host));
    // The area goes with its last visible bar, so no empty strip is left at the bottom.
    EXPECT_FALSE(bars.area(BarBottom)->isVisibleTo(&host));
    labels->control(2)->setCaption(QStringLiteral("F2 SAVE"));
    // The check follows the caption change directly: the bar has to update its visibility within
    // setCaption, not in a later event.
    EXPECT_TRUE(labels->widget()->isVisibleTo(&host));
    labels->control(2)->setCaption(QStringLiteral(" "));
    EXPECT_FALSE(labels->widget()->isVisibleTo(&host));
}

// A menu title is not left lit once its menu has closed (the mouse moved on while the
// menu had it).
TEST_F(CommandBarsTest, AMenuTitleIsNotLeftDownOrLitAfterItsMenuCloses) {
    QWidget host;
    QWidget content;
    CommandBars bars(&host, QStringLiteral("Demo"));
    bars.installIn(&host, &content);
    host.resize(400, 300);
    host.show();
    CommandBarControl* popup = bars.add(QStringLiteral("Menu Bar"), BarTop)->addControl(T::Popup, 1047, QStringLiteral("Settings"));
    popup->commandBar()->addControl(T::Button, 1057, QStringLiteral("Appearance"));
    // The cast gives null if the title is drawn by another kind of widget, and the checks after it
    // stop the test before the pointer is used.
    auto* title = qobject_cast<QToolButton*>(popup->widget());
    ASSERT_NE(title, nullptr);
    QMenu* menu = title->defaultAction()->menu();
    ASSERT_NE(menu, nullptr);
    // The mouse moves off the title while the menu is open, then the menu closes.
    QTimer::singleShot(200, menu, [menu, &host] {
        // The point lies inside the 400 by 300 host but far from the title. This has to run from a
        // timer started before the click, since the click does not return while the menu is open.
        QCursor::setPos(host.mapToGlobal(QPoint(300, 250)));
        menu->close();
    });
    QTest::mouseClick(title, Qt::LeftButton);  // opens the menu until it closes
    // Polls for up to two seconds, as the button may be reset by events that come after the menu
    // has closed. WA_UnderMouse is the attribute behind Qt's hover look, so both it and the
    // pressed state must be gone.
    EXPECT_TRUE(waitUntil([&] { return !title->isDown() && !title->testAttribute(Qt::WA_UnderMouse); }, 2000));
}

TEST_F(CommandBarsTest, ActionsGiveTheirCaptionAndTooltipToControlsWithTheirId) {
    QObject owner;
    CommandBars bars(&owner, QStringLiteral("Demo"));
    // The control exists before its action and has an empty caption, so the texts checked below
    // can only have come from addAction reaching back to controls already made.
    CommandBarControl* c = bars.add(QStringLiteral("Menu"), BarTop)->addControl(T::Button, 2000, QString());
    bars.addAction({2000, QStringLiteral("Status"), QStringLiteral("Dashboard Status"), QStringLiteral("Dashboard Status"),
                    QStringLiteral("KezActions"), QStringLiteral("Status")});
    EXPECT_EQ(c->caption(), QStringLiteral("Status"));
    EXPECT_EQ(c->tooltip(), QStringLiteral("Dashboard Status"));
    ASSERT_NE(bars.action(2000), nullptr);
    EXPECT_EQ(bars.action(2000)->category, QStringLiteral("KezActions"));
    // Reset empties the action list as well as the bars. The control pointer taken above is not
    // used after it.
    bars.reset();
    EXPECT_EQ(bars.count(), 0);
    EXPECT_EQ(bars.action(2000), nullptr);
}

TEST_F(CommandBarsTest, StatusBarPanesByPositionAndId) {
    CommandBarsStatusBar sb;
    sb.addPane(100)->setText(QStringLiteral("Brightwell"));
    StatusBarPane* msg = sb.addPane(1001);
    msg->setStyle(StatusBarPane::StretchStyle);
    sb.setIdleText(QStringLiteral("idle"));
    StatusBarPane* progress = sb.addPane(103);
    progress->setHasProgress(true);
    progress->setValue(40);
    // Panes count from 0, unlike bars and controls, which count from 1. With three panes the last
    // position is 2, so 3 is the first that throws.
    EXPECT_EQ(sb.pane(0)->text(), QStringLiteral("Brightwell"));
    // findPane goes by id, not position: 103 is the pane added third.
    EXPECT_EQ(sb.findPane(103), progress);
    EXPECT_EQ(progress->value(), 40);
    EXPECT_EQ(sb.idleText(), QStringLiteral("idle"));
    EXPECT_THROW(sb.pane(3), AppError);
}

// ---------------------------------------------------------------- Dataform's managers

class DataformBars : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        // A skip inside the base SetUp ends only that function, so it has to be asked for here;
        // otherwise the form would be loaded for a test that is not going to run.
        if (IsSkipped()) return;
        // Loads the form before the test body, which then gets the same one from its own call.
        dataform();
    }
};

TEST_F(DataformBars, FunctionKeyBarsAfterTheLoad) {
    CommandBars& f = *dataform().FKEYBAR;
    ASSERT_EQ(f.count(), 3);
    CommandBar* keys = f.bar(1);
    EXPECT_EQ(keys->barId(), 1);
    EXPECT_EQ(keys->title(), QStringLiteral("Menu Bar"));
    // The blanks after the captions are part of the text and are compared exactly. Most captions
    // fill ten characters, but "Inquiry  " has nine.
    expectBar(keys, {{1, T::Button, 1022, "Help      ", "Click for Help", 3},
                     {2, T::Button, 1020, "Ok/End    ", "Click to Submit", 3},
                     {3, T::Button, 1021, "Insert    ", "Click to Add/Insert", 3},
                     {4, T::Button, 1023, "Delete    ", "Click to Delete", 3},
                     {5, T::Button, 1024, "Prev      ", "Click for the Previous Screen", 3},
                     {6, T::Button, 1025, "Next      ", "Click for the Next Screen", 3},
                     {7, T::Button, 1026, "Inquiry  ", "Click for Inquiry", 3},
                     {8, T::Button, 1027, "Cancel    ", "Click to Exit without Saving", 3},
                     {9, T::Button, 1028, "Off       ", "Click to Logout of Kez", 3},
                     {10, T::Button, 1029, "Popup     ", "Click for your Popup Menu", 3}});
    CommandBar* shifted = f.bar(2);
    EXPECT_EQ(shifted->barId(), 1030);
    EXPECT_EQ(shifted->title(), QStringLiteral("Shifted"));
    std::vector<Expect> blanks;
    // The twelve blank keys share id 1031, so a label can be set only by position.
    for (int i = 1; i <= 12; ++i) blanks.push_back({i, T::Button, 1031, " ", " ", 3});
    expectBar(shifted, blanks);
    CommandBar* menu = f.bar(3);
    EXPECT_EQ(menu->barId(), 1038);
    QStringList popups;
    // Positions run up to and including count(), since the first is 1.
    for (int i = 1; i <= menu->count(); ++i) popups << menu->control(i)->caption();
    EXPECT_EQ(popups, (QStringList{"File", "Edit", "Settings", "Reset", "Tools", "Mode", "Standard Functions",
                                   "Special Functions", "Refresh Dashboard", "Help      "}));
    // The option items are found by id in the menu's popups.
    for (int id : {1067, 1068, 1069, 1075, 1076, 1077, 1078, 1079, 1082, 1087, 1093, 1094}) {
        CommandBarControl* c = f.findControl(std::nullopt, id);
        ASSERT_NE(c, nullptr) << id;
        // Ids are searched through the bars in order and the key bar is first, so an id used there
        // as well would hide the menu's item. This shows that the one found is not a function key.
        EXPECT_NE(c->parentBar(), keys);
    }
    // This item's parent is the popup captioned Check Version, so the search has to go into popups
    // to find it.
    EXPECT_EQ(f.findControl(std::nullopt, 1087)->parentBar()->parentControl()->caption(), QStringLiteral("Check Version"));
    EXPECT_EQ(menu->control(7)->commandBar()->count(), 12);
    EXPECT_EQ(menu->control(7)->commandBar()->control(12)->id(), 1095);
    EXPECT_EQ(menu->control(8)->commandBar()->control(4)->id(), 1097);
    EXPECT_EQ(f.findControl(std::nullopt, 1082)->tooltip(), QStringLiteral("Debug On/Off"));
    EXPECT_EQ(f.action(2000)->caption, QStringLiteral("Status"));
    EXPECT_EQ(f.action(1037)->key, QStringLiteral("ID_OPEN"));
    EXPECT_FALSE(f.statusBarVisible());
    EXPECT_TRUE(f.font().bold());
}

TEST_F(DataformBars, DashboardPaneBars) {
    Dataform& d = dataform();
    CommandBar* menu = d.Menubar->bar(1);
    // The hosted search box has id 0 and no tooltip, so it is reached by position, not by id.
    expectBar(menu, {{1, T::Custom, 0, "Search", ""},
                     {2, T::Button, 1033, "Home", "Home", 3},
                     {3, T::Button, 1034, "Back", "Back", 3},
                     {4, T::Button, 1022, "Help", "Help", 3}});
    EXPECT_EQ(menu->control(1)->hostedWindow(), d.dashinputbox);
    EXPECT_EQ(d.dashinput->parentWidget(), d.dashinputbox);
    // Hosting has moved the input box from the form into the bar's widget; its position is now
    // relative to the bar.
    EXPECT_EQ(d.dashinputbox->parentWidget(), menu->widget());
    // The line edit must fill its box, since the bar hosts the box and not the edit itself.
    EXPECT_EQ(d.dashinput->size(), d.dashinputbox->size());
    CommandBar* find = d.Findbar->bar(1);
    expectBar(find, {{1, T::Custom, 0, "Search", ""},
                     {2, T::Button, 1021, "Search", "Click to Search for an Application"}});
    EXPECT_EQ(find->control(1)->hostedWindow(), d.findinputbox);
    expectBar(d.chartbar->bar(1), {{1, T::Button, 1020, "Chart One", "Click to View Chart 1", 3},
                                   {2, T::Button, 1021, "Chart Two", "Click to View Chart 2", 3}});
    expectBar(d.dashkeybar->bar(1), {{1, T::Button, 1020, "Settings", "KPI Settings"}});
    EXPECT_EQ(d.dashkeybar->bar(1)->position(), int(BarTop));
    // Each stored design has its floating "Controls" bar, and the set-up added "Standard".
    for (CommandBars* m : {d.Menubar, d.Findbar, d.chartbar, d.dashkeybar}) {
        // Checked before bars 2 and 3 are fetched, because bar() throws for a position that does
        // not exist.
        ASSERT_EQ(m->count(), 3);
        EXPECT_EQ(m->bar(2)->title(), QStringLiteral("Controls"));
        EXPECT_EQ(m->bar(2)->position(), int(BarFloating));
        EXPECT_EQ(m->bar(3)->title(), QStringLiteral("Standard"));
        EXPECT_EQ(m->bar(3)->position(), int(BarLeft));
        EXPECT_EQ(m->bar(3)->count(), 0);
    }
}

TEST_F(DataformBars, LookupBars) {
    Dataform& d = dataform();
    // The customer and vendor bars are checked against the same rows, so a change to one layout
    // but not the other fails here.
    expectBar(d.YarCustBar->bar(1), lookupRows(false));
    expectBar(d.yarvendbar->bar(1), lookupRows(false));
    expectBar(d.YarProdBar->bar(1), lookupRows(true));
    for (CommandBars* m : {d.YarCustBar, d.yarvendbar, d.YarProdBar}) {
        EXPECT_EQ(m->bar(3)->title(), QStringLiteral("Standard"));
        // The empty Standard bar is docked at the top in the lookup managers, but at the left in
        // the dashboard pane managers.
        EXPECT_EQ(m->bar(3)->position(), int(BarTop));
        EXPECT_TRUE(m->font().bold());
        EXPECT_EQ(m->font().pointSize(), 8);
    }
    // The product bar's customer box keeps position 17 when the filters are renamed.
    d.YarProdBar->bar(1)->control(2)->setCaption(QStringLiteral("Description"));
    EXPECT_EQ(d.YarProdBar->bar(1)->control(17)->caption(), QStringLiteral("Customer"));
}
