// The terminal control's single instance, writing and reading it, and the video
// attributes.
#include "core/controls.h"
#include "core/emulmain.h"
#include "core/errors.h"
#include "core/prompter.h"
#include "platform/termctl/termwind.h"
#include "screen/screen.h"
#include "terminal/terminal.h"
#include "terminal/terminal_p.h"
#include "terminal/termwind.h"

#include <QApplication>
#include <QPointer>

namespace {
// Once createTermwind has given the terminal a parent, that parent deletes it with itself. The
// QPointer then reads null and termwind() builds a new one.
QPointer<TermWind>& instance() {
    static QPointer<TermWind> t;
    return t;
}
}  // namespace

TermWind* termwind() {
    QPointer<TermWind>& t = instance();
    if (!t) {
        t = new TermWind();
        // Without a positive row count from the session the terminal starts with 26 rows.
        t->setRows(emul().termrows > 0 ? emul().termrows : 26);
        t->setColumns(80);
        t->setTermFont(terminal_p::fontOf(emul().largefont));
        QObject::connect(t, &TermWind::keyDown, [](int k, int s) { termwind_keydown(k, s); });
        QObject::connect(t, &TermWind::keyPress, [](int c) { termwind_keypress(c); });
        QObject::connect(t, &TermWind::mouseDown, [](int b, int s, int x, int y) { termwind_mousedown(b, s, x, y); });
        QObject::connect(t, &TermWind::mouseMove, [](int b, int s, int x, int y) { termwind_mousemove(b, s, x, y); });
        QObject::connect(t, &TermWind::mouseUp, [](int b, int s, int x, int y) { termwind_mouseup(b, s, x, y); });
    }
    return t;
}

// Moves the one terminal into the box, which owns it from then on. setParent hides a widget, so
// show has to come after it.
QWidget* createTermwind(QWidget* box) {
    TermWind* t = termwind();
    t->setParent(box);
    t->setProperty("FontCharset", 255);
    t->show();
    return t;
}

// The next call of termwind() starts again with 80 columns, the large font and no parent until
// createTermwind runs.
void resetTermwind() {
    QPointer<TermWind>& t = instance();
    delete t.data();
    t = nullptr;
}

void DisplayTerm(const QByteArray& text) {
    guardedStep(QStringLiteral("DisplayTerm"), [&] { termwind()->write(text); });
}

void GetTerm(QByteArray& text) {
    Operation op(QStringLiteral("GetTerm"));
    op.step([&] { text = termwind()->screenText(); });
}

QByteArray GetTerm() {
    QByteArray t;
    GetTerm(t);
    return t;
}

// Rows and columns count from 0, and row n begins after the nth CR LF. For the text AB, CR LF,
// CDEF, with row 1, column 2 and length 2, the pair is found at 2, the start is 2 + 2 + 2 = 6 and
// the result is EF. The span is not cut at the row's end, so a long one takes in the CR LF and the
// rows below.
QByteArray readScreen(TermWind* display, int row, int column, int length) {
    QByteArray result;
    Operation op(QStringLiteral("readScreen"));
    op.step([&] {
        if (!display) throw AppError(errnum::ObjectNotSet, standardErrorText(errnum::ObjectNotSet));
        if (row > display->Rows()) {
            MsgBox(QStringLiteral("ReadScreen: Invalid Row argument"), vbOKOnly);
            return;
        }
        if (column > display->Columns()) {
            MsgBox(QStringLiteral("ReadScreen: Invalid Column argument"), vbOKOnly);
            return;
        }
        QByteArray text;
        GetTerm(text);
        // 0-based start in the text.
        qsizetype start = column;
        if (row > 0) {
            qsizetype from = 0;
            int pairs = 0;
            // With fewer than row pairs in the text the start stays at the end and the result is
            // empty.
            start = text.size();  // behind the end unless the pair is found
            for (;;) {
                const qsizetype p = text.indexOf("\r\n", from);
                if (p < 0) break;
                if (++pairs == row) {
                    start = p + 2 + column;
                    break;
                }
                from = p + 2;
            }
        }
        if (start < 0) start = 0;
        if (start >= text.size()) return;
        // A length of -1 reads to the end of the text; other negative lengths count as 0 and give
        // an empty result.
        const qsizetype n = length == -1 ? text.size() - start : std::max(0, length);
        result = text.mid(start, n);
    });
    return result;
}

// The third byte of worktext selects both a video mode and a palette style: '8' gives mode 5 with
// style 2. Shorter text or an unknown byte leaves mode and colours as they were.
void SetVideoDisplayStyle() {
    guardedStep(QStringLiteral("SetVideoDisplayStyle"), [&] {
        EMULMAIN& e = emul();
        const QByteArray& w = e.worktext;
        if (w.size() < 3) return;
        const char a = w.at(2);
        int mode = 0, style = 0;
        switch (a) {
        case '0': mode = 1; style = 0; break;
        case '1': mode = 4; style = 1; break;
        case '4': mode = 3; style = 3; break;
        case '8': mode = 5; style = 2; break;
        case 'p': mode = 2; style = 1; break;
        default: return;
        }
        e.videomode = mode;
        terminal_p::setStyleColours(style);
        // Only 'p' can carry text after its selector. The unsigned cast matters where char is
        // signed: bytes from 128 up would be negative there and fail the test for a printable
        // character.
        if (a == 'p' && w.size() > 3 && e.guimode == 1 && static_cast<unsigned char>(w.at(3)) > 31)
            PositionText(w.mid(3));
    });
}

namespace terminal_p {

QWidget* findNamed(const QString& name) { return findNamedWidget(name); }

// style indexes the palette without a check; SetVideoDisplayStyle passes 0 to 3.
void setStyleColours(int style) {
    const auto& pal = emul().attrpalette;
    TermWind* t = termwind();
    t->setBackColor(pal[style][1]);
    t->setForeColor(pal[style][2]);
}

// Reads within a single row, unlike readScreen: mid stops at the end of the row's text, so the
// result can be shorter than count, or empty when column lies beyond it.
QByteArray rowSpan(int row, int column, int count) {
    TermWind* t = termwind();
    if (row < 0 || row >= t->Rows() || count <= 0 || column < 0) return {};
    return t->screen().rowText(row).mid(column, count);
}

}  // namespace terminal_p
