// The word-processor panel: its text goes to the host as a block of lines no longer
// than the field, its keys answer the host's field, and the spell checker works on
// whichever of the two host editors is enabled.
#include "commands/wordprocessor.h"

#include "commandbar/commandchecks.h"
#include "core/debuglog.h"
#include "core/emulmain.h"
#include "core/errors.h"
#include "core/prompter.h"
#include "core/text8bit.h"
#include "core/vb.h"
#include "interaction/fieldkeys.h"
#include "interaction/hostdialog.h"
#include "interaction/inqlist.h"
#include "interaction/leavegui.h"
#include "link/keepalive.h"
#include "link/senddata.h"
#include "platform/spell/spellchecker.h"
#include "shell/dataform.h"
#include "terminal/terminal.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPushButton>

namespace {

constexpr int ShiftOnly = 1;
constexpr int CheckSpelling = 1075;
constexpr int CheckCapitals = 1076;
const QString DropQuestion = QStringLiteral("Text Changes will be lost, are you sure?");

TextEditBox* editor() { return dataform().wpdatainput; }
SpellChecker& checker() { return *dataform().VSSpell1; }

// The editors the spell checker's events act on: those enabled at the time.
EditBox* enabledDataInput() {
    EditBox* d = dataform().datainput;
    return d && d->isEnabled() ? d : nullptr;
}
TextEditBox* enabledPanelEditor() {
    TextEditBox* w = editor();
    return w && w->isEnabled() ? w : nullptr;
}

// The editor's text as the host takes it: every line break as "^", line feeds dropped.
// The editor breaks lines with LF (or a line separator, which its plain text gives as
// LF); a pasted CR LF or lone CR counts as one break.
QByteArray panelText() {
    QByteArray t = stringToWin1252(editor()->toPlainText());
    // The pair has to go first: replaced one by one, CR and LF would turn a single break into
    // "^^".
    t.replace("\r\n", "^");
    t.replace('\r', '^');
    t.replace('\n', '^');
    return t;
}

// No = the focus goes back to the editor and the caller stops.
bool dropConfirmed() {
    if (emul().docchanged != 1) return true;
    if (MsgBox(DropQuestion, vbYesNo) == vbYes) return true;
    editor()->setFocus();
    return false;
}

}  // namespace

void runQuietly(const char* name, const std::function<void()>& fn) {
    // Qt does not support exceptions leaving a handler it called, so everything is caught here,
    // whatever its type, and turned into an AppError for the log.
    try {
        fn();
    } catch (...) {
        const AppError err = toAppError(std::current_exception());
        DebugWrite(QByteArray(" ") + name + ": error " + QByteArray::number(err.number) + ' ' +
                   stringToWin1252(err.description));
    }
}

QList<QByteArray> wpLines(QByteArray text, int lineLength) {
    QList<QByteArray> lines;
    while (!text.isEmpty()) {
        // With no limit the whole rest is the candidate line. The text is not empty inside the
        // loop, so the limit is at least 1 either way.
        const int limit = lineLength >= 1 ? lineLength : int(text.size());
        QByteArray line = text.left(limit);
        int cut = limit;
        // A caret within the limit wins over any blank: "ab^cd ef" at length 8 gives "ab^" and
        // then "cd ef".
        if (const int caret = int(line.indexOf('^')); caret >= 0) {
            cut = caret + 1;
        } else if (const int blank = int(line.lastIndexOf(' ')); text.size() > line.size() && blank >= 1) {
            cut = blank;
        }
        line.truncate(cut);
        if (!line.isEmpty()) lines << line;
        // Each branch leaves cut at 1 or more, so every pass shortens the text.
        text.remove(0, cut);
    }
    return lines;
}

