// The host input fields' keys. The field editor's protocol is the base; the date
// field, the dashboard and find boxes and the grids differ from it where noted.
#include "interaction/fieldkeys.h"

#include "core/emulmain.h"
#include "core/errors.h"
#include "core/text8bit.h"
#include "core/ui.h"
#include "core/vb.h"
#include "dashboard/dashboard.h"
#include "interaction/hostdialog.h"
#include "interaction/hostgridmodel.h"
#include "interaction/hover.h"
#include "interaction/inqlist.h"
#include "interaction/leavegui.h"
#include "link/keepalive.h"
#include "link/senddata.h"
#include "platform/editbox/editbox.h"
#include "screen/forms.h"
#include "shell/dataform.h"
#include "terminal/terminal.h"

#include <QTableView>
#include <functional>
#include <QTimer>

namespace {

constexpr int ShiftOnly = 1;
const QByteArray ETX("\x03");
const QByteArray VT("\x0b");
const QByteArray FF("\x0c");
const QByteArray CRs("\r");
const QByteArray DEL("\x7f");
const QByteArray DELETE_("DELETE");

// The fields that share the field editor's protocol.
enum class Box { Data, Date, Dash, Find };

EditBox* box(Box b) {
    static const char* const names[] = {"datainput", "dateinput", "dashinput", "findinput"};
    auto* e = qobject_cast<EditBox*>(dataformControl(names[int(b)]));
    if (!e) throw AppError(91, QStringLiteral("Object variable not set"));
    return e;
}

// The field's text as the host gets it; the date field as shown ("__/__/__" empty).
QByteArray textOf(Box b) {
    EditBox* e = box(b);
    return stringToWin1252(b == Box::Date ? e->shownText() : e->text());
}

void emptyField(Box b) {
    EditBox* e = box(b);
    if (b == Box::Date)
        e->setFieldText(QString());
    else
        e->clear();
}

// The answered-screen lock of the field editor and the date field.
bool answeredScreen() {
    const EMULMAIN& e = emul();
    return !e.fieldcounter.isEmpty() && e.DATAON && e.fieldcounter == e.lastanswered;
}

QByteArray menuChoice() { return QByteArray::number(emul().menuchoice) + CRs; }

QByteArray downTerminator() {
    const EMULMAIN& e = emul();
    return e.hostversion >= 3 && e.downlinefeed == 0 ? QByteArray("\x0f") : QByteArray("\n");
}

QByteArray pageKey(int keyCode, int shift) {
    const bool down = keyCode == 34;
    if (shift == ShiftOnly) return down ? QByteArray("\x1bk") : QByteArray("\x1bj");
    return down ? QByteArray("\x1bK") : QByteArray("\x1bJ");
}

// The display-text rule: an untouched display text counts as an empty field.
void displayTextRule(Box b, bool wholeDisplay = false) {
    const EMULMAIN& e = emul();
    const QByteArray shown = wholeDisplay ? e.fielddisplay : Left(e.fielddisplay, e.fieldlength);
    if (textOf(b) == shown) emptyField(b);
}

// Function key n chosen by a key row (1..12): with Shift alone it is n + 12. The
// field editor and the boxes stop while the inquiry list is shown; the date field
// does not look.
void functionKeyTail(int n, int shift, bool inquiryCheck) {
    if (inquiryCheck && inquiryShown()) return;
    if (n < 1) return;
    if (shift == ShiftOnly) n += 12;
    emul().fieldpending = 0;
    FunctionKeyPressed(n);
}

// F2, F3 and F8 of the field editor, the boxes and the grids. F2 on a text that is not
// the display text answers the field as Enter does (enter); while the inquiry list is
// shown the three keys answer the list as it would. Otherwise the key is a function key:
// its number is returned (0 when the key was answered here).
int inquiryFunctionKey(int keyCode, const QByteArray& text, const std::function<void()>& enter) {
    EMULMAIN& e = emul();
    if (keyCode == 113 && text != e.fielddisplay) {
        enter();
        return 0;
    }
    if (inquiryShown()) {
        e.fieldpending = 0;
        senddata(inquiryKeyAnswer(keyCode));
        return 0;
    }
    return keyCode - 111;
}

// The keys the boxes and the grids answer alike, as plain text: Page Up and Page Down,
// Shift+Delete, and function key fkey (-1: the key's own F1 to F12, if it is one).
void plainKey(int keyCode, int shift, int fkey = -1) {
    EMULMAIN& e = emul();
    switch (keyCode) {
    case 33:
    case 34:
        e.fieldpending = 0;
        senddata(pageKey(keyCode, shift));
        return;
    case 46:
        if (shift != ShiftOnly) return;
        e.fieldpending = 0;
        senddata(DEL);
        return;
    default: break;
    }
    if (fkey < 0) fkey = keyCode >= 112 && keyCode <= 123 ? keyCode - 111 : 0;
    functionKeyTail(fkey, shift, true);
}

// The button-area rule: a release within the right-edge button acts as F7.
void buttonAreaRelease(EditBox* e, int x) {
    const double w = std::round(pixelsToTwips(e->width()));
    const double b = std::round(pixelsToTwips(e->buttonWidth()));
    if (pixelsToTwips(x) > w - b) FunctionKeyPressed(7);
}

// Up, Down and Tab of the field editor and the date field (rows K8 to K10).
void fieldLineKey(Box b, int keyCode) {
    EMULMAIN& e = emul();
    const bool date = b == Box::Date;
    if (keyCode == 9) {
        displayTextRule(b);
        QByteArray v = textOf(b);
        if (date && v == EditBox::EmptyDate) v.clear();
        if (v.isEmpty() && e.MENUSON) {
            e.fieldpending = 0;
            senddata(menuChoice());
            return;
        }
        if (v.isEmpty() && !e.fielddata.isEmpty()) v = DELETE_;
        e.fieldpending = 0;
        senddatareq(v + CRs);
        e.typeahead = textOf(b);
        emptyField(b);
        return;
    }
    if (!date) displayTextRule(b);
    QByteArray v = textOf(b);
    if (keyCode == 38 && v.isEmpty() && e.MENUSON) {
        senddata(menuChoice());
        return;
    }
    if (!e.fieldoriginal.isEmpty() && v.isEmpty()) v = DELETE_;
    e.fieldpending = 0;
    senddatareq(v + (keyCode == 38 ? VT : downTerminator()));
    e.inputopen = 0;
    emptyField(b);
    e.fieldoriginal.clear();
    DoEvents();
}

// Key down of the field editor (Box::Data) and the date field (Box::Date).
void fieldKeyDown(Box b, int keyCode, int shift) {
    EMULMAIN& e = emul();
    const bool date = b == Box::Date;
    if (answeredScreen()) return;
    int fkey = 0;
    switch (keyCode) {
    case 19:
        if (!(shift & 3)) break;
        senddata(ETX);
        if (date) e.inputopen = 0;
        menu_termon_error();
        if (!date) e.inputopen = 0;
        return;
    case 113:
    case 114:
    case 119:
        fkey = date ? keyCode - 111 : inquiryFunctionKey(keyCode, textOf(b), [] {
            int c = 13;
            DataInput_KeyPress(c);
        });
        break;
    case 38:
    case 40:
    case 9:
        fieldLineKey(b, keyCode);
        break;
    case 33:
    case 34:
        e.fieldpending = 0;
        senddatareq(pageKey(keyCode, shift));
        break;
    case 46:
        if (shift != ShiftOnly) break;
        e.fieldpending = 0;
        senddatareq(date ? QByteArray("DELETE\r") : FF);
        break;
    default:
        if (keyCode >= 112 && keyCode <= 123) fkey = keyCode - 111;
        break;
    }
    functionKeyTail(fkey, shift, !date);
}

// Typed characters of the field editor and the boxes up to the answer: the inquiry
// list cancelled, upper-casing, typedkeys and the display-text rule.
void typedCharacter(Box b, int& c) {
    EMULMAIN& e = emul();
    if (b != Box::Date) {
        if (inquiryShown()) {
            senddata(reply::Cancel);
            hideInquiry();
        }
        if (e.uppercaseinput == 1 && c >= 97 && c <= 122) c -= 32;
    }
    if (c == 8) {
        if (e.typedkeys.size() > 1) e.typedkeys.chop(1);
        return;
    }
    e.typedkeys += char(c);
    displayTextRule(b, b == Box::Date);
}

// The dashboard and find boxes: key down (Box::Dash, Box::Find).
void boxKeyDown(Box b, int keyCode, int shift) {
    EMULMAIN& e = emul();
    if (e.fieldpending == 0) return;
    KeepAliveRestart();
    switch (keyCode) {
    case 19:
        if (!(shift & 3)) break;
        senddata(ETX);
        menu_termon_error();
        return;
    case 113:
    case 114:
    case 119:
        plainKey(keyCode, shift, inquiryFunctionKey(keyCode, textOf(b), [b] {
                     int c = 13;
                     if (b == Box::Dash)
                         dashinput_Keypress(c);
                     else
                         findinput_Keypress(c);
                 }));
        return;
    case 38:
    case 40: {
        displayTextRule(b);
        QByteArray v = textOf(b);
        if (!e.fieldoriginal.isEmpty() && v.isEmpty()) v = DELETE_;
        e.fieldpending = 0;
        senddata(v + (keyCode == 38 ? VT : downTerminator()));
        return;
    }
    case 9: {
        if (e.MENUSON) return;
        displayTextRule(b);
        QByteArray v = textOf(b);
        if (v.isEmpty() && !e.fielddata.isEmpty()) v = DELETE_;
        e.fieldpending = 0;
        senddata(v + CRs);
        e.typeahead = textOf(b);
        emptyField(b);
        return;
    }
    default: break;
    }
    plainKey(keyCode, shift);
}

// Sends a field's answer and empties the field; what was typed after the answering key
// waits as type-ahead for the next request. The input fields answer a field request
// (senddatareq, closing the input); the dashboard box sends plainly.
void sendFieldAnswer(Box b, const QByteArray& v, bool answersRequest, int& c) {
    EMULMAIN& e = emul();
    e.fieldpending = 0;
    if (answersRequest) {
        senddatareq(v);
        e.inputopen = 0;
    } else {
        senddata(v);
    }
    e.typeahead = e.typedkeys.chopped(1);
    e.typedkeys.clear();
    emptyField(b);
    e.fieldoriginal.clear();
    DoEvents();
    c = 0;
}

// A field's text as its answer: DEL when the operator emptied a field the host filled.
QByteArray fieldAnswer(const QByteArray& text) {
    return !emul().fieldoriginal.isEmpty() && text.isEmpty() ? DEL : text + CRs;
}

// The dashboard and find boxes: key press. The find box answers Enter and Tab with
// the find sequence.
void boxKeyPress(Box b, int& c) {
    EMULMAIN& e = emul();
    if (e.fieldpending == 0) return;
    typedCharacter(b, c);
    if (c != 13 && c != 9) return;
    EditBox* field = box(b);
    if (field->text().isEmpty() && e.MENUSON) {
        senddata(menuChoice());
        return;
    }
    if (b == Box::Find) {
        e.fieldpending = 0;
        e.typeahead = e.typedkeys.chopped(1);
        e.typedkeys.clear();
        DashboardHide();
        senddata("FIND_MENU\r");
        const QByteArray t = textOf(b);
        if (!t.isEmpty()) {
            senddata(t + CRs);
            emptyField(b);
        }
    } else {
        sendFieldAnswer(b, fieldAnswer(textOf(b)), false, c);
        return;
    }
    e.fieldoriginal.clear();
    DoEvents();
    c = 0;
}

// A field's data is the host's until the field of its kind loses the focus.
void dropFieldDataOfKind(int kind) {
    if (Val(emul().fieldkind) == kind) emul().fielddata.clear();
}

}  // namespace

