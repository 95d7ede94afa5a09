// Reverse items: reverse-video text runs of a slot become read-only flat edit boxes of
// the reversedisplay pool, one row high, at the item's own column and row.
#include "core/emulmain.h"
#include "core/errors.h"
#include "core/text8bit.h"
#include "core/vb.h"
#include "render/indexbook.h"
#include "render/render_p.h"
#include "screen/forms.h"
#include "screen/screen.h"
#include "shell/dataform.h"

#include <QLineEdit>

namespace render {

namespace {

// Draws reverse item n of the slot on a member; false when the drawing ended.
// entry: the update's entry number (0 in a full drawing). stop is set when the
// update must end at this entry.
bool drawReverse(Drawing& d, int n, int entry, bool& stop) {
    EMULMAIN& e = emul();
    Dataform& f = d.form;
    IndexBook book(e);
    const QByteArray key = numberKey(d.slot, n);
    ItemRecord item;
    int c = 0, r = 0;
    if (!d.op.step([&] {
            item = cutRecord(e.reverseitems.value(key), 8);
            c = item.number(1);
            r = item.number(3);
        }))
        return false;
    QByteArray text = item.text;
    if (d.full()) {
        e.reverselist[size_t(d.slot)] = "0";
    } else {
        // The update keeps what stands before the first "}"; without one the last
        // character goes.
        const qsizetype brace = text.indexOf('}');
        text = brace >= 0 ? text.left(brace) : text.left(std::max<qsizetype>(0, text.size() - 1));
    }
    if (TrimBlanks(text).isEmpty()) return true;
    int width = -1;  // a "~" field is as wide as its text
    if (text.startsWith('~')) {
        if (!d.full() && entry == 23) {
            stop = true;
            return true;
        }
        width = int(text.size());
        text = QByteArray(text.size(), ' ');
    }
    int k = 0;
    if (!d.op.step([&] { k = book.takeReverse(d.slot, key, d.full()); })) return false;
    if (d.full() && c < 2) c += 1;
    QLineEdit* box = nullptr;
    return d.op.steps({
        [&] {
            const bool created = book.markLoaded(Pool::Reverse, k) || !f.reversedisplay.exists(k);
            box = f.reversedisplay.load<QLineEdit>(k);
            if (created) box->raise();
        },
        [&] { box->setText(win1252ToString(TrimBlanks(text))); },
        [&] {
            const double cells = width >= 0 ? width : box->text().size();
            placeOnHostScreen(f, box, d.popupSlot(), {double(c), double(r + e.rowoffset)}, QSizeF(cells, e.rowheight));
        },
        [&] {
            if (d.full()) return;
            if (box->isHidden()) box->show();
            box->lower();
        },
    });
}

}  // namespace

void drawReverseItems(Drawing& d) {
    EMULMAIN& e = emul();
    d.setStep(4);
    bool stop = false;
    if (d.full()) {
        IndexBook(e).beginPass(Pool::Reverse);
        for (int n = 1; n <= e.reversecount[size_t(d.slot)]; ++n)
            if (!drawReverse(d, n, 0, stop)) return;
        return;
    }
    QByteArray& list = e.reverselist[size_t(d.slot)];
    if (list.isEmpty()) return;
    // Each entry of the list names the number of an item stored since the last drawing
    // (a blank before it); the update draws those items.
    QList<int> numbers;
    const QList<QByteArray> entries = list.split('|');
    for (qsizetype i = 0; i + 1 < entries.size(); ++i) {
        const QByteArray& entry = entries.at(i);
        numbers.append(entry.mid(entry.lastIndexOf(' ') + 1).toInt());
    }
    list = "1";
    for (int entry = 1; entry <= numbers.size() && !stop; ++entry) {
        list = "0";
        if (!drawReverse(d, numbers.at(entry - 1), entry, stop)) return;
    }
}

}  // namespace render