// Each send is a step of its own, and a failed one returns at once. The editor is emptied only
// after the last send, so the operator's text is still there when the link fails halfway.
void wpsend(const QByteArray& command) {
    Operation op(QStringLiteral("wpok_click"));
    EMULMAIN& e = emul();
    QByteArray text;
    if (!op.step([&] { text = panelText(); })) return;
    // The menu answer replaces the whole block: no start or end marker goes out, and the editor is
    // not touched.
    if (text.isEmpty() && e.MENUSON) {
        op.step([&] { senddata(QByteArray::number(e.menuchoice) + CR); });
        return;
    }
    // The field request hands its value to the editor and keeps it as fieldoriginal (its
    // fielddata is empty by then): an emptied field that had a value deletes it.
    if (text.isEmpty() && (!e.fielddata.isEmpty() || !e.fieldoriginal.isEmpty())) text = "DELETE";
    if (!op.step([&] { senddata("\x01&WPSTART&"); })) return;
    // An empty text yields no lines, so the end marker then directly follows the start marker.
    for (const QByteArray& line : wpLines(text, e.fieldlength))
        if (!op.step([&] { senddata(line + CR); })) return;
    if (command.isEmpty()) {
        if (!op.step([&] { senddata("&WPDONE&\r"); })) return;
    } else {
        if (!op.step([&] { senddata("&WPDONECMD&\r"); })) return;
        if (!op.step([&] { senddata(command); })) return;
    }
    op.step([&] { editor()->clear(); });
}

void wpok_Click() { wpsend(QByteArray()); }

void wpcancel_Click() {
    runQuietly("wpcancel_click", [] {
        if (!dropConfirmed()) return;
        FunctionKeyPressed(8);
    });
}

void wpBackRule(const QByteArray& keyString, const std::function<void()>& dropKey) {
    if (emul().docchanged != 1) {
        wpsend(keyString);
        return;
    }
    // docchanged is 1 at this point, so dropConfirmed does put its question.
    if (dropConfirmed()) dropKey();
}

void wpdatainput_KeyDown(int keyCode, int shift) {
    Operation op(QStringLiteral("wpdatainput_keydown"));
    EMULMAIN& e = emul();
    // Without a pending field request the host expects no answer, so the keys do nothing here.
    if (e.fieldpending == 0) return;
    switch (keyCode) {
    case 19:
        // Either of the two lowest shift bits is enough; the key without them is ignored.
        if (!(shift & 3)) return;
        if (!op.step([] { senddata("\x03"); })) return;
        op.step([] { menu_termon_error(); });
        return;
    case 113:
        if (shift & ShiftOnly) break;  // Shift+F2 is key 14 below
        wpok_Click();
        return;
    case 9: wpsend(QByteArray()); return;
    case 119:
        if (shift & ShiftOnly) break;  // Shift+F8 is key 20 below, with the text
        if (!dropConfirmed()) return;
        op.steps({[&] { e.fieldpending = 0; }, [] { FunctionKeyPressed(8); }});
        return;
    default: break;
    }
    if (keyCode < 112 || keyCode > 123) return;
    // Codes 112 to 123 are F1 to F12 and give 1 to 12; Shift adds 12. Shift+F8 is 119 - 111 + 12 =
    // 20. The state must be exactly Shift: with a further bit set, n stays in 1 to 12.
    int n = keyCode - 111;
    if (shift == ShiftOnly) n += 12;
    QByteArray key;
    // Entries 1 to 24 of fkeydefault are read here, never entry 0. The key goes to wpsend as its
    // command, so an empty entry ends the block with the plain "&WPDONE&".
    if (!op.steps({[&] { e.fieldpending = 0; }, [&] { key = e.fkeydefault.at(n); }})) return;
    wpsend(key);
}

