// The keys of the host input fields: one table of key and state to the bytes the host
// gets, the state after, and the rules around it (link down, year cut, inquiry list,
// leaving GUI mode).
#include "fieldtest.h"

#include "interaction/fieldkeys.h"
#include "interaction/leavegui.h"
#include "platform/editbox/editbox.h"

#include <QTest>

namespace {

// Presses keys in the host input fields and checks the bytes the host receives together with the
// state left in the record emul() returns. Single key rules are rows of keyTable: KeyTable loads a
// row's state, presses one key and compares. The other tests cover what one row cannot show: runs
// of keys, a mouse release, date picks, a link that is down, the inquiry list's own answers and
// leaving GUI mode. In those runs one step's state feeds the next, so their order matters. They
// also count on host.sent() giving only what arrived since it was last read.
struct KeyCase {
    const char* what;
    char field;  // D datainput, T dateinput, B dashinput, F findinput
    const char* text;
    Qt::Key key;
    Qt::KeyboardModifiers mods;
    // An empty value is a real check: the key must send nothing.
    QByteArray expect;
    // An answer to the field request takes this from 1 to 0. It stays 1 when nothing is sent, but
    // also after two keys that do send: the menu choice ("3\r") and Ctrl+Pause in the box.
    int pendingAfter;
    // Compared with shownText(), so an emptied date field reads "__/__/__", not "". An empty
    // string here demands an empty field.
    const char* textAfter;  // nullptr: not checked
    // State before the key.
    const char* display = "";
    // Enter and Up on an emptied field go by this value, while Tab goes by fielddata. With "00012"
    // here and no data value, Tab sends "\r"; with the two swapped it sends "DELETE\r".
    const char* original = "";
    const char* data = "";
    // Sets MENUSON and its opposite DATAON together, so a row is either a menu screen or a data
    // screen.
    bool menu = false;
    bool inquiry = false;
    int pending = 1;
    // Decides the byte for Down: the row with level 2 ends its answer in LF, the menu row with 11
    // sends SI.
    int hostversion = 11;
    bool answered = false;
};

const Qt::KeyboardModifiers None = Qt::NoModifier;
const Qt::KeyboardModifiers Shift = Qt::ShiftModifier;
const Qt::KeyboardModifiers Ctrl = Qt::ControlModifier;

// Rows are filled by position, so one that needs a late member such as answered must spell out the
// defaults before it. Function keys send SOH, a letter and CR: the letters run from @ for F1,
// making F3 B and F7 F, and from ` for F13, making F15 b. Literals such as "\x01" "B\r" are split
// because B is a hex digit and would otherwise be read into the escape.
const KeyCase keyTable[] = {
    // the field editor
    {"Enter answers the text", 'D', "12", Qt::Key_Return, None, "12\r", 0, ""},
    {"Enter on an emptied field with a value: DEL alone", 'D', "", Qt::Key_Return, None, "\x7f", 0, "", "", "00012"},
    {"Enter on an untouched display text answers empty", 'D', "QTY", Qt::Key_Return, None, "\r", 0, "", "QTY"},
    {"Enter on an empty menu field: the menu choice", 'D', "", Qt::Key_Return, None, "3\r", 1, nullptr, "", "", "", true},
    {"Up on an emptied field with a value", 'D', "", Qt::Key_Up, None, "DELETE\x0b", 0, "", "", "00012"},
    {"Up on an empty menu field: the menu choice", 'D', "", Qt::Key_Up, None, "3\r", 1, nullptr, "", "", "", true},
    {"Down on a menu field: SI through the field answer", 'D', "", Qt::Key_Down, None, "\x0f", 0, "", "", "", "", true},
    {"Down to a level 2 host: LF", 'D', "7", Qt::Key_Down, None, "7\n", 0, "", "", "", "", false, false, 1, 2},
    {"Tab: DELETE by the data value", 'D', "", Qt::Key_Tab, None, "DELETE\r", 0, "", "", "", "00012"},
    {"Tab: not by the original value", 'D', "", Qt::Key_Tab, None, "\r", 0, "", "", "00012", ""},
    {"Shift+Page Down", 'D', "12", Qt::Key_PageDown, Shift, "\x1bk", 0, "12"},
    {"Page Up", 'D', "12", Qt::Key_PageUp, None, "\x1bJ", 0, "12"},
    {"Shift+Delete: FF", 'D', "", Qt::Key_Delete, Shift, "\x0c", 0, nullptr},
    {"Shift+F1 is F13", 'D', "", Qt::Key_F1, Shift, "\x01`\r", 0, nullptr},
    {"Ctrl+F1 is F1", 'D', "", Qt::Key_F1, Ctrl, "\x01@\r", 0, nullptr},
    {"Shift+Ctrl+F1 is F1", 'D', "", Qt::Key_F1, Shift | Ctrl, "\x01@\r", 0, nullptr},
    {"F2 on an unchanged field with the list: CR", 'D', "", Qt::Key_F2, None, "\r", 0, nullptr, "", "", "", false, true},
    {"F3 with the list: INSERT", 'D', "", Qt::Key_F3, None, "INSERT\r", 0, nullptr, "", "", "", false, true},
    {"F8 with the list: -1", 'D', "", Qt::Key_F8, None, "-1\r", 0, nullptr, "", "", "", false, true},
    {"F5 with the list: nothing", 'D', "", Qt::Key_F5, None, "", 1, nullptr, "", "", "", false, true},
    {"F2 on a changed field answers as Enter", 'D', "9", Qt::Key_F2, None, "9\r", 0, ""},
    {"An answered screen ignores Enter", 'D', "12", Qt::Key_Return, None, "", 1, "12", "", "", "", false, false, 1, 11, true},
    {"An answered screen ignores the break key", 'D', "", Qt::Key_Pause, Ctrl, "", 1, nullptr, "", "", "", false, false, 1, 11, true},
    {"Pause alone: nothing", 'D', "", Qt::Key_Pause, None, "", 1, nullptr},
    // the date field
    {"date: Enter on the empty date", 'T', "", Qt::Key_Return, None, "\r", 0, "__/__/__"},
    {"date: Enter on the empty date with a data value", 'T', "", Qt::Key_Return, None, "DELETE\r", 0, "__/__/__", "", "", "X"},
    {"date: Enter on a menu screen: no menu choice", 'T', "", Qt::Key_Return, None, "\r", 0, nullptr, "", "", "", true},
    {"date: Up sends the blanks", 'T', "", Qt::Key_Up, None, "__/__/__\x0b", 0, "__/__/__"},
    {"date: typed date and Enter", 'T', "12/31/24", Qt::Key_Return, None, "12/31/24\r", 0, "__/__/__"},
    {"date: Shift+Delete is DELETE", 'T', "", Qt::Key_Delete, Shift, "DELETE\r", 0, nullptr},
    {"date: F3 with the list is still F3", 'T', "", Qt::Key_F3, None, "\x01" "B\r", 0, nullptr, "", "", "", false, true},
    {"date: F8 with the list is -1", 'T', "", Qt::Key_F8, None, "-1\r", 0, nullptr, "", "", "", false, true},
    // the dashboard input box
    {"box: nothing while the host does not wait", 'B', "12", Qt::Key_Return, None, "", 0, "12", "", "", "", false, false, 0},
    {"box: Up keeps the text", 'B', "ABC", Qt::Key_Up, None, "ABC\x0b", 0, "ABC"},
    {"box: Up on an emptied box on a menu screen", 'B', "", Qt::Key_Up, None, "DELETE\x0b", 0, "", "", "00012", "", true},
    {"box: Tab on a menu screen: nothing", 'B', "7", Qt::Key_Tab, None, "", 1, "7", "", "", "", true},
    {"box: Enter answers the text", 'B', "7", Qt::Key_Return, None, "7\r", 0, ""},
    {"box: Enter on an empty menu box", 'B', "", Qt::Key_Return, None, "3\r", 1, nullptr, "", "", "", true},
    {"box: Shift+Delete: DEL", 'B', "", Qt::Key_Delete, Shift, "\x7f", 0, nullptr},
    {"box: Ctrl+Shift+Delete: nothing", 'B', "", Qt::Key_Delete, Shift | Ctrl, "", 1, nullptr},
    {"box: Shift+F3 is F15", 'B', "", Qt::Key_F3, Shift, "\x01" "b\r", 0, nullptr},
    {"box: Ctrl+Pause sends ETX", 'B', "", Qt::Key_Pause, Ctrl, "\x03", 1, nullptr},
    // the find box
    {"find: Enter sends the find sequence", 'F', "ABC", Qt::Key_Return, None, "FIND_MENU\rABC\r", 0, ""},
    {"find: Enter on an empty box", 'F', "", Qt::Key_Return, None, "FIND_MENU\r", 0, "", "", "00012"},
    {"find: Enter on an empty menu box: the menu choice", 'F', "", Qt::Key_Return, None, "3\r", 1, nullptr, "", "", "", true},
    {"find: Up is a field answer", 'F', "ABC", Qt::Key_Up, None, "ABC\x0b", 0, "ABC"},
};

}  // namespace

