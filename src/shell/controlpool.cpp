#include "shell/controlpool.h"

#include "core/apperror.h"

#include <QWidget>

ControlPool::ControlPool(QString name, QWidget* parent, Factory make)
    : arrayName(std::move(name)), owner(parent), factory(std::move(make)) {
    QWidget* design = factory(owner);
    design->setObjectName(arrayName + QStringLiteral("_0"));
    design->hide();
    members.insert(0, design);
}

QWidget* ControlPool::load(int i) {
    if (i < 0) throw AppError(5, QStringLiteral("Invalid index %1 of %2").arg(i).arg(arrayName));
    if (QWidget* w = members.value(i, nullptr)) return w;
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
    members.insert(i, w);
    if (created) created(w, i);
    return w;
}

void ControlPool::hideAll() {
    for (auto it = members.begin(); it != members.end(); ++it)
        if (it.key() > 0) it.value()->hide();
}
