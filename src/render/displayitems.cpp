// Display items: each normal-video text run of a slot becomes a label of the
// normaldisplay pool, or a shown grid of the igrid pool, with its link and image buttons.
#include "commandbar/widgetcolors.h"
#include "commandbar/yarsettings.h"
#include "core/apperror.h"
#include "core/emulmain.h"
#include "core/errors.h"
#include "core/text8bit.h"
#include "core/ui.h"
#include "core/vb.h"
#include "render/indexbook.h"
#include "render/render_p.h"
#include "screen/forms.h"
#include "screen/screen.h"
#include "shell/dataform.h"

#include <QAbstractItemView>
#include <QLabel>
#include <QPushButton>

namespace render {

namespace {

// The back and fore colours of a colour code, read from the settings form's samples.
std::pair<QColor, QColor> codeColours(const QByteArray& code) {
    yarsettings& ys = yarSettings();
    auto both = [](const QWidget* w) { return std::pair{backColor(w), foreColor(w)}; };
    if (code == "1") return both(ys.highlite[11]);
    if (code == "0") return both(ys.activeappcoloralt);
    if (code.startsWith('H')) {
        const int n = numberOf(code.mid(1));
        if (n == 99) return {backColor(ys.disabledappcolor), foreColor(ys.ActiveAppcolor)};
        const int member = CIntChecked(double(n) - 1);
        if (member < 0 || member >= int(ys.highlite.size()))
            throw AppError(340, QStringLiteral("Control array element '%1' doesn't exist").arg(member));
        return both(ys.highlite[size_t(member)]);
    }
    return both(ys.ActiveAppcolor);
}

// The host places a grid in twips, laid out against the application window at its
// designed size: 12135 twips across (the child window's 11880 and the 255 the window is
// wider) and 6240 down (the height at which the labels take their full font). Read
// against that size, the twips become the window's cells: the grid then stands over the
// same rows and columns as the labels round it at any window size, and follows a resize
// with them. At the designed size they are the very pixels the twips give.
QRectF gridCells(const Dataform& f, double left, double top, double width, double height) {
    constexpr double DesignedWidth = 12135, DesignedHeight = 6240;
    const double across = f.AppWind->scaleWidth() / DesignedWidth, down = f.AppWind->scaleHeight() / DesignedHeight;
    return {left * across, top * down, width * across, height * down};
}

// "~" and Chr(178) show as blanks.
QByteArray blanked(QByteArray text) {
    for (char& c : text)
        if (c == '~' || uchar(c) == 178) c = ' ';
    return text;
}

void drawItem(Drawing& d, const QByteArray& name, bool& endWalk) {
    EMULMAIN& e = emul();
    Dataform& f = d.form;
    IndexBook book(e);
    const QByteArray key = nameKey(d.slot, name);
    ItemRecord item;
    d.setStep(21);
    if (!d.op.step([&] { item = cutRecord(e.displayitems.value(key), d.full() ? 7 : 8); })) return;
    d.setStep(22);
    int col = 0, length = 0, row = 0, grid = 0;
    QByteArray align, code;
    if (!d.op.step([&] {
            col = item.number(1);
            length = item.number(2);
            row = item.number(3);
            align = item.field(6);
            code = item.field(7);
            grid = item.number(8);
        }))
        return;
    d.setStep(23);
    if (grid != 0) {
        d.op.step([&] {
            QWidget* g = showGrid(d, grid);
            if (!d.full() && item.number(13) == 1)
                setCellGeometry(g, gridCells(f, item.number(11), item.number(12), item.number(9), item.number(10)));
            g->show();
            g->raise();
        });
        return;
    }
    // The update's rule for a text that begins with "~", on the item's row: the last
    // host row ends the walk; the popup frame's last row empties the item.
    if (!d.full() && item.text.startsWith('~')) {
        if (row == 24) {
            endWalk = true;
            return;
        }
        if (d.popupSlot()) {
            const QRectF frame = cellGeometry(f.popupframe);
            if (row == CIntChecked(frame.top() + frame.height() - 3)) item.text.clear();
        }
    }
    int index = 0;
    QLabel* label = nullptr;
    if (!d.op.step([&] {
            index = book.take(Pool::Normal, d.slot, key, d.full());
            const bool created = book.markLoaded(Pool::Normal, index) || !f.normaldisplay.exists(index);
            label = f.normaldisplay.load<QLabel>(index);
            if (created) {
                label->show();
                label->raise();
            }
        }))
        return;
    const QByteArray text = blanked(item.text);
    d.op.steps({
        [&] {
            const bool right = (text.startsWith(' ') && e.hostversion <= 2) || align.startsWith('R');
            label->setAlignment((right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
        },
        [&] {
            label->setText(win1252ToString(text));
            label->setProperty("Tag", QString::fromLatin1(key));
        },
        [&] { placeOnHostScreen(f, label, d.popupSlot(), {col + 1.0, row + 1.0 + e.rowoffset}, QSizeF(length, e.rowheight)); },
        [&] {
            const auto [back, fore] = codeColours(code);
            setLabelColours(label, back, fore);
        },
        [&] {
            if (text.isEmpty())
                setCellTop(label, 999);
            else
                label->raise();
        },
    });
    if (d.op.ended()) return;
    drawButtons(d, index, item);
}

}  // namespace

QWidget* showGrid(Drawing& d, int grid) {
    IndexBook book(emul());
    const bool created = book.markGridLoaded(grid);
    QWidget* g = d.form.igrid.load(grid);
    if (created) g->raise();
    d.grids.insert(grid);
    return g;
}

void drawDisplayItems(Drawing& d) {
    EMULMAIN& e = emul();
    IndexBook book(e);
    const bool full = d.full();
    if (full) book.beginPass(Pool::Normal);
    const int count = full ? e.displaycount[size_t(d.slot)] : e.itemcount[size_t(d.slot)];
    const QHash<QByteArray, QByteArray>& list = full ? e.displaylist : e.itemlist;
    bool endWalk = false;
    for (int n = 1; n <= count && !endWalk; ++n) {
        drawItem(d, list.value(numberKey(d.slot, n)), endWalk);
        if (d.op.ended()) return;
    }
}

}  // namespace render
