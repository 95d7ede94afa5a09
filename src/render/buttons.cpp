// The link and image buttons of a display item: member i of LINKBUTTON and IMAGEBUTTON
// belongs to the item whose label has index i.
#include "app/emulmain.h"
#include "app/errors.h"
#include "render/indexbook.h"
#include "render/render_p.h"
#include "screen/forms.h"
#include "shell/dataform.h"

#include <QToolButton>

namespace render {

void drawButtons(Drawing& d, int i, const ItemRecord& item) {
    EMULMAIN& e = emul();
    Dataform& f = d.form;
    IndexBook book(e);
    int c = 0, l = 0, r = 0, link = 0, image = 0;
    if (!d.op.step([&] {
            c = item.number(1);
            l = item.number(2);
            r = item.number(3);
            image = item.number(4);
            link = item.number(5);
        }))
        return;

    QToolButton* button = nullptr;
    if (link != 0) {
        if (!d.op.steps({
                [&] {
                    book.markLoaded(Pool::Link, i);
                    button = f.LINKBUTTON.load<QToolButton>(i);
                },
                [&] { moveInto(button, f.AppWind); },
                [&] { moveToCells(button, c + 1 + l, r + 1 + e.rowoffset); },
                [&] {
                    if (!d.popupSlot()) return;
                    moveInto(button, f.popupframe);
                    moveToCells(button, c + 1 - frameLeft(f) + l, r + 1 - frameTop(f) + e.rowoffset);
                },
                [&] {
                    button->show();
                    button->raise();
                },
            }))
            return;
    } else if (book.isLoaded(Pool::Link, i)) {
        if (!d.op.step([&] {
                if (QWidget* b = f.LINKBUTTON.get(i)) b->hide();
            }))
            return;
    }

    if (image == 1 || image == 2) {
        d.op.steps({
            [&] {
                book.markLoaded(Pool::Image, i);
                button = f.IMAGEBUTTON.load<QToolButton>(i);
            },
            [&] { moveInto(button, f.AppWind); },
            [&] {
                QRectF cells = cellGeometry(button);
                cells.moveTo(c + l, r + 1 + e.rowoffset);
                if (d.full()) cells.setSize({1.5, 0.9});
                setCellGeometry(button, cells);
            },
            [&] {
                if (!d.popupSlot()) return;
                moveInto(button, f.popupframe);
                moveToCells(button, c + l - frameLeft(f), r + 1 - frameTop(f) + e.rowoffset);
            },
            [&] { button->show(); },
            [&] {
                if (f.cameraimagelist.size() <= image) throw AppError(35600, QStringLiteral("Index out of bounds"));
                button->setIcon(f.cameraimagelist.at(image));
                button->setProperty("Picture", image);
            },
            [&] { button->raise(); },
        });
    } else if (book.isLoaded(Pool::Image, i)) {
        d.op.step([&] {
            if (QWidget* b = f.IMAGEBUTTON.get(i)) b->hide();
        });
    }
}

}  // namespace render
