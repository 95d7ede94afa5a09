#include "shell/yarabout.h"

#include "app/ui.h"
#include "shell/dataform.h"
#include "shell/kez.h"

#include <QCloseEvent>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>

namespace {
QPointer<YARAbout>& instance() {
    static QPointer<YARAbout> p;
    return p;
}

QLabel* label(QWidget* parent, const char* name, const QString& text, int left, int top, int width, bool bold) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    l->setGeometry(twipsToPixels(left), twipsToPixels(top), twipsToPixels(width), twipsToPixels(255));
    if (bold) {
        QFont f(QStringLiteral("Arial"));
        f.setPointSizeF(8.25);
        f.setBold(true);
        l->setFont(f);
    }
    return l;
}
}  // namespace

YARAbout::YARAbout(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("YARAbout"));
    setWindowTitle(QStringLiteral("Kez-Vo"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(false);
    setFixedSize(twipsToPixels(9090), twipsToPixels(2940));
    setStyleSheet(QStringLiteral("QDialog#YARAbout { background: #808080; }"));
    Picture1 = new QWidget(this);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->setGeometry(twipsToPixels(125), twipsToPixels(120), twipsToPixels(8505), twipsToPixels(2520));
    Picture1->setStyleSheet(QStringLiteral("QWidget#Picture1 { background: white; }"));
    applabel = label(Picture1, "applabel", QStringLiteral("Kez-Vo"), 480, 1200, 4485, true);
    universelabel = label(Picture1, "universelabel", QStringLiteral("Universe Connection:"), 480, 1440, 1575, false);
    universelabel->setStyleSheet(QStringLiteral("background: white;"));
    universe = label(Picture1, "universe", QStringLiteral("On"), 2280, 1440, 3495, false);
    universe->setStyleSheet(QStringLiteral("background: rgb(255, 0, 0);"));
    releaselabel = label(Picture1, "releaselabel", QStringLiteral("Kez Release"), 480, 1800, 4485, true);
    yaraboutok = new QPushButton(QStringLiteral("OK"), Picture1);
    yaraboutok->setObjectName(QStringLiteral("yaraboutok"));
    yaraboutok->setGeometry(twipsToPixels(7440), twipsToPixels(1920), twipsToPixels(975), twipsToPixels(495));
    connect(yaraboutok, &QPushButton::clicked, this, &YARAbout::yaraboutok_Click);
    Form_Load();
}

void YARAbout::Form_Load() {
    applabel->setText(versionCaption());
    // 990 twips below and 90 to the right of Dataform's place inside the frame.
    QPoint origin;
    if (dataformLoaded()) {
        Dataform& d = dataform();
        QWidget* placed = d.subWindow() ? static_cast<QWidget*>(d.subWindow()) : static_cast<QWidget*>(&d);
        origin = placed->geometry().topLeft();
    }
    move(origin.x() + twipsToPixels(90), origin.y() + twipsToPixels(990));
}

void YARAbout::yaraboutok_Click() { hide(); }

void YARAbout::closeEvent(QCloseEvent* e) {
    QDialog::closeEvent(e);
    if (e->isAccepted()) {
        if (instance() == this) instance() = nullptr;
        deleteLater();
    }
}

YARAbout& yarAbout() {
    if (!instance()) instance() = new YARAbout();
    return *instance();
}

bool yarAboutLoaded() { return !instance().isNull(); }

void unloadYARAbout() { delete instance().data(); }
