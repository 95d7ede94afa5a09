/*
 * Places widgets from rectangles in twips and passes their key presses to callbacks. routeKeys and
 * hookKeys both end in a KeyRouter event filter, which turns the Qt event into a HostKey and lets
 * the callback decide whether the widget still gets it.
 */
#include "interaction/hostdialog.h"

#include "core/ui.h"
#include "platform/termctl/keymap.h"

#include <QKeyEvent>
#include <QVariant>
#include <QWidget>

namespace {

class KeyRouter : public QObject {
public:
    KeyRouter(QObject* parent, std::function<bool(const HostKey&)> fn) : QObject(parent), keyDown(std::move(fn)) {}
    bool eventFilter(QObject* o, QEvent* ev) override {
        if (ev->type() == QEvent::KeyPress) {
            const auto* k = static_cast<QKeyEvent*>(ev);
            HostKey key;
            key.code = keymap::virtualKey(k->key());
            key.shift = keymap::shiftState(k->modifiers());
            key.typed = !k->text().isEmpty() && k->text().at(0).isPrint() && key.code != 13 && key.code != 9;
            if (keyDown(key)) return true;
        }
        return QObject::eventFilter(o, ev);
    }

private:
    std::function<bool(const HostKey&)> keyDown;
};

}  // namespace

QRectF twipsGeometry(const QWidget* w) { return w->property("twips").toRectF(); }

void setTwipsGeometry(QWidget* w, const QRectF& r) {
    // The twips are kept beside the pixel geometry, so reading the place back carries no pixel
    // rounding.
    w->setProperty("twips", r);
    w->setGeometry(twipsToPixels(r.left()), twipsToPixels(r.top()), twipsToPixels(r.width()),
                   twipsToPixels(r.height()));
}

void routeKeys(QWidget* w, std::function<bool(const HostKey&)> keyDown) {
    // The widget is the filter's parent, so the two are deleted together.
    w->installEventFilter(new KeyRouter(w, std::move(keyDown)));
}

void hookKeys(QWidget* w, std::function<bool(int, int)> keyDown) {
    // A key without a code skips keyDown and goes on to the widget.
    routeKeys(w, [keyDown = std::move(keyDown)](const HostKey& k) { return k.code != 0 && keyDown(k.code, k.shift); });
}

bool takeDialogKey(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        event->accept();
        return true;
    default:
        return false;
    }
}
