// The GUI protocol parser: host message watch, dispatch on the token's head, positioned
// text with screen starts, menu lines, label row and popups, and the common steps.
#include "screen/screen.h"

#include "commands/commands.h"
#include "core/emulmain.h"
#include "core/errors.h"
#include "core/prompter.h"
#include "core/text8bit.h"
#include "core/vb.h"
#include "interaction/oper.h"
#include "link/bytescan.h"
#include "link/linkui.h"
#include "link/senddata.h"
#include "link/session.h"
#include "render/render.h"
#include "screen/forms.h"
#include "screen/screenerrors.h"
#include "screen/screenlimits.h"
#include "terminal/terminal.h"

#include <QLineEdit>
#include <QWidget>

namespace {
constexpr char ESC = 27;
constexpr char SUB = 26;
constexpr char EOT = 4;
constexpr char STX = 2;
constexpr char DC2 = 18;

// Ends the parser's call at once (no further steps).
struct EndCall {};

// Rounds a number read from host text to the parser's 16-bit integer.
int toInt(double v) { return CIntChecked(v); }

// Every CR and LF (and EOT when withEot) taken out of s.
QByteArray withoutControls(const QByteArray& s, bool withEot) {
    // Bytes are only dropped, so the input size is enough room; the result is cut to the written
    // length at the end.
    QByteArray out(s.size(), Qt::Uninitialized);
    char* o = out.data();
    for (const char c : s)
        if (c != '\r' && c != '\n' && !(withEot && c == EOT)) *o++ = c;
    out.truncate(o - out.constData());
    return out;
}

// The message watch looks for a dozen texts in every token: a plain forward search
// without the set-up of QByteArray's pattern search. at1 is 1-based, 0 when absent.
bool has(const QByteArray& w, const char* text) { return findText(w, text) >= 0; }
int at1(const QByteArray& w, const char* text) { return int(findText(w, text) + 1); }

// ---- host message watch -----------------------------------------------------------

void showOperatorPrompt(bool initials) {
    for (const char* name : {"datainput", "dateinput"}) parkInputField(dataformControl(name));
    if (!initials)
        if (QWidget* wp = dataformControl("wppanel")) wp->hide();
    oper* form = operForm();
    form->operbox->setEnabled(initials);
    if (QWidget* kez = findForm(QStringLiteral("Kez"))) {
        // Gives the form the width of Kez and lines up its bottom edge with the bottom of that
        // window's frame.
        const QRect k = kez->frameGeometry();
        form->resize(k.width(), form->height());
        form->move(k.left(), k.top() + k.height() - form->frameGeometry().height());
    }
    form->exec();
}

void updateCaption() {
    linkui::setSessionCaption({emul().hostsession});
}

// Cuts "Program " ... warning out of the token and shows it.
void programWarning(QByteArray& w, const QByteArray& warning) {
    // The warning is searched from "Program " onwards, so the same words earlier in the token do
    // not count. The message runs from "Program " to the end of the warning, and the text on both
    // sides of it is joined again. One call removes one message at most; when either part is
    // absent the token stays as it is.
    const int p = at1(w, "Program ");
    if (p == 0) return;
    const int q = InStr(p, w, warning);
    if (q == 0) return;
    const int end = q + int(warning.size()) - 1;
    const QByteArray message = Mid(w, p, end - p + 1);
    w = Left(w, p - 1) + w.mid(end);
    MsgBox(win1252ToString(message));
}

// Runs as step 1, before the token's head is looked at, and edits e.worktext in place. A check
// that clears or cuts the token hides that text from the checks after it, so their order matters.
// A token left empty ends the call in step 2.
void messageWatch() {
    EMULMAIN& e = emul();
    QByteArray& w = e.worktext;

    if (const int p = at1(w, "[OERR1]")) {
        // p is 1-based, so p - 1 + 7 is the first byte after the seven of "[OERR1]". The whole
        // token is dropped afterwards, including what stood before the mark.
        const QByteArray message = w.mid(p - 1 + 7);
        MsgBox(win1252ToString(message));
        w.clear();
    }

    if (const int p = at1(w, "Account:")) {
        // Takes the text after the eight bytes of "Account:", cuts it at the first "~" and keeps
        // the last word: "Account: SALES north~x" gives "NORTH". The token itself is not changed
        // and goes on to be handled as usual.
        QByteArray name = w.mid(p - 1 + 8);
        if (const int t = InStr(name, "~")) name = Left(name, t - 1);
        if (const qsizetype b = name.lastIndexOf(' '); b >= 0) name = name.mid(b + 1);
        e.account = win1252ToString(name).toUpper();
        updateCaption();
    }

    programWarning(w, "Nonnumeric data when numeric required.  Zero used.");
    programWarning(w, " previously undefined.  Zero used.");
    if (const int p = at1(w, "Program ")) {
        static const QByteArray warning = "Unable to open the operating system file";
        if (const int q = InStr(p, w, warning)) {
            // The message ends with the next quote and period, and close + 1 takes in both bytes.
            // The box shows the text from the warning on, but the cut starts further left, at
            // "Program ". Without the closing pair nothing is shown or removed.
            if (const int close = InStr(q, w, "\".")) {
                const int end = close + 1;
                const QByteArray message = Mid(w, q, end - q + 1);
                w = Left(w, p - 1) + w.mid(end);
                MsgBox(win1252ToString(message));
            }
        }
    }

    // Leaving out the first letter lets "perator" match both "Operator" and "operator". Both
    // halves must be in the same token.
    if ((has(w, "OPERATOR") || has(w, "perator")) && (has(w, "INITIALS ---") || has(w, "nitials ---"))) {
        showOperatorPrompt(true);
        w.clear();
    }

    static const struct {
        const char* host;
        const char* box;
    } failed[] = {
        {"LOGIN FAILED. OPERATOR NOT ON FILE.", "Login Failed. Operator not on File."},
        {"LOGIN FAILED. INVALID PASSWORD.", "Login Failed. Invalid Password."},
        {"LOGIN FAILED. LOGGING YOU OFF.", "Login Failed. You will be disconnected."},
    };
    for (const auto& f : failed) {
        // The carriage return goes to the host after the message box call, and the token is kept
        // for the later steps.
        if (!has(w, f.host)) continue;
        MsgBox(QString::fromLatin1(f.box));
        senddata(QByteArrayLiteral("\r"));
    }

    if (has(w, "ENTER PASSWORD")) {
        // A set operatorsent suppresses one password prompt: it is reset here and the token passes
        // on. Otherwise the form is shown with operbox disabled and the token is dropped.
        if (e.operatorsent != 0) {
            e.operatorsent = 0;
        } else {
            showOperatorPrompt(false);
            w.clear();
        }
    }
}

// ---- positioned text ----------------------------------------------------------------

void labelRow(const QByteArray& textPart) {
    // The row holds twelve labels of ten bytes: label 3 starts at 1-based position 21. Slots with
    // fewer than two bytes of text are skipped. The key code runs from "0" for the first label
    // through "9" for the tenth to ":" and ";" for the last two.
    for (int k = 1; k <= 12; ++k) {
        const int p = (k - 1) * 10 + 1;
        if (textPart.size() <= p) continue;
        QByteArray label = Mid(textPart, p, 10);
        Print_Func_Label(label, Chr(47 + k));
    }
}

// ESC "=" row column text, or ESC "a" row "R" column "C" text.
void cursorAddress(bool decimalForm) {
    EMULMAIN& e = emul();
    QByteArray& w = e.worktext;

    // Everything up to the first SUB is dropped and the cursor goes to the top left. The bytes
    // behind it are then read as the address, which replaces that position if more than three
    // bytes remain.
    if (const qsizetype sub = w.indexOf(SUB); sub >= 0) {
        w = w.mid(sub + 1);
        e.cursorrow = 1;
        e.cursorcol = 1;
    }

    QByteArray textPart;
    if (w.size() > 3) {
        if (!decimalForm) {
            // Row and column are single bytes offset by 31: a blank (32) means 1 and "8" (56)
            // means 25. The column byte comes after the row byte.
            e.cursorcol = uchar(w.at(3)) - 31;
            if (e.cursorcol < 0) e.cursorcol = 1;
            e.cursorrow = uchar(w.at(2)) - 31;
            textPart = w.mid(4);
        } else {
            // Decimal form: ESC "a12R40CName" gives row 12, column 40 and the text "Name".
            const QByteArray body = w.mid(2);
            const qsizetype r = body.indexOf('R');
            if (r < 0) {
                // Zero marks an unusable position: step 22 draws text only when row and column are
                // both non-zero.
                e.cursorrow = 0;
                e.cursorcol = 0;
            } else {
                const qsizetype c = body.indexOf('C', r + 1);
                e.cursorrow = toInt(RoundHalfEven(Val(body.left(r))));
                e.cursorcol = toInt(RoundHalfEven(Val(c < 0 ? body.mid(r + 1) : body.mid(r + 1, c - r - 1))));
            }
            const qsizetype firstC = w.indexOf('C');
            textPart = firstC < 0 ? w : w.mid(firstC + 1);
        }
    }

    // Row 25 is the function key label row. EndCall also skips the common steps, so the saved text
    // position and the input state are not touched.
    if (textPart.size() > 1 && e.cursorrow == 25) {
        labelRow(textPart);
        w.clear();
        throw EndCall{};
    }

    if (e.MENUSON) {
        int n = 0;
        // Only a token with EOT can be a numbered menu line; its number is read from the first two
        // bytes of the text. With n at 0 the text is drawn as ordinary positioned text.
        if (w.contains(EOT)) n = toInt(RoundHalfEven(Val(textPart.left(2))));
        if (n == 0) {
            e.videomode = 2;
            w = withoutControls(w, true);
            textPart = withoutControls(textPart, false);
            if (!decimalForm && textPart.size() == 3) MsgBox(QStringLiteral("WHAT "));
            if (!textPart.isEmpty()) PositionText(textPart);
        } else {
            // menucount keeps the highest number met, even when the line is not stored.
            // HideInputFields sets it back to 0.
            if (n > e.menucount) e.menucount = n;
            const bool period = decimalForm ? textPart.left(3).contains('.')
                                            : (textPart.size() > 1 && textPart.at(1) == '.') ||
                                                  (textPart.size() > 2 && textPart.at(2) == '.');
            // A line is stored only with a period near its number: "7. Orders" has it at index 1
            // and goes to menulines[6], "12. Stock" has it at index 2 and goes to menulines[11].
            if (period && n >= 1 && n <= MenuLineEntries) {
                if (textPart.size() > MaxItemBytes) throw AppError(errnum::Overflow, QStringLiteral("Menu line too long"));
                e.menulines[n - 1] = textPart;
            }
        }
    } else if (e.DATAON) {
        w = withoutControls(w, true);
        textPart = withoutControls(textPart, false);
        if (decimalForm && textPart.size() == 3) MsgBox(QStringLiteral("WHAT "));
        if (!textPart.isEmpty()) PositionText(textPart);
    }

    if (w.endsWith(QByteArrayLiteral("\x1a\r\n"))) {
        e.DATAON = true;
        e.MENUSON = false;
    }
}

// ---- other dispatch branches -------------------------------------------------------

void returnToTerminal() {
    EMULMAIN& e = emul();
    e.MENUSON = false;
    e.DATAON = false;
    e.termecho = -1;
    HideInputFields();
    ClearDataform();
    // HideInputFields leaves early when dashdefault is 1, so both fields are parked here whatever
    // that setting is.
    for (const char* name : {"datainput", "dateinput"}) parkInputField(dataformControl(name));
    if (QWidget* wp = dataformControl("wppanel")) wp->hide();
    DisplayTerm(QByteArrayLiteral("\x1b[2J\x1b[H"));
    if (QWidget* term = dataformControl("termwind")) term->setFocus();
    e.worktext.clear();
}

void identityRequest() {
    EMULMAIN& e = emul();
    senddata(TerminalIdReply(true));
    e.dockterminal = 12;
    e.loginstate = 5;
    linkui::showLoggedIn();
    // Takes off only the two-byte head; text behind it goes on to the common steps.
    e.worktext.remove(0, 2);
}

void columnMode() {
    EMULMAIN& e = emul();
    QByteArray& w = e.worktext;
    // The width changes only under this condition, but the three-byte sequence is removed in
    // either case so that the rest can be handled as text.
    if ((e.MENUSON && e.dashdefault == 1) || e.popupscreen != e.screennumber) {
        const char third = w.size() > 2 ? w.at(2) : '\0';
        e.screencolumns = third == ';' ? 137 : third == '[' ? 105 : 84;
        ResetScale();
    }
    w.remove(0, 3);
}

void ansiCursor() {
    EMULMAIN& e = emul();
    QByteArray& w = e.worktext;
    // One trailing control byte is dropped, which may be half of a CR LF pair.
    if (!w.isEmpty() && uchar(w.back()) < 32) w.chop(1);
    const qsizetype h = w.indexOf('H');
    QByteArray textPart = h < 0 ? w : w.mid(h + 1);
    if (const qsizetype semi = w.indexOf(';'); semi >= 0) {
        // Two bytes are read for each number, and Val stops at the first one that is not numeric:
        // ESC "[5;12H" reads "5;" as row 5 and "12" as column 12. Without a semicolon the cursor
        // stays where it was.
        e.cursorrow = toInt(RoundHalfEven(Val(w.mid(2, 2))));
        e.cursorcol = toInt(RoundHalfEven(Val(w.mid(semi + 1, 2))));
        if (e.cursorcol < 0) e.cursorcol = 1;
    }
    // Works on a copy: box characters reach the graphics grid, while the token keeps its bytes.
    DataformGraphics(int(textPart.size()), textPart);
}

void popupFrame() {
    EMULMAIN& e = emul();
    const QByteArray& w = e.worktext;
    if (w.size() < 5) return;  // no bottom row or right column
    // The top left corner is the current cursor, so the host must have placed it before this
    // token. The bottom right corner comes from the two bytes after the head, offset by 31 like a
    // cursor address.
    e.popuptop = e.cursorrow;
    e.popupleft = e.cursorcol;
    e.popupbottom = uchar(w.at(3)) - 31;
    e.popupright = uchar(w.at(4)) - 31;
    // From here on only a change of screen matters; for the screen that is already the popup's
    // base the new edges are kept and nothing else is done.
    if (e.popupbase == e.screennumber) return;
    // A different popup screen makes the one on show out of date, so shownscreen must be reset
    // before popupscreen takes the new number.
    if (e.popupscreen != e.screennumber) e.shownscreen = 0;
    e.popupscreen = e.screennumber;
    e.popupbase = e.basescreen;

    // Left 10, right 50, top 5 and bottom 15 with no row offset give a frame 42 cells wide and 13
    // high.
    const QRectF frame(e.popupleft, e.popuptop + e.rowoffset, e.popupright - e.popupleft + 2,
                       e.popupbottom - e.popuptop + 3);
    setCellGeometry(dataformControl("popupframe"), frame);
    if (QWidget* head = dataformControl("popuphead")) {
        QByteArray title = e.popupscreen >= 0 && e.popupscreen < ScreenSlots ? e.screennames[e.popupscreen]
                                                                               : QByteArray();
        // The title is the part of the screen name before "$".
        if (const qsizetype dollar = title.indexOf('$'); dollar >= 0) title = title.left(dollar);
        head->setProperty("text", win1252ToString(title));
        setCellGeometry(head, QRectF(frame.left() - 0.2, frame.top() - 0.2, frame.width() + 1,
                                     e.popupbottom - e.popuptop + 3.5));
    }
}

void popupEnd() {
    EMULMAIN& e = emul();
    if (e.DATAON) {
        // popupbase must be read before it is cleared below. The base screen comes back only when
        // the current screen is the popup itself.
        if (e.popupscreen > 0 && e.popupscreen == e.screennumber) e.basescreen = e.popupbase;
        e.shownscreen = 0;
        e.popupbase = 0;
        ClearDataScreen();
    }
    if (e.MENUSON) HideInputFields();
}

// The screen start rules for a token whose second character is SUB.
void screenStart() {
    EMULMAIN& e = emul();
    QByteArray& w = e.worktext;
    // A lone SUB becomes EOT and a blank. Its last byte but one is then EOT, so neither branch
    // below applies and the modes stay as they are.
    if (w.size() == 1 && w.at(0) == SUB) w = QByteArrayLiteral("\x04 ");
    if (w.endsWith(QByteArrayLiteral("\r\n\x1a"))) {
        e.MENUSON = true;
        e.DATAON = false;
        e.reversedefault = 0;
        ClearDataform();
    } else if (!(w.size() >= 2 && w.at(w.size() - 2) == EOT)) {
        // Starts a data screen. The emptied token leaves step 22 nothing to draw, and the non-zero
        // reversedefault makes step 23 set videomode to 3.
        e.reversedefault = -1;
        e.DATAON = true;
        e.MENUSON = false;
        HideInputFields();
        w.clear();
    }
}
}  // namespace