void wpdatainput_KeyPress(int& code) {
    Operation op(QStringLiteral("wpdatainput_keypress"));
    EMULMAIN& e = emul();
    if (e.inputopen == 0) return;
    op.steps({
        [&] {
            // code is a reference, so the capital also reaches the caller. This step comes first
            // so that typedkeys below records the capital as well. Only a to z change ('a' 97
            // becomes 65); accented letters stay as typed.
            if (e.uppercaseinput == 1 && code >= 'a' && code <= 'z') code -= 32;
        },
        [&] {
            // Typing while an inquiry is shown answers it with a cancel before the key is
            // recorded.
            if (!inquiryShown()) return;
            senddata(reply::Cancel);
            hideInquiry();
        },
        [] { KeepAliveRestart(); },
        [&] {
            // 8 is Backspace. It shortens the record instead of joining it, and returning here
            // also keeps it from emptying the editor below.
            if (code == 8) {
                if (e.typedkeys.size() > 1) e.typedkeys.chop(1);
                return;
            }
            e.typedkeys += char(code);
            // While the editor still shows just what the host displayed, cut to the field length,
            // a typed key starts a new text instead of adding to the old one. With a length of 5
            // and "SMITH" in both, the first letter clears the editor.
            if (stringToWin1252(editor()->toPlainText()) == Left(e.fielddisplay, e.fieldlength)) editor()->clear();
        },
    });
}

void wpdatainput_Change() {
    // Only the operator's edits count: the field request's fill and wpsend's emptying
    // replace the whole text, which leaves nothing to undo.
    if (editor()->document()->isUndoAvailable()) emul().docchanged = 1;
}

void wpdatainput_GotFocus() {
    // The command bar's items are read again at each focus, which overrides what setLiveSpellCheck
    // and setSpellCapitals last set.
    runQuietly("wpdatainput_gotfocus", [] {
        SpellChecker& c = checker();
        if (commandChecked(CheckSpelling)) {
            c.watch(editor());
            c.switchT = 3;
            c.switchS = 1;
        } else {
            c.switchT = 0;
            c.switchS = 0;
        }
        c.setCheckCapitals(commandChecked(CheckCapitals));
    });
}

void wpdatainput_LostFocus() {
    // The kind is compared as a number. Once fielddata is cleared, wpsend can tell only from
    // fieldoriginal that an emptied field had a value.
    if (Val(emul().fieldkind) == 4) emul().fielddata.clear();
}

void wpdatainput_MouseMove(int button, int shift, int x, int y) {
    runQuietly("wpdatainput_mousemove", [&] { datainput_MouseMove(button, shift, x, y); });
}

void wpspell_Click() {
    runQuietly("wpspell_click", [] {
        SpellChecker& c = checker();
        if (!c.available()) {
            MsgBox(QStringLiteral("The spelling dictionary could not be loaded."), vbExclamation);
            return;
        }
        c.setCheckCapitals(commandChecked(CheckCapitals));
        // VSSpell1_TypedWord may have left this switch at 0, so it is set again for the full
        // check.
        c.switchS = 1;
        c.text = editor()->toPlainText();
        c.check();
        // Replacements made during the first pass go into the editor through VSSpell1_Replace, so
        // the text is read back before the second.
        c.text = editor()->toPlainText();
        c.check();
        if (c.resultCount() > 0 && c.text != editor()->toPlainText()) {
            // Replacing the selection keeps the undo history, so wpdatainput_Change counts the
            // corrections as an edit. setPlainText would reset that history and leave docchanged
            // as it was.
            editor()->selectAll();
            editor()->insertPlainText(c.text);
        }
    });
}

void VSSpell1_FoundWord() {
    runQuietly("VSSpell1_foundword", [] {
        SpellChecker& c = checker();
        // The two editors take a range differently: for a word of 5 characters at 10, datainput
        // gets start 10 and length 5, the panel's editor start 10 and end 15.
        const int start = c.wordStart(), end = c.wordStart() + c.wordLength();
        if (EditBox* d = enabledDataInput()) d->setSelection(start, end - start);
        if (TextEditBox* w = enabledPanelEditor()) w->selectRange(start, end);
        c.reply = 4;
    });
}

