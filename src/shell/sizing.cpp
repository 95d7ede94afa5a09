// Fitting the application window and the terminal to Dataform, and the redraw that
// follows a mouse drag of the application window.
#include "app/emulmain.h"
#include "app/errors.h"
#include "app/ui.h"
#include "commandbar/yarsettings.h"
#include "render/render.h"
#include "shell/dataform.h"
#include "platform/termctl/termwind.h"
#include "shell/kez.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QScreen>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QVariant>
#include <cmath>

namespace {

double letterWidthTwips(const QWidget* w) { return pixelsToTwips(QFontMetrics(w->font()).horizontalAdvance(u'W')); }
double letterHeightTwips(const QWidget* w) { return pixelsToTwips(QFontMetrics(w->font()).height()); }

}  // namespace

// The terminal and both measuring boxes take a font; the boxes keep their own weight.
void Dataform::takeTerminalFont(const QFont& font) {
    if (auto* t = qobject_cast<TermWind*>(termwind))
        t->setTermFont(font);
    else
        termwind->setFont(font);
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
    // 3. the application window
    if (!op.step([&] {
            if (e.scaleflag != 1 || isMinimisedWindow() || (kezLoaded() && kez().isMinimized())) return;
            const int w = twipsToPixels(widthTwips(this) + 255);
            int h = AppWind->height();
            if (heightTwips(this) > 2500) h = twipsToPixels(heightTwips(this) - 2500);
            AppWind->setGeometry(0, 0, w, h);
            AppWind->setUserScale(e.screencolumns, 26);
        }))
        return;
    // 4. terminal font and size by its columns
    if (!op.step([&] {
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
    // 7.
    if (!op.step([&] {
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

void Dataform::fitFrameToTerminal() {
    const EMULMAIN& e = emul();
    Kez& k = kez();
    QScreen* screen = k.screen() ? k.screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    // Room for a window manager's title bar and borders, which the frame's own size leaves out.
    constexpr int decoration = 48;
    const QRect avail = screen->availableGeometry().adjusted(0, 0, 0, -decoration);
    // What the frame adds around Dataform: its status bar and borders.
    const int extraW = qMax(0, k.width() - width());
    const int extraH = qMax(0, k.height() - height());
    const int reserved = twipsToPixels(e.reservedheight);
    const int rows = qMax(26, termwind->property("Rows").toInt());
    auto sizeFor = [&](const FontSpec& font, int letterRows) {
        const QFontMetrics m(fontOf(font));
        // 85 letters across, as FormResize gives the terminal; a cell row may be a pixel
        // taller than the letter, so one row of slack.
        return QSize(85 * m.horizontalAdvance(u'W') + extraW, reserved + letterRows * (m.height() + 1) + extraH);
    };
    // FormResize keeps the large font while the terminal has room for 27 letter rows;
    // when the screen cannot give that, the small font with every row shown.
    QSize want = sizeFor(e.largefont, 27);
    if (want.width() > avail.width() || want.height() > avail.height()) want = sizeFor(e.smallfont, rows + 1);
    want = want.expandedTo(k.size()).boundedTo(avail.size());
    QRect g(k.geometry().topLeft(), want);
    if (g.right() > avail.right()) g.moveRight(avail.right());
    if (g.bottom() > avail.bottom()) g.moveBottom(avail.bottom());
    if (g.left() < avail.left()) g.moveLeft(avail.left());
    if (g.top() < avail.top()) g.moveTop(avail.top());
    k.setGeometry(g);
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
    if (heightTwips(this) > 2500) AppWind->resize(AppWind->width(), twipsToPixels(heightTwips(this) - 2500));
    AppWind->setScaleHeight(26);
    if (termwind->isVisible()) termwind->setFocus();
}
