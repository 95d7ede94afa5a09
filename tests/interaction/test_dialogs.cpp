// The host's windows answer the host: the operator prompt, the pick list, the query
// dialog, the text input dialog and the help window, each one reply per action with
// exact bytes, and closed windows never answer twice.
#include "fieldtest.h"

#include "core/ui.h"
#include "interaction/oper.h"
#include "interaction/query.h"
#include "interaction/textinput.h"
#include "interaction/yarhelp.h"
#include "interaction/yarlist.h"
#include "screen/screen.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

namespace {

// Fixture for tests that put up one host window at a time, act on it and compare the exact bytes
// it sends. Reading host.sent() also empties it: a second read returns only what was sent since
// the first, which is how a repeated or late answer shows up as a mismatch.
class Dialogs : public FieldTest {
protected:
    // Deletes the windows a test left open, so the next test does not inherit their texts or
    // visibility. The pointers are all gathered before the first delete, and null entries do no
    // harm. The base class tears down last.
    void TearDown() override {
        for (QWidget* w : std::initializer_list<QWidget*>{operFormIfLoaded(), yarList(false), queryForm(false),
                                                          textInputForm(false), yarHelpFormIfLoaded()})
            delete w;
        FieldTest::TearDown();
    }
    // Lets a window's deferred deletion run; true when it is gone.
    template <class T>
    static bool gone(T* (*instance)()) {
        // Asks the accessor again on each poll instead of watching a saved pointer, which would
        // dangle once the window is deleted.
        return waitUntil([&] { return instance() == nullptr; });
    }
};

// ---- operator prompt ----------------------------------------------------------------

enum class OperAction { Ok, EnterCode, EnterPass, Cancel };

// One operator prompt scenario: how the boxes are filled, which action is taken, and what the host
// and the window look like afterwards.
struct OperCase {
    const char* what;
    // False disables the code box, which makes it a password-only prompt.
    bool codePrompt;
    const char* code;
    const char* pass;
    OperAction action;
    QByteArray expect;
    int operatorsentAfter;
    // Gone means the window object is deleted, Hidden that it still exists but is not visible,
    // Open that it is still on screen.
    enum { Gone, Hidden, Open } after;
    bool refused = false;
};

// Each answer ends in CR. An empty password after a code sends nothing of its own, so JS gives
// only "JS\r", while a password-only prompt must still answer and sends a bare "\r". The
// operatorsent flag ends at 1 only in the two rows where a non-empty password is accepted.
const OperCase operCases[] = {
    {"code and password, OK: two answers", true, "JS", "js123", OperAction::Ok, "JS\rjs123\r", 1, OperCase::Gone},
    {"code, empty password, Enter in the code box", true, "JS", "", OperAction::EnterCode, "JS\r", 0, OperCase::Gone},
    {"empty code refused", true, "", "pw", OperAction::Ok, "", 0, OperCase::Open, true},
    {"password prompt, Enter", false, "", "pw", OperAction::EnterPass, "pw\r", 1, OperCase::Gone},
    {"password prompt, empty password, OK: CR alone", false, "", "", OperAction::Ok, "\r", 0, OperCase::Gone},
    {"END in the code box only hides", true, "END", "x", OperAction::EnterCode, "END\r", 0, OperCase::Hidden},
    {"END in the password box only hides", false, "", "END", OperAction::EnterPass, "END\r", 0, OperCase::Hidden},
    {"end in lower case is a code", true, "end", "", OperAction::EnterCode, "end\r", 0, OperCase::Gone},
    {"Cancel", true, "JS", "pw", OperAction::Cancel, "END\r", 0, OperCase::Gone},
};

TEST_F(Dialogs, OperatorPromptAnswers) {
    for (const OperCase& c : operCases) {
        SCOPED_TRACE(c.what);
        // Reset for each row, since the flag lives in the shared emulator state and a 1 from an
        // earlier row would carry over.
        emul().operatorsent = 0;
        oper* o = operForm();
        o->operbox->setEnabled(c.codePrompt);
        o->operbox->setText(QString::fromLatin1(c.code));
        o->passbox->setText(QString::fromLatin1(c.pass));
        o->show();
        // Registered before the action because the message comes up while the click is being
        // handled.
        if (c.refused) prompts.expectMsg(QStringLiteral("Operator must be entered"));
        switch (c.action) {
        case OperAction::Ok:
            o->ok_button->click();
            break;
        case OperAction::EnterCode:
            QTest::keyClick(o->operbox, Qt::Key_Return);
            break;
        case OperAction::EnterPass:
            QTest::keyClick(o->passbox, Qt::Key_Return);
            break;
        case OperAction::Cancel:
            o->cancel_button->click();
            break;
        }
        EXPECT_EQ(host.sent(), c.expect);
        EXPECT_EQ(emul().operatorsent, c.operatorsentAfter);
        // Fails when an expected refusal message never appeared.
        EXPECT_TRUE(prompts.allAnswered());
        if (c.after == OperCase::Gone) {
            EXPECT_TRUE(gone(operFormIfLoaded));
        } else {
            // A fatal check, because the lines below dereference the window.
            ASSERT_NE(operFormIfLoaded(), nullptr);
            // Hidden and Open both keep the object, so visibility is what tells them apart.
            EXPECT_EQ(operFormIfLoaded()->isVisible(), c.after == OperCase::Open);
            // The next prompt finds the texts as they were.
            EXPECT_EQ(operForm()->operbox->text(), QString::fromLatin1(c.code));
            // Only the kept windows need deleting here, so that the next row starts with a fresh
            // prompt; in the other branch the window has already gone by itself.
            delete operFormIfLoaded();
        }
    }
}

// The prompt can be left only by giving an answer or by Cancel: neither Escape nor closing the
// window hides it or sends a byte. The window is still open at the end and is deleted in TearDown.
TEST_F(Dialogs, OperatorPromptIgnoresEscapeAndTheCloseBox) {
    oper* o = operForm();
    o->show();
    QTest::keyClick(o->operbox, Qt::Key_Escape);
    o->close();
    EXPECT_TRUE(o->isVisible());
    EXPECT_EQ(host.sent(), "");
}

// ---- pick list ----------------------------------------------------------------------

// Rows as the list filler makes them: 0 "A", 1 " x" (under A), 2 " " (blank), 3 "B",
// 4 " y".
YarList* filledList() {
    // Byte FE ends a row and "~" marks an entry; rows without it come out with a leading space.
    // The doubled FE therefore yields the blank row 2, and the last FE adds no sixth row. The
    // literal is split before B because B is a hex digit and would be read as part of the \xfe
    // escape.
    QByteArray text = "A~\xfex\xfe\xfe" "B~\xfey\xfe";
    FillAList(text);
    // Passing false fetches the window that the filler has just made, without creating one.
    YarList* y = yarList(false);
    y->show();
    return y;
}

// Moves the current row through the model, with no mouse or key event, so the selection itself
// sends no answer.
void select(YarList* y, int row) {
    y->listbox->setCurrentIndex(y->listbox->model()->index(row, 0));
}

// A row whose text starts with a space answers the row above it, and other rows answer themselves:
// row 3 "B" gives 3, row 1 " x" gives 0. The step is a single row, not a search for the entry, so
// blank row 2 gives 1. With no selection the answer is 0, and a double-click skips the rule.
TEST_F(Dialogs, PickListRowsAnswerByThePickRule) {
    EXPECT_EQ(pickAnswer(3, QStringLiteral("B")), 3);
    EXPECT_EQ(pickAnswer(1, QStringLiteral(" x")), 0);
    struct Case {
        const char* what;
        int row;  // -1: nothing selected
        bool doubleClick;
        QByteArray expect;
    } cases[] = {
        {"entry row", 3, false, "3\r"},
        {"continuation row answers its entry", 1, false, "0\r"},
        {"blank row answers the row above", 2, false, "1\r"},
        {"nothing selected", -1, false, "0\r"},
        {"double-click answers the row itself", 1, true, "1\r"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts at -1 so that the check further down proves that picking with Enter or a
        // double-click leaves the value alone.
        emul().listactive = -1;
        YarList* y = filledList();
        // The row numbers in the table hold only for this layout, so a different row count stops
        // the test at once.
        ASSERT_EQ(y->listbox->rowCount(), 5);
        ASSERT_EQ(y->listbox->text(2, 0), QStringLiteral(" "));
        if (c.doubleClick) {
            // Calls the handler directly, so no mouse position has to be worked out for the row.
            y->rowDoubleClicked(c.row);
        } else {
            if (c.row >= 0) select(y, c.row);
            QTest::keyClick(y->listbox, Qt::Key_Return);
        }
        EXPECT_EQ(host.sent(), c.expect);
        EXPECT_EQ(emul().listactive, -1);
        // yarList takes an argument, so a lambda without captures wraps it. The type is spelled
        // out because template deduction does not look through a lambda's conversion to a function
        // pointer.
        EXPECT_TRUE(gone<YarList>([] { return yarList(false); }));
    }
}

// Keys and bar commands share their answers: F3 matches Add, F5 Previous, F6 Next and F8 Cancel.
// Paging keeps the list open so that the host can refill it, while the others that answer also
// close it.
TEST_F(Dialogs, PickListKeysAndBarCommands) {
    struct Case {
        const char* what;
        Qt::Key key;  // Qt::Key_unknown: the bar command at position
        int position;
        QByteArray expect;
        bool closes;
        // Closing alone does not decide this value: OK, Cancel and F8 set it to 0, but INSERT
        // closes the list and leaves it at -1.
        int listactiveAfter;
    } cases[] = {
        {"F3", Qt::Key_F3, 0, "INSERT\r", true, -1},
        {"F5", Qt::Key_F5, 0, "PPAGE\r", false, -1},
        {"F6", Qt::Key_F6, 0, "NPAGE\r", false, -1},
        {"F8", Qt::Key_F8, 0, "-1\r", true, 0},
        {"another key", Qt::Key_F4, 0, "", false, -1},
        {"OK", Qt::Key_unknown, 1, "3\r", true, 0},
        {"Add", Qt::Key_unknown, 2, "INSERT\r", true, -1},
        {"Cancel", Qt::Key_unknown, 3, "-1\r", true, 0},
        {"Previous", Qt::Key_unknown, 4, "PPAGE\r", false, -1},
        {"Next", Qt::Key_unknown, 5, "NPAGE\r", false, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        emul().listactive = -1;
        YarList* y = filledList();
        // Row 3 is an entry row, so the OK command has to answer "3\r".
        select(y, 3);
        if (c.key != Qt::Key_unknown) QTest::keyClick(y->listbox, c.key);
        else y->barControl(c.position)->trigger();
        EXPECT_EQ(host.sent(), c.expect);
        EXPECT_EQ(emul().listactive, c.listactiveAfter);
        if (c.closes) EXPECT_TRUE(gone<YarList>([] { return yarList(false); }));
        else EXPECT_TRUE(y->isVisible());
        // Runs for each row, even when the command has already closed the list, so closing with no
        // window present is covered as well.
        closeYarList();
        ASSERT_TRUE(gone<YarList>([] { return yarList(false); }));
        EXPECT_EQ(host.sent(), "") << "the program's close answers nothing";
    }
}

// Bar positions count from 1 and the string lists from 0, hence p - 1. Texts are compared exactly,
// including the trailing space in the Cancel tip.
TEST_F(Dialogs, PickListBarAndOperatorClose) {
    YarList* y = filledList();
    const QStringList tips = {"Click to choose the Selected item.", "Click to Add a Record", "Click to Cancel ",
                              "Click to move backward in the List", "Click to move forward in the List"};
    const QStringList captions = {"OK", "Add", "Cancel", "Previous", "Next"};
    for (int p = 1; p <= 5; ++p) {
        EXPECT_EQ(y->barControl(p)->text(), captions.at(p - 1));
        EXPECT_EQ(y->barControl(p)->toolTip(), tips.at(p - 1));
        // Drawn as buttons with their frames, not as plain words.
        auto* b = qobject_cast<QToolButton*>(y->YarListBar->widgetForAction(y->barControl(p)));
        // The cast gives null for anything but a tool button, and the next line dereferences it.
        ASSERT_NE(b, nullptr);
        EXPECT_FALSE(b->autoRaise());
    }
    emul().listactive = -1;
    // Closing the window sends the same "-1\r" as Cancel but leaves listactive at -1, where the
    // Cancel command sets it to 0.
    y->close();
    EXPECT_EQ(host.sent(), "-1\r");
    EXPECT_EQ(emul().listactive, -1);
    EXPECT_TRUE(gone<YarList>([] { return yarList(false); }));
    // Read again after the deletion, to catch a second answer sent while the window was going
    // away.
    EXPECT_EQ(host.sent(), "");
}

// ---- query dialog -------------------------------------------------------------------

// A query as the I command leaves it: labels, input boxes shown but for DISPLAY rows,
// the count in flabel(1)'s Tag.
Query* query(const QStringList& labels, const QList<bool>& inputs) {
    Query* q = queryForm();
    const int n = int(labels.size());
    // Must come before the loop, which indexes labels and boxes from 1 to n and needs them to
    // exist.
    q->growTo(n);
    for (int i = 1; i <= n; ++i) {
        q->flabel(i)->setText(labels.at(i - 1));
        q->flabel(i)->show();
        // Visibility is what marks a row as an input: hidden boxes are left out of the answer and
        // passed over by Enter.
        q->querybox(i)->setVisible(inputs.at(i - 1));
    }
    q->flabel(1)->setProperty("Tag", QString::number(n));
    q->show();
    return q;
}

// The answer is each input's text followed by byte 01, then one CR. With the display row in the
// middle left out, A and C give "A", 01, "C", 01, CR. The literals are split before C because it
// is a hex digit and would extend the \x01 escape.
TEST_F(Dialogs, QueryAnswers) {
    Query* q = query({"Name", "Note", "City"}, {true, false, true});
    q->querybox(1)->setText(QStringLiteral("A"));
    q->querybox(3)->setText(QStringLiteral("C"));
    EXPECT_EQ(q->answers(), "A\x01" "C\x01\r");
    // Enter moves on past the display row; Enter in the last box answers.
    QTest::keyClick(q->querybox(1), Qt::Key_Return);
    EXPECT_EQ(host.sent(), "");
    // Focus can be checked only when the application has a focused widget; on a platform that
    // never activates the window there is none, and the check passes.
    EXPECT_TRUE(q->querybox(3)->hasFocus() || QApplication::focusWidget() == nullptr);
    QTest::keyClick(q->querybox(3), Qt::Key_Return);
    EXPECT_EQ(host.sent(), "A\x01" "C\x01\r");
    EXPECT_TRUE(gone<Query>([] { return queryForm(false); }));

    // One field: Enter answers at once; lower-case "end" is an ordinary answer.
    q = query({"Code"}, {true});
    q->querybox(1)->setText(QStringLiteral("end"));
    QTest::keyClick(q->querybox(1), Qt::Key_Return);
    EXPECT_EQ(host.sent(), "end\x01\r");
    EXPECT_TRUE(gone<Query>([] { return queryForm(false); }));
}

// END replaces the whole answer: "kept" from the first box is not sent, and no 01 byte follows.
TEST_F(Dialogs, QueryEndOnlyHidesAndKeepsTheTexts) {
    Query* q = query({"Name", "City"}, {true, true});
    q->querybox(1)->setText(QStringLiteral("kept"));
    q->querybox(2)->setText(QStringLiteral("END"));
    QTest::keyClick(q->querybox(2), Qt::Key_Return);
    EXPECT_EQ(host.sent(), "END\r");
    EXPECT_FALSE(q->isVisible());
    // The same object must survive, since the texts live in its boxes; query() then fills and
    // shows it again without clearing them.
    EXPECT_EQ(queryForm(false), q);
    EXPECT_EQ(query({"Name", "City"}, {true, true})->querybox(1)->text(), QStringLiteral("kept"));
}

TEST_F(Dialogs, QueryCancelsOnceAndTheProgramsCloseIsSilent) {
    // Way 0 is F8, way 1 the second bar command and way 2 closing the window. A late second answer
    // from one way would turn up in the next way's bytes, or in the final check.
    for (int way = 0; way < 3; ++way) {
        SCOPED_TRACE(way);
        Query* q = query({"Name"}, {true});
        if (way == 0) QTest::keyClick(q->querybox(1), Qt::Key_F8);
        else if (way == 1) q->QueryBar->actions().at(1)->trigger();
        else q->close();
        EXPECT_EQ(host.sent(), "-1\r");
        EXPECT_TRUE(gone<Query>([] { return queryForm(false); }));
    }
    query({"Name"}, {true});
    // The program's own unload takes a different path from the user's close and must send nothing,
    // or the host would get a reply to a question it has already withdrawn.
    unloadQuery();
    EXPECT_TRUE(gone<Query>([] { return queryForm(false); }));
    EXPECT_EQ(host.sent(), "");
}

// ---- text input ---------------------------------------------------------------------

TEST_F(Dialogs, TextInputAnswers) {
    // A line break inside the text travels as byte FC and a CR ends the reply, so empty text still
    // sends one CR. The literal is split because C would otherwise join the \xfc escape.
    EXPECT_EQ(TextInput::reply(QStringLiteral("AB\nCD")), "AB\xfc" "CD\r");
    EXPECT_EQ(TextInput::reply(QString()), "\r");
    EXPECT_EQ(TextInput::reply(QStringLiteral("\xfc")), "\xfc\r");

    TextInput* t = textInputForm();
    t->TextBox->setPlainText(QStringLiteral("AB\nCD"));
    t->show();
    t->HelpButton->click();
    // Help is a request made in the middle of the input: it sends its own bytes and leaves the
    // window and its text in place, so OK can still answer afterwards.
    EXPECT_EQ(host.sent(), "\x01@\r");
    EXPECT_TRUE(t->isVisible());
    t->OkButton->click();
    EXPECT_EQ(host.sent(), "AB\xfc" "CD\r");
    EXPECT_TRUE(gone<TextInput>([] { return textInputForm(false); }));

    // Unlike the pick list and the query, this window sends nothing when cancelled or closed. The
    // bytes are read after the deletion, so an answer sent on the way out would be seen too.
    for (int way = 0; way < 2; ++way) {
        t = textInputForm();
        t->show();
        if (way == 0) t->CancelButton->click();
        else t->close();
        EXPECT_TRUE(gone<TextInput>([] { return textInputForm(false); }));
        EXPECT_EQ(host.sent(), "");
    }
}

// ---- help window --------------------------------------------------------------------

TEST_F(Dialogs, HelpWindowAnswersOncePerClose) {
    // The function keys mean the same wherever the focus is, so they are tried on the list as well
    // as on buttons: F3 gives INSERT even on Cancel, whose click gives ABORT.
    struct Case {
        const char* what;
        char target;  // L list, E End Help, I Inquiry, C Cancel, X close box
        Qt::Key key;  // Key_unknown: a click
        QByteArray expect;
    } cases[] = {
        {"F2 in the list", 'L', Qt::Key_F2, "ABORT\r"},
        {"F8 on End Help", 'E', Qt::Key_F8, "ABORT\r"},
        {"F3 on End Help", 'E', Qt::Key_F3, "INSERT\r"},
        {"F7 in the list", 'L', Qt::Key_F7, "INQUIRY\r"},
        {"F3 on Cancel", 'C', Qt::Key_F3, "INSERT\r"},
        {"Enter on End Help", 'E', Qt::Key_Return, "ABORT\r"},
        {"End Help", 'E', Qt::Key_unknown, "ABORT\r"},
        {"Inquiry", 'I', Qt::Key_unknown, "INQUIRY\r"},
        {"Cancel", 'C', Qt::Key_unknown, "ABORT\r"},
        {"the close box", 'X', Qt::Key_unknown, "ABORT\r"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        YarHelp* h = yarHelpForm();
        h->HELPBOX->addItem(QStringLiteral("line"));
        h->show();
        QWidget* target = c.target == 'L' ? static_cast<QWidget*>(h->HELPBOX)
                          : c.target == 'E' ? h->endhelp
                          : c.target == 'I' ? h->inquiry
                                            : h->cancelbutton;
        if (c.target == 'X') h->close();
        else if (c.key == Qt::Key_unknown) static_cast<QPushButton*>(target)->click();
        else QTest::keyClick(target, c.key);
        EXPECT_EQ(host.sent(), c.expect);
        EXPECT_TRUE(gone(yarHelpFormIfLoaded));
    }
    // Enter in the list answers nothing.
    YarHelp* h = yarHelpForm();
    h->show();
    QTest::keyClick(h->HELPBOX, Qt::Key_Return);
    EXPECT_TRUE(h->isVisible());
    EXPECT_EQ(host.sent(), "");
}

// The help list gives up exactly as much width and height as the window loses, down to a floor of
// 100 twips in each direction.
TEST_F(Dialogs, HelpWindowResizeKeepsTheListAtLeastOneHundredTwips) {
    YarHelp* h = yarHelpForm();
    h->show();
    const QRectF list = Query::twips(h->HELPBOX);
    const QRectF cancel = Query::twips(h->cancelbutton);
    EXPECT_EQ(list, QRectF(0, 120, 8775, 2760));
    const QSize full = h->size();
    // 600 twips narrower and 300 lower: the list follows, the buttons keep their margin.
    h->resize(full.width() - twipsToPixels(600), full.height() - twipsToPixels(300));
    // Measured from the size the window really has, not taken as 600 and 300, because converting
    // twips to whole pixels can round. With an exact conversion the list would end up 8175 wide
    // and 2460 high.
    const double dw = pixelsToTwips(full.width()) - pixelsToTwips(h->width());
    const double dh = pixelsToTwips(full.height()) - pixelsToTwips(h->height());
    EXPECT_NEAR(Query::twips(h->HELPBOX).width(), 8775 - dw, 0.01);
    EXPECT_NEAR(Query::twips(h->HELPBOX).height(), 2760 - dh, 0.01);
    // Compared with the old left edge of the Cancel button, so this also requires both buttons to
    // start at the same left position.
    EXPECT_NEAR(Query::twips(h->endhelp).left(), cancel.left() - dw, 0.01);
    // Shrunk by more than the list: 100 twips each way.
    h->resize(1, 1);
    EXPECT_EQ(Query::twips(h->HELPBOX).width(), 100);
    EXPECT_EQ(Query::twips(h->HELPBOX).height(), 100);
}

}  // namespace
