/*
 * Gives radio buttons a group that does not depend on their parent widget, and finds a widget by
 * object name across the windows.
 */
#include "app/controls.h"

#include <QApplication>
#include <QRadioButton>

#include <vector>

void exclusive(std::initializer_list<QRadioButton*> group) {
    std::vector<QRadioButton*> all(group);
    for (QRadioButton* r : all) {
        r->setAutoExclusive(false);
        QObject::connect(r, &QRadioButton::toggled, r, [r, all](bool on) {
            // Unchecking the others fires this slot in them with on false, so it stops here.
            if (!on) return;
            for (QRadioButton* o : all)
                if (o != r) o->setChecked(false);
        });
    }
}

QWidget* findNamedWidget(const QString& name) {
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return nullptr;
    const QWidgetList tops = QApplication::topLevelWidgets();
    for (QWidget* w : tops)
        if (w->objectName() == name) return w;
    // Second pass: a top-level name wins over a nested one.
    for (QWidget* w : tops)
        if (QWidget* c = w->findChild<QWidget*>(name)) return c;
    return nullptr;
}