// Handles the one token in e.worktext: message watch, one branch chosen by the head, then the
// common steps on what that branch left. Emptying the token in a branch ends the call at step 20;
// throwing EndCall ends it at once.
void guiemulator() {
    EMULMAIN& e = emul();
    QByteArray& w = e.worktext;
    Operation op(QStringLiteral("guiemulator"));
    // The failure handler reads this when an error is reported, so run must set it before each
    // step.
    int stepNumber = 1;
    bool ended = false;
    op.handle([&](const AppError& err) {
        ErrorDetail d;
        d.boxTail = QStringLiteral(" in %1 of guiemulator").arg(stepNumber);
        return reportFailure(QStringLiteral("guiemulator"), err, d);
    });
    // Runs one numbered step; false once the call has ended.
    auto run = [&](int number, const std::function<void()>& fn) {
        if (ended) return false;
        stepNumber = number;
        // EndCall is caught inside the step so that it does not reach op as an error. A failed
        // step also sets ended, so no later step works on a half-handled token.
        const bool ok = op.step([&] {
            try {
                fn();
            } catch (const EndCall&) {
                ended = true;
            }
        });
        if (!ok) ended = true;
        return !ended;
    };

    if (!run(1, messageWatch)) return;
    if (!run(2, [&] {
            if (w.isEmpty()) ended = true;
        }))
        return;

    QByteArray head;
    int dispatchStep = 3;
    run(3, [&] {
        // Taken before any branch edits the token; step 21 tests this first head even when the
        // text has changed since.
        head = w.left(2);
        const char a = head.size() > 0 ? head.at(0) : '\0';
        const char b = head.size() > 1 ? head.at(1) : '\0';
        if (a == ESC && b == '=') dispatchStep = 16;
        else if (a == ESC && b == 'a') dispatchStep = -16;
        else if (a == ESC && b == 'd') dispatchStep = 4;
        else if (a == ESC && b == 'z') dispatchStep = 5;
        else if (a == ESC && b == ' ') dispatchStep = 6;
        else if (a == ESC && b == '`') dispatchStep = 7;
        else if (a == ESC && b == 'A') dispatchStep = 8;
        else if (a == ESC && b == 'H') dispatchStep = 9;
        else if (a == ESC && b == 'q') dispatchStep = 10;
        else if (a == SUB && b == '\r') dispatchStep = 11;
        else if (a == ESC && b == '+') dispatchStep = 12;
        else if (a == ESC && b == STX) dispatchStep = 13;
        else if (a == ESC && b == '[') dispatchStep = 14;
        else if (a == ESC && b == 'G') dispatchStep = 15;
        else if (a == ESC && b == 'c') dispatchStep = 17;
    });
    if (ended) return;

    switch (dispatchStep) {
    case 16: run(16, [] { cursorAddress(false); }); break;
    // The negative number only tells the decimal form apart here; errors of both forms are
    // reported as step 16.
    case -16: run(16, [] { cursorAddress(true); }); break;
    case 4:
        run(4, [&] {
            // ESC "d#" opens transparent printing. A DC2 right behind it is skipped, and the rest
            // of the token becomes the start of the print buffer.
            if (w.size() > 2 && w.at(2) == '#') {
                e.printing = 1;
                e.printtransparent = 1;
                e.printbuffer = w.size() > 3 && w.at(3) == DC2 ? w.mid(4) : w.mid(3);
                w.clear();
                throw EndCall{};
            }
        });
        break;
    case 5:
        run(5, [&] {
            wy60emulator();
            e.worktext.clear();
        });
        break;
    case 6: run(6, identityRequest); break;
    case 7: run(7, columnMode); break;
    case 8:
        run(8, [&] {
            // In the second form byte 6 names the key and the label starts at byte 7, so a token
            // of seven bytes or fewer has no label to print.
            if (w.startsWith(QByteArray("\x1b" "A28"))) {
                returnToTerminal();
            } else if (w.startsWith(QByteArray("\x1b" "A14")) && w.size() > 7) {
                QByteArray label = w.mid(7);
                Print_Func_Label(label, w.mid(6, 1));
            }
        });
        break;
    case 9:
        run(9, [&] {
            QPTEvaluations();
            if (e.termecho != 0) {
                wy60emulator();
                e.shownscreen = 0;
            }
        });
        break;
    case 10:
        run(10, [&] {
            w = QByteArrayLiteral("\x1b=") + Chr(e.textrow + 31) + Chr(e.textcol + 31) + w.mid(2);
        });
        break;
    case 11:
        run(11, [&] {
            // Switches a menu or data screen to a new data screen, and the cleared token lets step
            // 20 end the call. Outside both modes the token goes on unchanged.
            if (e.MENUSON || e.DATAON) {
                e.reversedefault = -1;
                e.DATAON = true;
                ClearDataScreen();
                e.MENUSON = false;
                e.termecho = 0;
                w.clear();
            }
        });
        break;
    case 12: run(12, popupEnd); break;
    case 13:
        run(13, [&] {
            if (w.size() == 3) w.clear();
            else if (w.size() > 3) w.remove(0, 3);
        });
        break;
    case 14: run(14, ansiCursor); break;
    case 15:
        run(15, [&] {
            SetVideoDisplayStyle();
            if (e.MENUSON) w.remove(0, 3);
        });
        break;
    case 17:
        run(17, [&] {
            if (w.startsWith(QByteArray("\x1b" "cG"))) popupFrame();
        });
        break;
    // An unlisted head, such as plain text, goes to the common steps with its token untouched.
    default: break;
    }
    if (ended) return;

    // Common steps.
    if (!run(19, [&] {
            if (e.termecho != 0) {
                wy60emulator();
                e.shownscreen = 0;
            }
        }))
        return;
    if (!run(20, [&] {
            if (w.isEmpty()) ended = true;
        }))
        return;
    if (!run(21, [&] {
            if ((head.size() > 1 && head.at(1) == SUB) || head == QByteArray(1, SUB)) screenStart();
        }))
        return;
    if (!run(22, [&] {
            if (!e.DATAON && !e.MENUSON) return;
            // Saved even when there is nothing to draw, because step 10 builds its address from
            // this position.
            e.textrow = e.cursorrow;
            e.textcol = e.cursorcol;
            if (w.isEmpty() || w.at(0) == ESC) return;
            // While a list is active the text belongs to it. EndCall keeps it from being drawn as
            // well and leaves videomode and inputopen alone.
            if (e.listactive != 0) {
                if (e.listmode == 5) FillInqList(w);
                else FillAList(w);
                throw EndCall{};
            }
            // 179 is the lowest box code DataformGraphics records. It blanks those characters in
            // the token, so it must run before PositionText. Only the first byte decides whether
            // the token is scanned.
            if (uchar(w.at(0)) > 178) DataformGraphics(int(w.size()), w);
            if (e.cursorrow != 0 && e.cursorcol != 0) {
                if (w == "|  ") w.clear();
                else if (!w.isEmpty()) PositionText(w);
            }
        }))
        return;
    if (!run(23, [&] {
            if (e.reversedefault != 0) e.videomode = 3;
        }))
        return;
    // Reached only when no earlier step failed or ended the call.
    run(24, [&] { e.inputopen = -1; });
}
