// The terminal's mouse: the right-button selection and the click reports.
#include "core/emulmain.h"
#include "core/errors.h"
#include "link/senddata.h"
#include "platform/termctl/termwind.h"
#include "terminal/terminal.h"
#include "terminal/terminal_p.h"

#include <QPointer>

#include <algorithm>

namespace {

// The cell under a pointer position (pixels), cut toward zero.
QPoint cellAt(int x, int y) {
    // Integer division cuts toward zero: with cells 8 pixels wide, x = 17 is column 2, x = -5 is
    // still column 0 and x = -8 is column -1.
    const QSize cell = termwind()->cellSize();
    return QPoint(x / cell.width(), y / cell.height());
}

// Writes the selected spans back at their places in the terminal's current colours.
void restoreSpans() {
    EMULMAIN& e = emul();
    // selendcol lies one past the last selected column, so 3 to 7 means four characters. An empty,
    // leftward or cleared (-1) selection has nothing to repaint. Writing the spans moves the
    // cursor, so the caller must put it back.
    if (e.selendcol <= e.selstartcol) return;
    TermWind* t = termwind();
    for (int r = e.selstartrow; r <= e.selendrow; ++r) {
        const QByteArray span = terminal_p::rowSpan(r, e.selstartcol, e.selendcol - e.selstartcol);
        if (span.isEmpty()) continue;
        t->screen().setCursor(r, e.selstartcol);
        DisplayTerm(span);
    }
}

QWidget* dataformWindow() {
    static QPointer<QWidget> df;
    if (!df) df = terminal_p::findNamed(QStringLiteral("Dataform"));
    return df;
}

}  // namespace

void drawselect(const QByteArray& mode, int x, int y) {
    Operation op(QStringLiteral("drawselect"));
    op.step([&] {
        EMULMAIN& e = emul();
        TermWind* t = termwind();
        QPoint c = cellAt(x, y);
        if (c.x() < 0) c.setX(1);
        if (c.y() < 0) c.setY(1);
        if (mode == "Down") {
            // The old highlight goes first, and the cursor returns to its saved place before that
            // place is saved anew; otherwise the position left by restoreSpans would be saved.
            if (e.selstartcol != e.selendcol) {
                restoreSpans();
                e.selstartcol = e.selstartrow = e.selendcol = e.selendrow = -1;
                t->screen().setCursor(e.savedrow, e.savedcol);
            }
            e.savedcol = t->cursorColumn();
            e.savedrow = t->cursorRow();
            e.selstartcol = e.selendcol = c.x();
            e.selstartrow = e.selendrow = c.y();
            return;
        }
        if (mode != "Move") return;
        if (e.selstartcol < 0 || e.selstartrow < 0) return;  // no press on the terminal began a selection
        // This uses the old end, which must not be overwritten before this call, or a shrinking
        // selection would leave reversed cells behind.
        restoreSpans();
        for (int r = e.selstartrow; r <= c.y(); ++r) {
            terminal_p::setStyleColours(3);
            t->screen().setCursor(r, e.selstartcol);
            // A press at column 5, row 2 and a move to column 9, row 3 reverse columns 5 to 8 on
            // rows 2 and 3. Moving left of the start draws nothing, and moving above it skips the
            // loop.
            if (c.x() > e.selstartcol) {
                const QByteArray span = terminal_p::rowSpan(r, e.selstartcol, c.x() - e.selstartcol);
                DisplayTerm(span);
            }
            terminal_p::setStyleColours(0);
        }
        e.selendcol = c.x();
        e.selendrow = c.y();
        t->screen().setCursor(e.savedrow, e.savedcol);
    });
}

void termwind_mousedown(int button, int, int x, int y) {
    Operation op(QStringLiteral("termwind_mousedown"));
    op.step([&] {
        if (button == 2) drawselect("Down", x, y);
    });
}

void termwind_mousemove(int button, int, int x, int y) {
    Operation op(QStringLiteral("termwind_mousemove"));
    op.step([&] {
        if (QWidget* df = dataformWindow()) df->setCursor(Qt::ArrowCursor);
        if (button & 2) drawselect("Move", x, y);
    });
}

void termwind_mouseup(int button, int, int x, int y) {
    Operation op(QStringLiteral("termwind_mouseup"));
    op.step([&] {
        TermWind* t = termwind();
        if (!t->isVisible()) return;
        const EMULMAIN& e = emul();
        // A right release after the pointer was dragged to another cell ends a selection and is
        // not reported; a right click that stayed in its cell still is.
        const bool shown = e.selstartcol != e.selendcol || e.selstartrow != e.selendrow;
        if (button == 2 && shown) return;
        if (e.mousereport != 1) return;
        // A release outside the display reports the nearest cell, so the fields keep
        // their widths.
        const QPoint c = cellAt(x, y);
        const int col = std::clamp(c.x(), 0, std::min(999, t->Columns() - 1));
        const int row = std::clamp(c.y(), 0, std::min(99, t->Rows() - 1));
        QByteArray report;
        // A left release at column 7, row 4 sends STX, p, CR, 007.04 and CR; both numbers count
        // from 0.
        report += char(2);
        report += button == 1 ? 'p' : 'q';
        report += '\r';
        report += QByteArray::number(col).rightJustified(3, '0');
        report += '.';
        report += QByteArray::number(row).rightJustified(2, '0');
        report += '\r';
        senddata(report);
    });
}