class FieldKeys : public FieldTest {
protected:
    // The default case serves 'D' and also a mistyped letter, which would quietly test datainput.
    EditBox* field(char kind) {
        switch (kind) {
        case 'T': return d->dateinput;
        case 'B': return d->dashinput;
        case 'F': return d->findinput;
        default: return d->datainput;
        }
    }
};

// All rows run in one test on the same widgets, so each state member a row can vary is set again
// here, defaults included. Otherwise a row would inherit what the key before it left behind.
TEST_F(FieldKeys, KeyTable) {
    for (const KeyCase& k : keyTable) {
        SCOPED_TRACE(k.what);
        EMULMAIN& e = emul();
        e.guimode = 1;
        e.DATAON = !k.menu;
        e.MENUSON = k.menu;
        // The source of the "3\r" that the menu rows expect.
        e.menuchoice = 3;
        e.fielddisplay = k.display;
        e.fieldlength = int(qstrlen(k.display));
        e.fieldoriginal = k.original;
        e.fielddata = k.data;
        e.fieldpending = k.pending;
        e.hostversion = k.hostversion;
        // A screen counts as answered when lastanswered equals fieldcounter: "5" and "5" is
        // answered, "5" and "4" is open.
        e.fieldcounter = "5";
        e.lastanswered = k.answered ? "5" : "4";
        e.typedkeys.clear();
        // The list is hidden explicitly in the other case, since a row before may have left it
        // open; F5 does, for one.
        if (k.inquiry)
            showInquiry({QStringLiteral("A ")});
        else
            inquiryPanel().panel->hide();
        EditBox* f = field(k.field);
        // Qt does not pass key presses on to a disabled widget, so a field left disabled would
        // fail its row whatever the key rule is.
        f->setEnabled(true);
        f->setFieldText(QString::fromLatin1(k.text));
        // Comes after the setup, so that the compare sees only the bytes of the key itself.
        host.clearSent();
        QTest::keyClick(f, k.key, k.mods);
        EXPECT_EQ(host.sent(), k.expect);
        EXPECT_EQ(e.fieldpending, k.pendingAfter);
        if (k.textAfter) {
            EXPECT_EQ(f->shownText(), QString::fromLatin1(k.textAfter));
        }
    }
}

