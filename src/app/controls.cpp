#include "app/controls.h"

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
