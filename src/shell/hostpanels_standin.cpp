// Stand-in until the drawing builds these panels with the window: each is found on
// Dataform by its name, or made (hidden) on the application window when it is missing.
#include "shell/hostpanels.h"

#include "screen/forms.h"
#include "shell/dataform.h"

#include <QListWidget>
#include <QPushButton>

namespace {
template <typename W>
W* findOrMake(const char* name, QWidget* parent) {
    if (auto* w = qobject_cast<W*>(dataformControl(name))) return w;
    auto* w = new W(parent);
    w->setObjectName(QLatin1String(name));
    w->hide();
    return w;
}
}  // namespace

QWidget* yarContextBox() {
    QWidget* box = findOrMake<QWidget>("YarContext", dataform().AppWind);
    box->setAutoFillBackground(true);
    return box;
}

QListWidget* contextHelpList() {
    QWidget* box = yarContextBox();
    if (auto* l = box->findChild<QListWidget*>(QStringLiteral("HELPBOX"))) return l;
    auto* l = new QListWidget(box);
    l->setObjectName(QStringLiteral("HELPBOX"));
    QFont f(QStringLiteral("Lucida Console"));
    f.setPointSizeF(9);
    f.setBold(true);
    l->setFont(f);
    return l;
}

QPushButton* contextHeadButton() {
    QWidget* box = yarContextBox();
    if (auto* b = box->findChild<QPushButton*>(QStringLiteral("contexthead"))) return b;
    auto* b = new QPushButton(box);
    b->setObjectName(QStringLiteral("contexthead"));
    b->setFocusPolicy(Qt::NoFocus);
    setCellGeometry(b, QRectF(0, 0, 40, 1.2));
    return b;
}

QPushButton* errorPanel() { return findOrMake<QPushButton>("ErrorPANEL", dataform().AppWind); }
QWidget* popupFrame() { return findOrMake<QWidget>("popupframe", dataform().AppWind); }
