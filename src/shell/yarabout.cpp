/*
 * Builds the about box, fits it to its texts and keeps one shared instance of it. The constructor
 * lays the widgets out at their design places and Form_Load then sets the version and the box's
 * position. fitTexts runs on showing and on later layout requests, and works from the design
 * measures each time, so the box can shrink again as well as grow. yarAbout creates the box when
 * there is none; hiding keeps it, closing discards it.
 */
#include "shell/yarabout.h"

#include "core/ui.h"
#include "shell/dataform.h"
#include "shell/kez.h"

#include <QCloseEvent>
#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>

#include <algorithm>
#include <initializer_list>

namespace {
// The QPointer turns null when the box is deleted by whatever route, so yarAbout never returns a
// deleted one.
QPointer<YARAbout>& instance() {
    static QPointer<YARAbout> p;
    return p;
}

// The design places, in twips.
constexpr int BoxWidth = 9090, BoxHeight = 2940, PictureLeft = 125, PictureTop = 120, PictureWidth = 8505,
              PictureHeight = 2520, LabelHeight = 255, UniverseLeft = 2280, OkLeft = 7440, OkTop = 1920;

QLabel* label(QWidget* parent, const char* name, const QString& text, int left, int top, int width, bool bold) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    // The design width in pixels is kept as a property because fitTexts changes the label's real
    // width and still needs the lower limit.
    l->setProperty("designWidth", twipsToPixels(width));
    l->setGeometry(twipsToPixels(left), twipsToPixels(top), twipsToPixels(width), twipsToPixels(LabelHeight));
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
    setFixedSize(twipsToPixels(BoxWidth), twipsToPixels(BoxHeight));
    setStyleSheet(QStringLiteral("QDialog#YARAbout { background: #808080; }"));
    Picture1 = new QWidget(this);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->setGeometry(twipsToPixels(PictureLeft), twipsToPixels(PictureTop), twipsToPixels(PictureWidth),
                          twipsToPixels(PictureHeight));
    Picture1->setStyleSheet(QStringLiteral("QWidget#Picture1 { background: white; }"));
    applabel = label(Picture1, "applabel", QStringLiteral("Kez-Vo"), 480, 1200, 4485, true);
    universelabel = label(Picture1, "universelabel", QStringLiteral("Universe Connection:"), 480, 1440, 1575, false);
    universelabel->setStyleSheet(QStringLiteral("background: white;"));
    universe = label(Picture1, "universe", QStringLiteral("On"), UniverseLeft, 1440, 3495, false);
    universe->setStyleSheet(QStringLiteral("background: rgb(255, 0, 0);"));
    releaselabel = label(Picture1, "releaselabel", QStringLiteral("Kez Release"), 480, 1800, 4485, true);
    yaraboutok = new QPushButton(QStringLiteral("OK"), Picture1);
    yaraboutok->setObjectName(QStringLiteral("yaraboutok"));
    yaraboutok->setGeometry(twipsToPixels(OkLeft), twipsToPixels(OkTop), twipsToPixels(975), twipsToPixels(495));
    connect(yaraboutok, &QPushButton::clicked, this, &YARAbout::yaraboutok_Click);
    // A label whose text changes asks its parent for a new layout: the texts are fitted then.
    Picture1->installEventFilter(this);
    Form_Load();
}

void YARAbout::fitTexts() {
    const int gap = twipsToPixels(90);
    // Starting one gap inside the design width makes that width the minimum. At 15 twips per pixel
    // the picture is 567 wide, the gap 6 and the start 561. If the release label ends at 560, OK
    // moves to 566 and its right edge is 630, so the picture becomes 636 wide.
    int right = twipsToPixels(PictureWidth) - gap;
    for (QLabel* l : {applabel, universelabel, universe, releaselabel}) {
        const QFontMetrics m(l->font());
        const int width = std::max(l->property("designWidth").toInt(), m.horizontalAdvance(l->text()) + 2 * m.averageCharWidth());
        const int height = std::max(twipsToPixels(LabelHeight), m.height() + 2);
        l->resize(width, height);
    }
    // The connection line stays right of its caption, the OK button right of the release.
    universe->move(std::max(twipsToPixels(UniverseLeft), universelabel->geometry().right() + gap), universe->y());
    yaraboutok->move(std::max(twipsToPixels(OkLeft), releaselabel->geometry().right() + gap), yaraboutok->y());
    for (QWidget* w : std::initializer_list<QWidget*>{applabel, universelabel, universe, releaselabel, yaraboutok})
        right = std::max(right, w->geometry().right());
    const int pictureWidth = std::max(twipsToPixels(PictureWidth), right + gap);
    Picture1->resize(pictureWidth, Picture1->height());
    // The box has a fixed size, so it has to be fixed anew to widen; its height stays.
    setFixedSize(std::max(twipsToPixels(BoxWidth), Picture1->geometry().right() + twipsToPixels(PictureLeft)),
                 height());
}

// Qt posts no layout request to a hidden parent, so texts set before showing are fitted here.
void YARAbout::showEvent(QShowEvent* e) {
    fitTexts();
    QDialog::showEvent(e);
}

bool YARAbout::eventFilter(QObject* watched, QEvent* e) {
    // The event is only observed and still goes on to the base class.
    if (watched == Picture1 && e->type() == QEvent::LayoutRequest) fitTexts();
    return QDialog::eventFilter(watched, e);
}

void YARAbout::Form_Load() {
    applabel->setText(versionCaption());
    // 990 twips below and 90 to the right of Dataform's place inside the frame.
    QPoint origin;
    // Without a loaded Dataform the origin stays 0, 0 and the box lands at 90, 990 twips, which is
    // 6, 66 at 15 twips per pixel.
    if (dataformLoaded()) {
        Dataform& d = dataform();
        // Inside a child window Dataform's own geometry is relative to that window, so the child
        // window's place is taken instead.
        QWidget* placed = d.subWindow() ? static_cast<QWidget*>(d.subWindow()) : static_cast<QWidget*>(&d);
        origin = placed->geometry().topLeft();
    }
    move(origin.x() + twipsToPixels(90), origin.y() + twipsToPixels(990));
}

// Hiding sends no close event, so the same box, with its texts and place, comes back from
// yarAbout.
void YARAbout::yaraboutok_Click() { hide(); }

void YARAbout::closeEvent(QCloseEvent* e) {
    QDialog::closeEvent(e);
    if (e->isAccepted()) {
        // deleteLater waits for the event loop. The shared pointer is cleared at once, so a call
        // to yarAbout before then makes a new box instead of returning the one about to go.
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