// Follows one field through list, typing, Backspace and Enter. The text in the field and typedkeys
// start out alike and drift apart on the way, which the last checks depend on.
TEST_F(FieldKeys, TypingUpperCasesRecordsAndCancelsTheInquiryList) {
    EMULMAIN& e = emul();
    e.uppercaseinput = 1;
    // Display text, its length and the field's text agree, so the field counts as untouched and
    // the first typed letter replaces QTY instead of joining it.
    e.fielddisplay = "QTY";
    e.fieldlength = 3;
    d->datainput->setText(QStringLiteral("QTY"));
    showInquiry({QStringLiteral("A ")});
    QTest::keyClicks(d->datainput, QStringLiteral("a"));
    EXPECT_FALSE(inquiryShown());
    // Typing over an open list answers it with -1, the same bytes F8 sends. The letter itself is
    // kept: it is the A of "AB" below.
    EXPECT_EQ(host.sent(), QByteArray("-1\r"));
    // The list's answer marked the screen answered; the host's next request reopens it.
    EXPECT_EQ(e.lastanswered, e.fieldcounter);
    e.lastanswered = "4";
    QTest::keyClicks(d->datainput, QStringLiteral("b"));
    EXPECT_EQ(d->datainput->text(), QStringLiteral("AB"));  // the display text made way
    EXPECT_EQ(e.typedkeys, QByteArray("AB"));
    // Backspace shortens typedkeys only past one character.
    QTest::keyClick(d->datainput, Qt::Key_Backspace);
    EXPECT_EQ(e.typedkeys, QByteArray("A"));
    QTest::keyClick(d->datainput, Qt::Key_Backspace);
    EXPECT_EQ(e.typedkeys, QByteArray("A"));
    // Enter: typeahead is what was typed, without the CR.
    QTest::keyClicks(d->datainput, QStringLiteral("7"));
    QTest::keyClick(d->datainput, Qt::Key_Return);
    EXPECT_EQ(host.sent(), QByteArray("7\r"));
    // The two Backspaces emptied the field but left A in typedkeys. Typing 7 then gives the text
    // "7", which is what the host gets, and the record "A7", which moves to typeahead.
    EXPECT_EQ(e.typeahead, QByteArray("A7"));
    EXPECT_TRUE(e.typedkeys.isEmpty());
    EXPECT_EQ(e.inputopen, 0);
}

