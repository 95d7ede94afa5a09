// Input-field prompts: the dim items of a slot become labels of the dimdisplay pool
// (or show the host grid they name).
#include "commandbar/widgetcolors.h"
#include "commandbar/yarsettings.h"
#include "core/emulmain.h"
#include "core/errors.h"
#include "core/text8bit.h"
#include "core/vb.h"
#include "render/indexbook.h"
#include "render/render_p.h"
#include "screen/forms.h"
#include "screen/screen.h"
#include "shell/dataform.h"

#include <QLabel>
#include <QPushButton>

namespace render {

namespace {

// A number as the dim label's tag writes it: a blank before a value of 0 or more.
QString tagNumber(int n) { return n >= 0 ? QString(QLatin1Char(' ') + QString::number(n)) : QString::number(n); }

// The names of a "name|name|" list; the piece after the last "|" is not a name.
QList<QByteArray> listedNames(const QByteArray& list) {
    // An empty list splits into one empty piece, which is dropped, so it gives no names. "A|B|"
    // gives A and B, while "A|B" would give only A.
    QList<QByteArray> names = list.split('|');
    names.removeLast();
    return names;
}

// Empty text counts as blank too.
bool blankOnly(const QByteArray& text) {
    for (char c : text)
        if (c != ' ') return false;
    return true;
}

// Draws one prompt in steps that depend on each other: the record is cut, an index is taken for
// its key, the label is fetched or created, and only then is it filled and placed.
void drawPrompt(Drawing& d, const QByteArray& name) {
    EMULMAIN& e = emul();
    Dataform& f = d.form;
    IndexBook book(e);
    const QByteArray key = nameKey(d.slot, name);
    ItemRecord item;
    int col = 0, row = 0, grid = 0;
    double code = 0;
    if (!d.op.step([&] {
            item = cutRecord(e.dimitems.value(key), 8);
            col = item.number(1);
            row = item.number(3);
            code = Val(item.field(7));
            grid = item.number(8);
        }))
        return;
    // Only a full drawing skips blank prompts. An update draws them, so that blanks can replace
    // text already on a label.
    if (d.full() && blankOnly(item.text)) return;
    QByteArray text = item.text;
    text.replace('~', ' ');
    // A prompt that names a grid takes no label index, so the dim count does not grow.
    if (grid != 0) {
        d.op.step([&] {
            QWidget* g = showGrid(d, grid);
            g->show();
            g->raise();
        });
        return;
    }
    int index = 0;
    QLabel* label = nullptr;
    if (!d.op.step([&] { index = book.take(Pool::Dim, d.slot, key, d.full()); })) return;
    // "Name:" becomes "Name", but a lone ":" stays. "X:" becomes a single character and is
    // therefore right-aligned below.
    if (text.size() > 1 && text.endsWith(':')) text.chop(1);
    if (!d.op.step([&] {
            // markLoaded comes first so that the index is entered in the loaded set in either
            // case. The exists test covers an index marked earlier whose member is no longer in
            // the pool.
            const bool created = book.markLoaded(Pool::Dim, index) || !f.dimdisplay.exists(index);
            label = f.dimdisplay.load<QLabel>(index);
            if (created) label->raise();
        }))
        return;
    d.op.steps({
        [&] {
            // Column 4 and row 10 give the tag " 4, 10", while the label itself is placed one cell
            // further on, at column 5 and row 11 plus rowoffset.
            label->setText(win1252ToString(text));
            label->setProperty("Tag", QString(tagNumber(col) + QLatin1Char(',') + tagNumber(row)));
            label->setAlignment((text.size() == 1 ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
        },
        [&] { placeOnHostScreen(f, label, d.popupSlot(), {col + 1.0, row + 1.0 + e.rowoffset}, QSizeF(text.size(), 0.9)); },
        [&] {
            yarsettings& ys = yarSettings();
            const QWidget* sample = code != 0 ? static_cast<QWidget*>(ys.highlite[11]) : ys.ActiveAppcolor;
            setLabelColours(label, backColor(sample), foreColor(sample));
        },
        [&] {
            // A full drawing leaves a hidden label for spareControls to show. An update has no
            // such pass, so the label must be shown here.
            if (!d.full() && label->isHidden()) label->show();
            label->raise();
        },
    });
}

}  // namespace

void drawPrompts(Drawing& d) {
    EMULMAIN& e = emul();
    d.setStep(3);
    QByteArray& fresh = e.newdimnames[size_t(d.slot)];
    QList<QByteArray> names;
    if (d.full()) {
        names = listedNames(e.dimnames[size_t(d.slot)]);
        fresh.clear();
        // Emptied so that keys take new indexes from the slot's current count. An update keeps the
        // dictionary, and a known prompt therefore returns to its own label.
        IndexBook(e).beginPass(Pool::Dim);
    } else {
        if (fresh.isEmpty()) return;
        // The names are copied out before the list is cleared, so the next update finds only names
        // added after this point.
        names = listedNames(fresh);
        fresh.clear();
    }
    for (const QByteArray& name : names) {
        drawPrompt(d, name);
        if (d.op.ended()) return;
    }
}

}  // namespace render