// ---- datainput

void Datainput_Keydown(int keyCode, int shift) {
    Operation(QStringLiteral("Datainput_Keydown")).step([&] { fieldKeyDown(Box::Data, keyCode, shift); });
}

void DataInput_KeyPress(int& c) {
    Operation op(QStringLiteral("Datainput_Keypress"));
    op.step([&] {
        EMULMAIN& e = emul();
        KeepAliveRestart();
        if (!e.fieldcounter.isEmpty() && e.DATAON) {
            if (e.fieldcounter == e.lastanswered) {
                if (c == 8) e.lastanswered.clear();
                return;
            }
            if (Val(e.fieldkind) == 3) return;
        }
        typedCharacter(Box::Data, c);
        if (c != 13 && c != 9) return;
        const QByteArray text = textOf(Box::Data);
        if (text.isEmpty() && e.MENUSON) {
            senddata(menuChoice());
            return;
        }
        sendFieldAnswer(Box::Data, fieldAnswer(text), true, c);
    });
}

void datainput_LostFocus() { dropFieldDataOfKind(5); }

void datainput_MouseMove(int, int, int, int) { hideBubble(); }

void datainput_MouseUp(int, int, int x, int) { buttonAreaRelease(box(Box::Data), x); }

// ---- dateinput

void Dateinput_Keydown(int keyCode, int shift) {
    Operation(QStringLiteral("Dateinput_Keydown")).step([&] { fieldKeyDown(Box::Date, keyCode, shift); });
}

