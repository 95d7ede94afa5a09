/*
 * Works out widget geometry and visible text in screen terms, and sends synthetic keys and clicks
 * to whatever has the focus or lies under a point. The geometry checks build on screenRect(), so
 * widgets with different parents can be compared directly. Positions are only meaningful once
 * layout has come to rest, which layoutSettled() waits for.
 */
#include "support/onscreen.h"

#include "support/fixtures.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

namespace {

QString describe(const QWidget* w) {
    const QString name = w->objectName().isEmpty() ? QStringLiteral("(unnamed)") : w->objectName();
    return name + QStringLiteral(" (") + QLatin1String(w->metaObject()->className()) + u')';
}

QString rectText(const QRect& r) {
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

}  // namespace

QRect screenRect(const QWidget* w) { return QRect(w->mapToGlobal(QPoint(0, 0)), w->size()); }

// Intersects the rectangle with each ancestor up to and including the first window. For an 80x20
// widget at 100,50 in a parent whose area ends after x=149, the screen part is 100,50 50x20,
// returned as 0,0 50x20.
QRect shownPart(const QWidget* w) {
    QRect shown = screenRect(w);
    for (const QWidget* p = w->parentWidget(); p; p = p->parentWidget()) {
        shown &= screenRect(p);
        if (p->isWindow()) break;
    }
    return shown.translated(-w->mapToGlobal(QPoint(0, 0)));
}

bool onScreen(const QWidget* w) { return w && w->isVisible() && !shownPart(w).isEmpty(); }

QString shownText(const QWidget* w) {
    if (auto* l = qobject_cast<const QLabel*>(w)) return l->text();
    if (auto* e = qobject_cast<const QLineEdit*>(w)) return e->displayText();
    if (auto* b = qobject_cast<const QAbstractButton*>(w)) return b->text();
    return {};
}

QString outsideOf(const QWidget* w, const QWidget* outer) {
    const QRect inner = screenRect(w), area = screenRect(outer);
    if (area.contains(inner)) return {};
    return QStringLiteral("%1 at %2 is not inside %3 at %4").arg(describe(w), rectText(inner), describe(outer), rectText(area));
}

bool layoutSettled(const QWidget* window, int timeoutMs) {
    auto shape = [window] {
        QList<QRect> places{window->geometry()};
        for (const QWidget* w : window->findChildren<const QWidget*>())
            if (w->isVisible()) places << QRect(w->mapTo(window, QPoint(0, 0)), w->size());
        return places;
    };
    QList<QRect> before = shape();
    int quiet = 0;
    return waitUntil(
        [&] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            QCoreApplication::processEvents();
            const QList<QRect> now = shape();
            // One still pass is not enough, as a queued pass may yet move something. Any change
            // restarts the count: still, moved, still, still, still gives 1, 0, 1, 2, 3 and only
            // then ends the wait.
            quiet = now == before ? quiet + 1 : 0;
            before = now;
            return quiet >= 3;
        },
        timeoutMs);
}

bool typeKeys(const QString& text) {
    for (const QChar c : text) {
        // The focus is looked up again for every character, so a key that moves it sends the rest
        // to the new widget. On false, the earlier characters have already been delivered.
        QWidget* f = QApplication::focusWidget();
        if (!f) return false;
        QTest::keyClick(f, c.toLatin1());
    }
    return true;
}

bool pressKey(Qt::Key key, Qt::KeyboardModifiers modifiers) {
    QWidget* f = QApplication::focusWidget();
    if (!f) return false;
    QTest::keyClick(f, key, modifiers);
    return true;
}

bool clickAt(QPoint global) {
    QWidget* w = QApplication::widgetAt(global);
    if (!w) return false;
    const QPoint local = w->mapFromGlobal(global);
    QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, local);
    return true;
}

QString focusName() {
    QWidget* f = QApplication::focusWidget();
    return f ? describe(f) : QStringLiteral("none");
}
