// The terminal's keys: the Wyse 60 key codes of the key-down event, the characters of
// the key-press event, and the function-key strings.
#include "core/emulmain.h"
#include "core/errors.h"
#include "core/text8bit.h"
#include "core/vb.h"
#include "interaction/fieldkeys.h"
#include "link/linkui.h"
#include "link/senddata.h"
#include "link/session.h"
#include "platform/termctl/termwind.h"
#include "terminal/terminal.h"
#include "terminal/terminal_p.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>

namespace {

constexpr int ShiftMask = 1;
constexpr int CtrlMask = 2;
constexpr int AltMask = 4;

// The text of an edit control that answers host fields (line or text edit).
QString editText(QWidget* w) {
    if (auto* le = qobject_cast<QLineEdit*>(w)) return le->text();
    const QVariant v = w->property("plainText");
    if (v.isValid()) return v.toString();
    return w->property("text").toString();
}

}  // namespace

void termwind_keydown(int keyCode, int shift) {
    Operation op(QStringLiteral("termwind_keydown"));
    op.step([&] {
        TermWind* t = termwind();
        if (!t->isVisible()) return;
        const EMULMAIN& e = emul();
        // Codes 112 to 123 are F1 to F12. Shift alone adds 12, so Shift+F1 gives 112 - 111 + 12 =
        // 13 and Shift+F12 gives 24, the highest number FunctionKeyPressed accepts.
        if (keyCode >= 112 && keyCode <= 123) {
            int n = keyCode - 111;
            if (shift == ShiftMask) n += 12;
            FunctionKeyPressed(n);
            return;
        }
        switch (keyCode) {
        case 38: senddata(Chr(11)); break;
        case 40: senddata(e.hostversion >= 3 && e.downlinefeed == 0 ? Chr(15) : Chr(10)); break;
        case 39: senddata(Chr(12)); break;
        case 37: senddata(Chr(8)); break;
        case 36: senddata(Chr(30)); break;
        case 46: senddata(Chr(127)); break;
        case 34: senddata(shift == ShiftMask ? QByteArray("\x1bk") : QByteArray("\x1bK")); break;
        case 33: senddata(shift == ShiftMask ? QByteArray("\x1bj") : QByteArray("\x1bJ")); break;
        case 9: senddata(Chr(9)); break;
        case 19:
            if (shift & (ShiftMask | CtrlMask)) senddata(Chr(3));
            break;
        case 45:
            // The tests are separate ifs, not alternatives: Ctrl+Shift+Insert first copies the
            // selection and then sends the clipboard, while Alt+Insert matches none of them and
            // sends nothing.
            if (shift & CtrlMask) {
                QApplication::clipboard()->setText(cp437ToString(t->selectedText()));
                t->clearSelection();
            }
            if (shift & ShiftMask) {
                QByteArray text = stringToWin1252(QApplication::clipboard()->text());
                text.replace(QByteArray(1, '\n'), QByteArray());
                senddata(text);
            }
            if ((shift & (ShiftMask | CtrlMask | AltMask)) == 0) senddata("\x1bq");
            break;
        default:
            break;
        }
    });
}

void termwind_keypress(int charCode) {
    Operation op(QStringLiteral("termwind_keypress"));
    op.step([&] {
        if (!termwind()->isVisible()) return;
        // In state 0 the character is dropped here, before it reaches senddata, and the operator
        // is told.
        if (checkstate(emul().sessionnumber) == 0) {
            linkui::showNotSent();  // the operator learns why nothing comes back
            return;
        }
        senddata(Chr(charCode));
    });
}

void FunctionKeyPressed(int n) {
    Operation op(QStringLiteral("FunctionKeyPressed"));
    op.step([&] {
        EMULMAIN& e = emul();
        if (n < 1) return;
        // The remap comes before the table lookup, so with a hostversion below 11 key 10 sends the
        // string of key 12. Numbers below 1 are ignored; those above 24 raise an error before they
        // can index the table.
        if (e.hostversion < 11 && n == 10) n = 12;
        if (n > 24) throw AppError(9);
        QByteArray s = e.fkeydefault[size_t(n)];
        if (n == 2) {
            QWidget* field = terminal_p::findNamed(QStringLiteral("datainput"));
            // With an enabled field whose text differs from fielddisplay, F2 goes the way of Enter
            // and returns, so its own string is not sent. The text is converted to Windows-1252
            // first so that both sides are compared in the same encoding.
            if (field && field->isEnabled() && stringToWin1252(editText(field)) != e.fielddisplay) {
                // The changed field is answered as the Enter key answers it.
                int enter = 13;
                DataInput_KeyPress(enter);
                return;
            }
        }
        if (n == 8) {
            QWidget* panel = terminal_p::findNamed(QStringLiteral("inqlistpanel"));
            // isHidden looks at the panel's own state, so a panel whose parent is not shown still
            // counts as open, and key 8 then sends -1 and CR in place of its string.
            if (panel && !panel->isHidden()) s = "-1\r";
        }
        senddata(s);
    });
}