void Dateinput_Keypress(int& c) {
    Operation op(QStringLiteral("Dateinput_Keypress"));
    op.step([&] {
        EMULMAIN& e = emul();
        if (answeredScreen()) {
            if (c == 8) e.lastanswered.clear();
            return;
        }
        KeepAliveRestart();
        typedCharacter(Box::Date, c);
        if (c != 13 && c != 9) return;
        QByteArray v = textOf(Box::Date);
        if (v == EditBox::EmptyDate) v.clear();
        if (v.isEmpty() && !e.fielddata.isEmpty()) v = DELETE_;
        sendFieldAnswer(Box::Date, v + CRs, true, c);
    });
}

QByteArray dateYearCut(const QByteArray& date) {
    QByteArray d = TrimBlanks(date);
    const int p = InStr(4, d, "/");
    if (p > 0) {
        QByteArray y = Mid(d, p + 1);
        if (y.size() == 4) y = Right(y, 2);
        d = Left(d, p) + y;
    }
    return d;
}

void Dateinput_Caldateselect() {
    Operation op(QStringLiteral("Dateinput_Caldateselect"));
    op.step([&] {
        EMULMAIN& e = emul();
        if (e.fieldpending == 0) return;
        const QByteArray d = dateYearCut(stringToWin1252(box(Box::Date)->text()));
        e.fieldpending = 0;
        senddata(d + CRs);
    });
}

