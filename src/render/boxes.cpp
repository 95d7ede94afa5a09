// Boxes: the line-drawing characters of a slot's graphics grid form rectangles, which are
// recorded in the screen model and shown (the first 50) as shapes behind the labels.
#include "commandbar/widgetcolors.h"
#include "core/emulmain.h"
#include "core/errors.h"
#include "render/render.h"
#include "render/render_p.h"
#include "screen/forms.h"
#include "screen/screen.h"
#include "shell/dataform.h"

#include <QWidget>

namespace {

// A start character at or beyond this column finds no right end and so gives no box.
constexpr int LastWalkColumn = 80;
constexpr int ShownBoxes = 50;

// Columns count from 1. Anything outside the row reads as a blank, so a row shorter than the walk
// needs no padding.
unsigned char at(const QByteArray& row, int col) {
    return col >= 1 && col <= row.size() ? uchar(row.at(col - 1)) : uchar(' ');
}

// The sets overlap: 194 and 197 can end one box on the right and start the next, and 197 also ends
// one downwards.
bool startsBox(unsigned char c) { return c == 194 || c == 195 || c == 197 || c == 218; }
bool endsRight(unsigned char c) { return c == 180 || c == 191 || c == 194 || c == 197; }
bool endsDown(unsigned char c) { return c == 180 || c == 193 || c == 197 || c == 217; }

}  // namespace

// Takes the start characters row by row, walks right to the first right end, then down that column
// to the first bottom end. With 218 at column 5, 194 at 12 and 191 at 20 a row gives two boxes:
// left 5 with width 7, and left 12 with width 8.
void scanBoxes(int s) {
    EMULMAIN& e = emul();
    if (s < 0 || s >= ScreenSlots) throw AppError(9, QStringLiteral("Subscript out of range"));
    int& count = e.boxcount[size_t(s)];
    int& used = e.boxused[size_t(s)];
    count = 0;
    used = 0;
    const auto& grid = e.graphicsgrid[size_t(s)];
    for (int r = 1; r <= GraphicsRows; ++r) {
        const QByteArray& row = grid[size_t(r)];
        int c = 1;
        while (true) {
            while (c <= row.size() && !startsBox(at(row, c))) ++c;
            if (c > row.size()) break;
            ++count;
            const QByteArray key = numberKey(s, count);
            e.boxtop.insert(key, r);
            e.boxleft.insert(key, c);
            int right = 0;
            // Both walks count in the shared cursor fields, so a scan leaves cursorcol and
            // cursorrow changed.
            for (e.cursorcol = c + 1; e.cursorcol <= LastWalkColumn; ++e.cursorcol) {
                const unsigned char ch = at(row, e.cursorcol);
                // Leaves right at 0, which drops the candidate.
                if (ch == 217) break;
                if (endsRight(ch)) {
                    right = e.cursorcol;
                    break;
                }
            }
            if (right == 0) {
                // The number is given back, and the next candidate overwrites the top and left
                // stored under this key.
                --count;
            } else {
                // With no bottom end below, the box reaches down to the last row.
                int bottom = GraphicsRows;
                for (e.cursorrow = r + 1; e.cursorrow <= GraphicsRows; ++e.cursorrow)
                    if (endsDown(at(grid[size_t(e.cursorrow)], right))) {
                        bottom = e.cursorrow;
                        break;
                    }
                e.boxwidth.insert(key, right - c);
                ++used;
                // used equals count here, so the height gets the same key as the width.
                e.boxheight.insert(numberKey(s, used), bottom - r);
            }
            ++c;
        }
    }
}

void drawtheboxes() {
    if (!dataformLoaded()) return;
    EMULMAIN& e = emul();
    Dataform& f = dataform();
    Operation op(QStringLiteral("drawtheboxes"));
    const int s = e.screennumber;
    if (!op.step([&] { scanBoxes(s); })) return;
    if (!op.step([&] { e.rowheight = 0.9; })) return;
    for (int n = 1; n <= ShownBoxes; ++n) {
        const bool ok = op.step([&] {
            // A spare box not made yet stays so: it would only be hidden.
            QWidget* shape = n <= e.boxused[size_t(s)] ? f.box.load(n) : f.box.made(n);
            if (!shape) return;
            setBackColor(shape, backColor(&f));
            if (n <= e.boxused[size_t(s)]) {
                const QByteArray key = numberKey(s, n);
                render::setCells(shape, e.boxleft.value(key), e.boxtop.value(key) + e.rowoffset, e.boxwidth.value(key),
                                 e.boxheight.value(key));
                if (shape->isHidden()) shape->show();
            } else {
                setCellTop(shape, 0);
                if (!shape->isHidden()) shape->hide();
            }
            // lower() puts a shape beneath its siblings, so a later box ends up under an earlier
            // one.
            if (!shape->isHidden()) shape->lower();
        });
        if (!ok) return;
    }
}
