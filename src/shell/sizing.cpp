// Fitting the application window and the terminal to Dataform, and the redraw that
// follows a mouse drag of the application window. Under the docking layout both take
// their size from the pane that holds them: the application window keeps the host
// screen's scale in its pane's size, and the terminal takes the font at which it shows
// every column and row in its pane.
#include "commandbar/yarsettings.h"
#include "core/emulmain.h"
#include "core/errors.h"
#include "core/ui.h"
#include "platform/termctl/termwind.h"
#include "render/render.h"
#include "shell/dataform.h"
#include "shell/kez.h"

#include <QDockWidget>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QScreen>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QTimer>
#include <QVariant>
#include <cmath>

namespace {

double letterWidthTwips(const QWidget* w) { return pixelsToTwips(QFontMetrics(w->font()).horizontalAdvance(u'W')); }
double letterHeightTwips(const QWidget* w) { return pixelsToTwips(QFontMetrics(w->font()).height()); }

// The smallest size a host-screen label is drawn at.
constexpr double SmallestLabelPoints = 6;

}  // namespace

bool hostedInPane(const QWidget* w) {
    for (const QWidget* p = w ? w->parentWidget() : nullptr; p; p = p->parentWidget())
        if (qobject_cast<const QDockWidget*>(p)) return true;
    return false;
}

QSize Dataform::smallestHostScreen() const {
    // The labels' face at its smallest size: a column as wide as its average letter or
    // digit, a row as high as a label (0.9 of it) needs.
    QFont f = yarSettingsLoaded() && yarSettings().ActiveAppcolor ? yarSettings().ActiveAppcolor->font() : font();
    f.setPointSizeF(SmallestLabelPoints);
    const QFontMetricsF m(f);
    const QString sample = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789");
    const double column = std::ceil(m.horizontalAdvance(sample) / sample.size());
    const double row = std::ceil(m.height() / 0.9);
    const int columns = emul().screencolumns > 0 ? emul().screencolumns : 84;
    return QSize(int(columns * column), int(26 * row));
}

// The terminal takes the font step that fits its pane (the font asked for decides only
// for a terminal without steps); both measuring boxes take the terminal's font.
void Dataform::takeTerminalFont(const QFont& font) {
    if (auto* t = qobject_cast<TermWind*>(termwind)) {
        const EMULMAIN& e = emul();
        t->setTermFont(font);
        // Outside a pane the font asked for stands, and the box follows the terminal.
        t->setFontSteps(hostedInPane(termwindbox) ? TermWind::fontStepsFrom(fontOf(e.largefont), fontOf(e.smallfont))
                                                  : QList<QFont>{});
        takeMeasuringFont(t->termFont());
    } else {
        termwind->setFont(font);
        takeMeasuringFont(font);
    }
}

// Both measuring boxes take a font and keep their own weight.
void Dataform::takeMeasuringFont(const QFont& font) {
    // Measured on the same fixed-pitch face the terminal paints with: a family name
    // alone can resolve to a proportional face whose 'W' is far wider than a cell.
    for (QWidget* m : {fonttest, fonttestapp}) {
        QFont f = font;
        f.setFixedPitch(true);
        f.setStyleHint(QFont::TypeWriter);
        f.setBold(m->font().bold());
        m->setFont(f);
    }
}