void dateinput_LostFocus() { dropFieldDataOfKind(3); }

void dateinput_MouseMove(int, int, int, int) { hideBubble(); }

void dateinput_MouseUp(int, int, int x, int) { buttonAreaRelease(box(Box::Date), x); }

// ---- dashinput and findinput

void Dashinput_Keydown(int keyCode, int shift) {
    Operation(QStringLiteral("Dashinput_Keydown")).step([&] { boxKeyDown(Box::Dash, keyCode, shift); });
}

void dashinput_Keypress(int& c) {
    Operation(QStringLiteral("dashinput_Keypress")).step([&] { boxKeyPress(Box::Dash, c); });
}

void Findinput_Keydown(int keyCode, int shift) {
    Operation(QStringLiteral("Findinput_Keydown")).step([&] { boxKeyDown(Box::Find, keyCode, shift); });
}

void findinput_Keypress(int& c) {
    Operation(QStringLiteral("findinput_Keypress")).step([&] { boxKeyPress(Box::Find, c); });
}

// ---- igrid

QByteArray gridAnswerText(int index) {
    QTableView* view = hostGridView(index);
    if (!view) return {};
    const QModelIndex cur = view->currentIndex();
    if (!cur.isValid()) return {};
    // While a cell is edited its editor holds the text the grid shows.
    for (auto* editor : view->findChildren<EditBox*>(QStringLiteral("igridcell")))
        if (!editor->isHidden()) return stringToWin1252(editor->text());
    return stringToWin1252(cur.data(Qt::DisplayRole).toString());
}

