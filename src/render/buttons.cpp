// The link and image buttons of a display item: member i of LINKBUTTON and IMAGEBUTTON
// belongs to the item whose label has index i.
#include "core/emulmain.h"
#include "core/errors.h"
#include "render/indexbook.h"
#include "render/render_p.h"
#include "screen/forms.h"
#include "shell/dataform.h"

#include <QToolButton>

namespace render {

// Handles the link first, then the image; each button is either shown at the end of the label or
// hidden. With column 10, length 5 and row 3 the link button stands at column 16, where the label
// ends, and the image button at 15, over the label's last cell, both in row 4 plus rowoffset. A
// failed link step returns before the image is handled.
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

    // Both step lists fill this in their first step and read it through the reference capture in
    // the later ones, so the load has to stay first.
    QToolButton* button = nullptr;
    if (link != 0) {
        if (!d.op.steps({
                [&] {
                    book.markLoaded(Pool::Link, i);
                    button = f.LINKBUTTON.load<QToolButton>(i);
                },
                [&] { placeOnHostScreen(f, button, d.popupSlot(), {c + 1.0 + l, r + 1.0 + e.rowoffset}); },
                [&] {
                    button->show();
                    button->raise();
                },
            }))
            return;
    } else if (book.isLoaded(Pool::Link, i)) {
        // made() gives only a button that exists already, so hiding does not create one.
        if (!d.op.step([&] {
                if (QWidget* b = f.LINKBUTTON.made(i)) b->hide();
            }))
            return;
    }

    if (image == 1 || image == 2) {
        d.op.steps({
            [&] {
                book.markLoaded(Pool::Image, i);
                button = f.IMAGEBUTTON.load<QToolButton>(i);
            },
            [&] {
                // A full drawing sizes the button; an update keeps the size it has.
                const std::optional<QSizeF> size = d.full() ? std::optional<QSizeF>(QSizeF(1.5, 0.9)) : std::nullopt;
                placeOnHostScreen(f, button, d.popupSlot(), {double(c + l), r + 1.0 + e.rowoffset}, size);
            },
            [&] { button->show(); },
            [&] {
                // The image number is itself the list index, so image 2 needs a list of at least
                // three pictures.
                if (f.cameraimagelist.size() <= image) throw AppError(35600, QStringLiteral("Index out of bounds"));
                button->setIcon(f.cameraimagelist.at(image));
                button->setProperty("Picture", image);
            },
            [&] { button->raise(); },
        });
    } else if (book.isLoaded(Pool::Image, i)) {
        d.op.step([&] {
            if (QWidget* b = f.IMAGEBUTTON.made(i)) b->hide();
        });
    }
}

}  // namespace render