void Dataform::FormResize() {
    EMULMAIN& e = emul();
    Operation op(QStringLiteral("FormResize"));
    // 1.
    if (isMinimisedWindow()) return;
    // 2.
    if (!op.step([&] { e.shownscreen = 0; })) return;
    // 3. the application window: in its pane, the pane's size, never smaller than the
    // host screen at the smallest label font (the pane scrolls then)
    if (!op.step([&] {
            if (e.scaleflag != 1 || isMinimisedWindow() || (kezLoaded() && kez().isMinimized())) return;
            if (hostedInPane(AppWind)) {
                AppWind->setMinimumSize(smallestHostScreen());
            } else {
                const int w = twipsToPixels(widthTwips(this) + 255);
                int h = AppWind->height();
                if (heightTwips(this) > 2500) h = twipsToPixels(heightTwips(this) - 2500);
                AppWind->setGeometry(0, 0, w, h);
            }
            AppWind->setUserScale(e.screencolumns, 26);
        }))
        return;
    // 4. terminal font and size by its columns: in its pane, the font step at which it
    // shows every column and row there
    if (!op.step([&] {
            if (fitTerminalToPane()) return;
            const int columns = termwind->property("Columns").toInt();
            if (columns == 80) {
                takeTerminalFont(fontOf(e.largefont));
                const int width = twipsToPixels(letterWidthTwips(fonttest) * 85);
                const double formHeight = heightTwips(this);
                const int height = twipsToPixels(formHeight > e.reservedheight ? formHeight - e.reservedheight : formHeight);
                termwind->resize(width, height);
                if (heightTwips(termwind) < 27 * letterHeightTwips(fonttest)) takeTerminalFont(fontOf(e.smallfont));
            } else {
                takeTerminalFont(fontOf(e.smallfont));
                const int letters = columns == 132 ? 137 : 105;
                termwind->resize(twipsToPixels(letterWidthTwips(fonttest) * letters), termwind->height());
            }
        }))
        return;
    // 5. the OEM character set, asked twice at most
    if (!op.step([&] {
            termwind->setProperty("FontCharset", 255);
            if (termwind->property("FontCharset").toInt() != 255) termwind->setProperty("FontCharset", 255);
        }))
        return;
    // 6.
    if (!op.step([&] {
            DoEvents();
            repaint();
        }))
        return;
    // 7. a box outside a pane takes the terminal's size (a pane sizes its box)
    if (!op.step([&] {
            if (hostedInPane(termwindbox)) return;
            termwindbox->resize(termwindbox->width(), termwind->height());
            termwindbox->resize(termwind->width(), termwindbox->height());
        }))
        return;
    // 8. the host screen's font step, fitted to the cells in force
    if (!op.step([&] {
            yarsettings& ys = yarSettings();
            if (!ys.txtrows || ys.txtrows->text().isEmpty()) return;
            fitHostScreenFont();
        }))
        return;
    // 9.
    op.step([&] { e.shownscreen = 0; });
}

bool Dataform::fitTerminalToPane() {
    if (!hostedInPane(termwindbox) || !qobject_cast<TermWind*>(termwind)) return false;
    // The terminal fills its box now (not only at the next layout pass).
    if (QLayout* l = termwindbox->layout()) l->setGeometry(termwindbox->contentsRect());
    takeTerminalFont(fontOf(emul().largefont));
    return true;
}

void Dataform::sizeFrameForFirstStart() {
    Kez& k = kez();
    QScreen* screen = k.screen() ? k.screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    // The docking layout is made for a large window: the frame takes the screen's free
    // area, and a window manager keeps it maximised.
    k.setGeometry(screen->availableGeometry());
    k.setWindowState(k.windowState() | Qt::WindowMaximized);
}

void Dataform::AppWind_Resize() {
    const EMULMAIN& e = emul();
    // The screen on show follows the new size at once; the timer then draws it again
    // (after any resize: a maximised or restored window as much as a drag, or a pane
    // given up while a screen is drawn, whose redraw waits for the drawing to end).
    followScreenScale();
    // A screen is drawn when its field request comes: before the session's first one
    // there is no drawing to repeat (its input field has no kind yet).
    if (e.dataformloading != 1 && e.screencolumns > 0 && e.DATAON && !e.fieldkind.trimmed().isEmpty()) {
        setTimerEnabled(resizetimer, true);
        emul().resizing = 1;
    }
}

void Dataform::correctScaleWidth() {
    const int columns = emul().screencolumns;
    if (std::abs(columns - int(std::lround(AppWind->widthInUnits()))) > 1) AppWind->setScaleWidth(columns);
}

void Dataform::resizetimer_Timer() {
    EMULMAIN& e = emul();
    // 1.
    if (e.resizing != 1) return;
    // 2. the button still down: wait for the next tick
    if (e.DATAON && e.rendering == 0) {
        if (leftButtonDown()) return;
        correctScaleWidth();
        DoEvents();
        DisplayDataForm(0);
    }
    // 3.-4.
    if (e.rendering == 0) e.resizing = 0;
    if (e.resizing == 1) return;
    // 5.
    if (leftButtonDown()) return;
    // 6.
    correctScaleWidth();
    DisplayDataForm(0);
    setTimerEnabled(resizetimer, false);
}

void Dataform::AppWind_GotFocus() {
    if (!hostedInPane(AppWind) && heightTwips(this) > 2500)
        AppWind->resize(AppWind->width(), twipsToPixels(heightTwips(this) - 2500));
    AppWind->setScaleHeight(26);
    if (termwind->isVisible()) termwind->setFocus();
}