void IGRID_Keydown(int index, int keyCode, int shift) {
    Operation op(QStringLiteral("IGRID_Keydown"));
    op.step([&] {
        EMULMAIN& e = emul();
        if (e.fieldpending == 0) return;
        const QByteArray t = gridAnswerText(index);
        switch (keyCode) {
        case 19:
            if (!(shift & 3)) break;
            senddata(ETX);
            menu_termon_error();
            e.inputopen = 0;
            return;
        case 13:  // Enter answers the grid as F2 does
        case 113:
        case 114:
        case 119:
            plainKey(keyCode, shift, inquiryFunctionKey(keyCode == 13 ? 113 : keyCode, t, [&] {
                if (t.isEmpty() && e.MENUSON) {
                    senddata(menuChoice());
                    return;
                }
                // The answer ends with CR as every field answer does. The request is
                // answered before the message loop runs: a request that comes in then
                // stays pending.
                e.fieldpending = 0;
                senddata(t + CRs);
                DoEvents();
            }));
            return;
        case 38:
        case 40: {
            if (e.MENUSON) {
                if (keyCode == 38) {
                    if (--e.menuchoice == 0) e.menuchoice = e.menucount;
                } else if (++e.menuchoice > e.menucount) {
                    e.menuchoice = 1;
                }
                return;
            }
            QByteArray v = t;
            if (v.isEmpty() && !e.fieldoriginal.isEmpty()) v = DELETE_;
            e.fieldpending = 0;
            senddata(v + (keyCode == 38 ? VT : downTerminator()));
            return;
        }
        case 9: {
            if (t.isEmpty() && e.MENUSON) {
                senddata(menuChoice());
                return;
            }
            QByteArray v = t;
            if (v.isEmpty() && !e.fielddata.isEmpty()) v = DELETE_;
            e.fieldpending = 0;
            senddata(v + CRs);
            return;
        }
        default: break;
        }
        plainKey(keyCode, shift);
    });
}

void igrid_Keypress(int, int& c) {
    Operation op(QStringLiteral("igrid_Keypress"));
    op.step([&] {
        EMULMAIN& e = emul();
        if (e.fieldpending == 0) return;
        if (inquiryShown()) {
            senddata(reply::Cancel);
            hideInquiry();
        }
        if (e.uppercaseinput == 1 && c >= 97 && c <= 122) c -= 32;
    });
}

void igrid_leavecell(int) {}

void igrid_selection(int index, int row) {
    EMULMAIN& e = emul();
    e.editgrid = index;
    e.editrow = row;
    e.editcol = 0;
}

void datainputDisplayTextRule() { displayTextRule(Box::Data); }

// ---- wiring

void connectInputFields(Dataform& d) {
    d.datainput->onKeyDown = Datainput_Keydown;
    d.datainput->onKeyPress = DataInput_KeyPress;
    d.datainput->onLostFocus = datainput_LostFocus;
    d.datainput->onMouseMove = datainput_MouseMove;
    d.datainput->onMouseUp = datainput_MouseUp;
    d.dateinput->onKeyDown = Dateinput_Keydown;
    d.dateinput->onKeyPress = Dateinput_Keypress;
    d.dateinput->onDateSelect = Dateinput_Caldateselect;
    d.dateinput->onLostFocus = dateinput_LostFocus;
    d.dateinput->onMouseMove = dateinput_MouseMove;
    d.dateinput->onMouseUp = dateinput_MouseUp;
    d.dashinput->onKeyDown = Dashinput_Keydown;
    d.dashinput->onKeyPress = dashinput_Keypress;
    d.findinput->onKeyDown = Findinput_Keydown;
    d.findinput->onKeyPress = findinput_Keypress;
}