TEST_F(FieldKeys, BackspaceReopensAnAnsweredScreenAndADateFieldScreenIgnoresTheEditor) {
    EMULMAIN& e = emul();
    d->datainput->setText(QStringLiteral("12"));
    QTest::keyClick(d->datainput, Qt::Key_Return);
    EXPECT_EQ(host.sent(), QByteArray("12\r"));
    EXPECT_EQ(e.lastanswered, e.fieldcounter);
    QTest::keyClicks(d->datainput, QStringLiteral("5"));
    QTest::keyClick(d->datainput, Qt::Key_Return);
    // The first Enter marked the screen answered, so the typed 5 and this second Enter reach
    // nobody.
    EXPECT_TRUE(host.sent().isEmpty());
    QTest::keyClick(d->datainput, Qt::Key_Backspace);
    // An empty lastanswered no longer equals the counter, so the screen is open again. This has to
    // come before the fieldkind check: on an answered screen Enter would be silent anyway and
    // prove nothing about the kind.
    EXPECT_TRUE(e.lastanswered.isEmpty());
    e.fieldkind = "3";
    QTest::keyClick(d->datainput, Qt::Key_Return);
    EXPECT_TRUE(host.sent().isEmpty());
}

TEST_F(FieldKeys, WithTheLinkDownFieldAnswersLeaveTheScreenOpenOtherAnswersMarkIt) {
    EMULMAIN& e = emul();
    // With no session left there is nowhere to send, so this test looks at lastanswered instead of
    // the bytes.
    sessionTable().clear();
    d->datainput->setText(QStringLiteral("12"));
    QTest::keyClick(d->datainput, Qt::Key_Return);
    EXPECT_EQ(e.lastanswered, QByteArray("4"));
    QTest::keyClick(d->datainput, Qt::Key_PageDown);
    EXPECT_EQ(e.lastanswered, QByteArray("4"));
    // The box ignores keys while the host is not waiting, so the request is set again to make sure
    // its Enter is acted on.
    e.fieldpending = 1;
    d->dashinput->setText(QStringLiteral("7"));
    QTest::keyClick(d->dashinput, Qt::Key_Return);
    // Unlike the two field answers above, the box's Enter moves the mark from 4 to 5 although the
    // link is down.
    EXPECT_EQ(e.lastanswered, QByteArray("5"));
}

TEST_F(FieldKeys, ButtonAreaReleaseIsF7) {
    d->datainput->setFieldStyle(3, 99);
    d->datainput->resize(200, 24);
    // Stops the test here when no button is drawn, since the two positions below would then mean
    // the same.
    ASSERT_GT(d->datainput->buttonWidth(), 0);
    datainput_MouseUp(1, 0, 10, 5);
    EXPECT_TRUE(host.sent().isEmpty());
    // The field is 200 wide, so x 199 is its last column and lies in the button at the right edge;
    // x 10 lies in the text.
    datainput_MouseUp(1, 0, 199, 5);
    EXPECT_EQ(host.sent(), QByteArray("\x01" "F\r"));
    d->datainput->setFieldStyle(0);
    // The same spot without a button: it is the button area that makes the release count, not the
    // position.
    datainput_MouseUp(1, 0, 199, 5);
    EXPECT_TRUE(host.sent().isEmpty());
}

TEST_F(FieldKeys, DatePickCutsTheYearAndWaitsForTheHost) {
    // Only a four-digit year after the slashes is cut, and outer blanks go too. "1/5/2025" keeps
    // its single digits and becomes "1/5/25", while "2024" has no slashes and passes unchanged.
    const struct {
        const char* in;
        const char* out;
    } cuts[] = {{"12/31/2024", "12/31/24"}, {"1/5/2025", "1/5/25"}, {"12/31/24", "12/31/24"},
                {" 01/05/2025 ", "01/05/25"}, {"", ""}, {"2024", "2024"}};
    for (const auto& c : cuts) EXPECT_EQ(dateYearCut(c.in), QByteArray(c.out)) << c.in;

    EMULMAIN& e = emul();
    d->dateinput->pickDate(QDate(2024, 12, 31));
    EXPECT_EQ(host.sent(), QByteArray("12/31/24\r"));
    EXPECT_EQ(e.fieldpending, 0);
    // The cut applies to the bytes sent, not to the field, which goes on showing the four-digit
    // year.
    EXPECT_EQ(d->dateinput->text(), QStringLiteral("12/31/2024"));
    d->dateinput->pickDate(QDate(2025, 1, 5));
    EXPECT_TRUE(host.sent().isEmpty());  // the host is not waiting
    // The next field request puts the mask back.
    d->dateinput->setFieldText(QString());
    EXPECT_EQ(d->dateinput->shownText(), QStringLiteral("__/__/__"));
}

