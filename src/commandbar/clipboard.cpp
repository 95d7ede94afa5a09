// Copy and Paste: the marked block of the terminal, or the selection of the enabled
// input field, to and from the clipboard.
#include "commandbar/fkeybar.h"

#include "core/emulmain.h"
#include "core/errors.h"
#include "core/text8bit.h"
#include "link/senddata.h"
#include "platform/termctl/termwind.h"
#include "shell/dataform.h"
#include "terminal/terminal.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMimeData>
#include <QTextEdit>

namespace {

// Gives nullptr when termwind is unset or is not a TermWind, so callers test the result before
// using it.
TermWind* terminal() { return qobject_cast<TermWind*>(dataform().termwind); }

bool terminalShown() {
    TermWind* t = terminal();
    return t && t->isVisible();
}

QClipboard* clipboard() { return QGuiApplication::clipboard(); }

bool clipboardHasText() {
    // The clipboard may have no data object at all, hence the null test before hasText.
    const QMimeData* m = clipboard()->mimeData();
    return m && m->hasText();
}

QString selectedText(QWidget* field) {
    if (auto* e = qobject_cast<QLineEdit*>(field)) return e->selectedText();
    // QTextEdit parts paragraphs with U+2029 in a selection; they become line feeds so that other
    // programs see ordinary lines.
    if (auto* t = qobject_cast<QTextEdit*>(field)) return t->textCursor().selectedText().replace(QChar::ParagraphSeparator, u'\n');
    return {};
}

void pasteInto(QWidget* field) {
    if (auto* e = qobject_cast<QLineEdit*>(field)) e->paste();
    if (auto* t = qobject_cast<QTextEdit*>(field)) t->paste();
}

// The text of row r as the screen text gives it: r line ends skipped (keeping at most
// 9999 characters behind each), cut at the first CR.
QByteArray rowOf(QByteArray text, int r) {
    // For row 1 of "ab\r\ncd\r\n" one line end is skipped, leaving "cd\r\n", and the cut at the CR
    // gives "cd".
    for (int i = 0; i < r; ++i) {
        const qsizetype lf = text.indexOf('\n');
        if (lf >= 0) text = text.mid(lf + 1, 9999);
    }
    const qsizetype cr = text.indexOf('\r');
    return cr >= 0 ? text.left(cr) : text;
}

// Copies the marked columns of each marked row. The end column is not included, the end row is.
// When a step gives false the function returns at once, leaving the marks as they were.
void copyTerminalBlock(Operation& op) {
    EMULMAIN& e = emul();
    TermWind* t = terminal();
    // A start column of -1 means that nothing is marked; the clipboard then keeps its content.
    if (e.selstartcol == -1) return;
    QByteArray result;
    if (e.selendcol > e.selstartcol) {
        for (int r = e.selstartrow; r <= e.selendrow; ++r) {
            if (!op.step([&] {
                    // Columns 2 to 5 of "ABCDEFG" give "CDE". A row that ends before the start
                    // column gives an empty span but still adds its line end, so the copy keeps
                    // the number of rows.
                    const QByteArray row = rowOf(GetTerm(), r);
                    const QByteArray span = e.selstartcol < row.size() ? row.mid(e.selstartcol, e.selendcol - e.selstartcol)
                                                                       : QByteArray();
                    // The span is written back to its own place, in the colours menu_copy set
                    // beforehand. This moves the cursor, which the last step puts back to savedcol
                    // and savedrow.
                    t->setCursorColumn(e.selstartcol);
                    t->setCursorRow(r);
                    t->write(span);
                    result += span + "\r\n";
                }))
                return;
        }
    }
    if (!op.step([&] {
            clipboard()->clear();
            // Terminal text is code page 437, unlike the Windows-1252 used for pasting.
            clipboard()->setText(cp437ToString(result));
        }))
        return;
    // Back to "nothing marked", so a second copy without a new mark stops at the first test.
    e.selstartcol = e.selstartrow = e.selendcol = e.selendrow = -1;
    t->clearSelection();
    op.step([&] {
        t->setCursorColumn(e.savedcol);
        t->setCursorRow(e.savedrow);
    });
}

}  // namespace

void menu_copy() {
    Operation op(QStringLiteral("menu_copy"));
    EMULMAIN& e = emul();
    // Must run before copyTerminalBlock, whose writes use these colours.
    if (!op.step([&] {
            if (TermWind* t = terminal()) {
                t->setForeColor(e.attrpalette[0][2]);
                t->setBackColor(e.attrpalette[0][1]);
            }
        }))
        return;
    if (terminalShown()) {
        copyTerminalBlock(op);
        return;
    }
    Dataform& d = dataform();
    for (QWidget* field : {static_cast<QWidget*>(d.datainput), static_cast<QWidget*>(d.wpdatainput)})
        if (field && field->isEnabled())
            if (!op.step([&] { clipboard()->setText(selectedText(field)); })) return;
}

void menu_paste() {
    Operation op(QStringLiteral("menu_paste"));
    if (terminalShown()) {
        op.step([&] {
            if (!clipboardHasText()) return;
            QByteArray text = stringToWin1252(clipboard()->text());
            // Only the line feeds go, so "a\r\nb" is sent as "a\rb" with a single CR between the
            // lines.
            text.replace('\n', QByteArray());
            senddata(text);
        });
        return;
    }
    Dataform& d = dataform();
    for (QWidget* field : {static_cast<QWidget*>(d.datainput), static_cast<QWidget*>(d.wpdatainput)})
        if (field && field->isEnabled())
            if (!op.step([&] {
                    if (clipboardHasText()) pasteInto(field);
                }))
                return;
}
