/*
 * Creates and hands out the indexed widgets of a control array, making reserved ones as late as
 * possible. The members map drives it: a missing key means no member, a null value a reserved one,
 * anything else a finished widget. load and get both end in make, which copies the look of member
 * 0; get then restores the stacking place and applies the reservation's preparation.
 */
#include "shell/controlpool.h"

#include "core/apperror.h"

#include <QWidget>

#include <algorithm>

ControlPool::ControlPool(QString name, QWidget* parent, Factory make)
    : arrayName(std::move(name)), owner(parent), factory(std::move(make)) {
    QWidget* design = factory(owner);
    design->setObjectName(arrayName + QStringLiteral("_0"));
    design->hide();
    members.insert(0, design);
}

QWidget* ControlPool::make(int i) {
    QWidget* design = members.value(0, nullptr);
    QWidget* w = factory(owner);
    w->setObjectName(arrayName + u'_' + QString::number(i));
    if (design) {
        w->setGeometry(design->geometry());
        w->setFont(design->font());
        w->setPalette(design->palette());
        w->setAutoFillBackground(design->autoFillBackground());
        if (!design->styleSheet().isEmpty()) w->setStyleSheet(design->styleSheet());
    }
    w->hide();
    // Entered before the hook runs, so a hook that asks the pool for this index finds the widget
    // instead of making a second one.
    members.insert(i, w);
    if (created) created(w, i);
    return w;
}

QWidget* ControlPool::load(int i) {
    if (i < 0) throw AppError(5, QStringLiteral("Invalid index %1 of %2").arg(i).arg(arrayName));
    if (QWidget* w = get(i)) return w;
    return make(i);
}

QWidget* ControlPool::get(int i) {
    const auto it = members.constFind(i);
    if (it == members.constEnd()) return nullptr;
    if (it.value()) return it.value();
    QWidget* w = make(i);
    if (QObject* standIn = standIns.take(i)) {
        // The stand-in holds the member's place among its parent's children: the member
        // goes under the first widget after it (painting follows the children's order).
        if (standIn->parent() == w->parentWidget()) {
            const QObjectList& siblings = w->parentWidget()->children();
            QWidget* above = nullptr;
            for (qsizetype k = siblings.indexOf(standIn) + 1; k < siblings.size() && !above; ++k)
                if (siblings.at(k) != w && siblings.at(k)->isWidgetType()) above = static_cast<QWidget*>(siblings.at(k));
            if (above) w->stackUnder(above);
        }
        delete standIn;
    }
    if (prepareReserved) prepareReserved(w);
    // Comes after the preparation because that may show the widget; a hideAll made while the
    // member was still reserved wins.
    if (hiddenWhenMade.remove(i)) w->hide();
    return w;
}

void ControlPool::reserve(int first, int last, Prepare prepare) {
    // The pool keeps one preparation: a later reserve replaces it for members reserved earlier and
    // still unmade.
    prepareReserved = std::move(prepare);
    for (int i = std::max(first, 1); i <= last; ++i) {
        if (members.contains(i)) continue;
        members.insert(i, nullptr);
        standIns.insert(i, new QObject(owner));
    }
}

void ControlPool::hideAll() {
    for (auto it = members.begin(); it != members.end(); ++it) {
        if (it.key() == 0) continue;
        if (it.value())
            it.value()->hide();
        else
            hiddenWhenMade.insert(it.key());
    }
}