// Works on the selection that VSSpell1_FoundWord or VSSpell1_TypedWord made, so one of them has to
// come first. Choices 1 and 2 take text A, the others text B.
void VSSpell1_Replace(int choice) {
    runQuietly("VSSpell1_replace", [choice] {
        SpellChecker& c = checker();
        const QString offered = choice == 1 || choice == 2 ? c.offeredA : c.offeredB;
        // The clipboard keeps the replacement afterwards.
        if (EditBox* d = enabledDataInput()) {
            if (d->hasSelectedText()) d->del();
            QGuiApplication::clipboard()->setText(offered);
            d->paste();
        }
        if (TextEditBox* w = enabledPanelEditor()) {
            // textCursor returns a copy, so the changed cursor is handed back before the paste,
            // which happens at the editor's own cursor.
            QTextCursor cur = w->textCursor();
            cur.removeSelectedText();
            w->setTextCursor(cur);
            QGuiApplication::clipboard()->setText(offered);
            w->paste();
        }
    });
}

void VSSpell1_Finished() {
    runQuietly("VSSpell1_finished", [] {
        if (EditBox* d = enabledDataInput()) d->setFocus();
        // Comes second, so the panel's editor ends up with the focus when both are enabled.
        if (TextEditBox* w = enabledPanelEditor()) w->setFocus();
    });
}

void VSSpell1_TypedWord(int start, int length) {
    runQuietly("VSSpell1_typedword", [start, length] {
        if (!commandChecked(CheckSpelling)) return;
        if (EditBox* d = enabledDataInput()) d->setSelection(start, length);
        if (TextEditBox* w = enabledPanelEditor()) {
            // The captured start is const inside this lambda, so Selexttext is given a plain
            // variable.
            int s = start;
            w->Selexttext(s, start + length);
        }
        SpellChecker& c = checker();
        c.switchS = 0;
        c.switchU = false;  // offered text B stays as the checker offered it
    });
}

// Call once for each Dataform. A second call would only set the on... handlers again, but it would
// add second connections, and every click or checker event would then run its handler twice.
void connectWordProcessor(Dataform& f) {
    TextEditBox* w = f.wpdatainput;
    w->onKeyDown = wpdatainput_KeyDown;
    w->onKeyPress = wpdatainput_KeyPress;
    w->onGotFocus = wpdatainput_GotFocus;
    w->onLostFocus = wpdatainput_LostFocus;
    w->onMouseMove = wpdatainput_MouseMove;
    QObject::connect(w, &QTextEdit::textChanged, w, [] { wpdatainput_Change(); });
    QObject::connect(f.wpok, &QPushButton::clicked, f.wpok, [] { wpok_Click(); });
    QObject::connect(f.wpcancel, &QPushButton::clicked, f.wpcancel, [] { wpcancel_Click(); });
    QObject::connect(f.wpspell, &QPushButton::clicked, f.wpspell, [] { wpspell_Click(); });
    SpellChecker* c = f.VSSpell1;
    QObject::connect(c, &SpellChecker::foundWord, c, [] { VSSpell1_FoundWord(); });
    QObject::connect(c, &SpellChecker::replace, c, [](int choice) { VSSpell1_Replace(choice); });
    QObject::connect(c, &SpellChecker::finished, c, [] { VSSpell1_Finished(); });
    QObject::connect(c, &SpellChecker::typedWord, c, [](int s, int l) { VSSpell1_TypedWord(s, l); });
}

// Holds until the editor next gets the focus, when wpdatainput_GotFocus sets both switches from
// the command bar's item.
void setLiveSpellCheck(int mode, int flag) {
    SpellChecker& c = checker();
    c.switchT = mode;
    c.switchS = flag;
}

void setSpellCapitals(bool on) { checker().setCheckCapitals(on); }

// Read from the checker at each call, so changes made by the focus and typing handlers show up
// too.
SpellOptions spellOptions() {
    const SpellChecker& c = checker();
    return SpellOptions{c.switchT, c.switchS, c.checkCapitals()};
}