TEST_F(FieldKeys, LeavingFieldsEmptiesTheDataValueOfTheirKind) {
    EMULMAIN& e = emul();
    e.fielddata = "X";
    e.fieldkind = "1";
    datainput_LostFocus();
    // Kind 1 keeps its data value when datainput loses the focus; kind 5 below loses it, as kind 3
    // does for dateinput.
    EXPECT_EQ(e.fielddata, QByteArray("X"));
    e.fieldkind = "5";
    datainput_LostFocus();
    EXPECT_TRUE(e.fielddata.isEmpty());
    e.fielddata = "X";
    e.fieldkind = "3";
    dateinput_LostFocus();
    EXPECT_TRUE(e.fielddata.isEmpty());
}

TEST_F(FieldKeys, InquiryListAnswers) {
    // Here one is taken off the row only when both flags are true: row 1 gives 0, and row 0 gives
    // -1. With either flag false the row number is returned as it is.
    EXPECT_EQ(inquiryAnswerNumber(1, true, true), 0);
    EXPECT_EQ(inquiryAnswerNumber(1, true, false), 1);
    EXPECT_EQ(inquiryAnswerNumber(0, true, true), -1);
    EXPECT_EQ(inquiryAnswerNumber(2, false, true), 2);

    EMULMAIN& e = emul();
    // The blanks matter. Double-clicking row 1, which starts with a blank, answers 0, and Return
    // on it answers 1; row 2 has no leading blank and answers 2 to a double-click.
    const QStringList lines{QStringLiteral("HEAD"), QStringLiteral(" ONE "), QStringLiteral("TWO ")};
    QListWidget* list = inquiryPanel().list;
    const struct {
        int row;
        bool dbl;
        Qt::Key key;
        QByteArray expect;
    } picks[] = {{1, true, Qt::Key_unknown, "0\r"}, {1, false, Qt::Key_Return, "1\r"},
                 {2, true, Qt::Key_unknown, "2\r"}, {0, false, Qt::Key_F2, "\r"},
                 {0, false, Qt::Key_F3, "INSERT\r"}, {0, false, Qt::Key_F8, "-1\r"}};
    for (const auto& p : picks) {
        showInquiry(lines);
        // Both start at values the pick has to change, or has to leave alone, so the checks below
        // cannot pass on leftovers from the pick before.
        e.listactive = -1;
        e.skiplistclick = 0;
        list->setCurrentRow(p.row);
        if (p.dbl)
            INQLIST_DBLCLICK();
        else
            QTest::keyClick(list, p.key);
        EXPECT_EQ(host.sent(), p.expect) << p.row;
        EXPECT_FALSE(inquiryShown());
        EXPECT_EQ(e.listactive, 0);
        // Only a double-click sets this; answering by key leaves it 0.
        EXPECT_EQ(e.skiplistclick, p.dbl ? 1 : 0);
    }
    showInquiry(lines);
    for (Qt::Key k : {Qt::Key_F5, Qt::Key_Escape}) QTest::keyClick(list, k);
    EXPECT_TRUE(host.sent().isEmpty());
    // F5 and Escape neither answer nor close the list, so the operator still has to pick or
    // cancel.
    EXPECT_TRUE(inquiryShown());
}

TEST_F(FieldKeys, LeavingGuiModeTwiceSendsNothingAndLeavesTheSameState) {
    EMULMAIN& e = emul();
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        e.guimode = 1;
        // The second run starts with dashdefault already 0, to show that the result does not
        // depend on its value before.
        e.dashdefault = run == 0 ? 1 : 0;
        e.MENUSON = true;
        showInquiry({QStringLiteral("A ")});
        menu_termon_error();
        EXPECT_EQ(e.guimode, 0);
        EXPECT_EQ(e.dashdefault, 0);
        EXPECT_FALSE(e.MENUSON);
        EXPECT_FALSE(e.DATAON);
        EXPECT_EQ(e.termecho, -1);
        EXPECT_FALSE(inquiryShown());
        // isHidden() is asked because isVisible() would also be false when merely a parent window
        // is not shown.
        EXPECT_FALSE(d->termwind->isHidden());
        EXPECT_TRUE(d->termwind->isEnabled());
        EXPECT_FALSE(d->datainput->isEnabled());
        // The open list is closed without the -1 that typing over it sends.
        EXPECT_TRUE(host.sent().isEmpty());
    }
}
