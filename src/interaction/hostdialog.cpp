#include "interaction/hostdialog.h"

#include "app/ui.h"
#include "platform/termctl/keymap.h"

#include <QKeyEvent>
#include <QVariant>
#include <QWidget>

namespace {

class KeyHook : public QObject {
public:
    KeyHook(QObject* parent, std::function<bool(int, int)> fn) : QObject(parent), keyDown(std::move(fn)) {}
    bool eventFilter(QObject* o, QEvent* ev) override {
        if (ev->type() == QEvent::KeyPress) {
            const auto* k = static_cast<QKeyEvent*>(ev);
            const int code = keymap::virtualKey(k->key());
            if (code != 0 && keyDown(code, keymap::shiftState(k->modifiers()))) return true;
        }
        return QObject::eventFilter(o, ev);
    }

private:
    std::function<bool(int, int)> keyDown;
};

}  // namespace

QRectF twipsGeometry(const QWidget* w) { return w->property("twips").toRectF(); }

void setTwipsGeometry(QWidget* w, const QRectF& r) {
    w->setProperty("twips", r);
    w->setGeometry(twipsToPixels(r.left()), twipsToPixels(r.top()), twipsToPixels(r.width()),
                   twipsToPixels(r.height()));
}

void hookKeys(QWidget* w, std::function<bool(int, int)> keyDown) { w->installEventFilter(new KeyHook(w, std::move(keyDown))); }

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
