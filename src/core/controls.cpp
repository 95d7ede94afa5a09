#include "core/controls.h"

#include <QApplication>
#include <QHash>
#include <QPointer>
#include <QRadioButton>

#include <vector>

void exclusive(std::initializer_list<QRadioButton*> group) {
    std::vector<QRadioButton*> all(group);
    for (QRadioButton* r : all) {
        r->setAutoExclusive(false);
        QObject::connect(r, &QRadioButton::toggled, r, [r, all](bool on) {
            if (!on) return;
            for (QRadioButton* o : all)
                if (o != r) o->setChecked(false);
        });
    }
}

QWidget* findNamedWidget(const QString& name) {
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return nullptr;
    // The windows and controls looked up by name are made once and kept: the one found
    // last for a name is taken again while it lives and still has that name.
    static QHash<QString, QPointer<QWidget>> found;
    if (const auto it = found.constFind(name); it != found.cend() && *it && (*it)->objectName() == name) return *it;
    QWidget* hit = nullptr;
    const QWidgetList tops = QApplication::topLevelWidgets();
    for (QWidget* w : tops)
        if (w->objectName() == name) {
            hit = w;
            break;
        }
    for (QWidget* w : tops) {
        if (hit) break;
        hit = w->findChild<QWidget*>(name);
    }
    if (hit) found.insert(name, hit);
    return hit;
}
