// The hover bubble over display labels and the hover colours of dim labels.
#include "interaction/hover.h"

#include "commandbar/commandchecks.h"
#include "commandbar/widgetcolors.h"
#include "commandbar/yarsettings.h"
#include "core/emulmain.h"
#include "core/errors.h"
#include "core/ui.h"
#include "core/vb.h"
#include "interaction/clickreports.h"
#include "screen/forms.h"
#include "shell/dataform.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace {
constexpr int DisplayBubbleText = 1077;
constexpr int BubbleDelayMs = 1000;
const QColor HoverBack(Qt::white);
const QColor HoverFore(Qt::black);

// Both colours must equal those of highlite[11]; with no such button no label counts as
// highlighted.
bool inHighlightColours(const QWidget* label) {
    const QPushButton* pair = yarSettings().highlite[11];
    return pair && backColor(label) == backColor(pair) && foreColor(label) == foreColor(pair);
}

void setColours(QWidget* label, const QColor& back, const QColor& fore) {
    label->setAutoFillBackground(true);
    setBackColor(label, back);
    setForeColor(label, fore);
}
}  // namespace

void hideBubble() {
    if (!dataformLoaded()) return;
    Dataform& d = dataform();
    d.dropdata->setVisible(false);
    d.droptimer->stop();
}

// Each move restarts the one timer, so the bubble comes only after the pointer has rested for a
// second. While a bubble is shown, moves are ignored and it stays as it is.
void normaldisplay_MouseMove(int index) {
    Dataform& d = dataform();
    if (!commandChecked(DisplayBubbleText) || shown(imagePanel()) || shown(d.dropdata)) return;
    d.dropdata->setVisible(false);
    d.droptimer->stop();
    d.droptimer->setInterval(BubbleDelayMs);
    // The timer carries the label's index to droptimer_Timer, which reads the text at the tick and
    // not when armed.
    d.droptimer->setProperty("Tag", QString::number(index));
    d.droptimer->start();
}

void droptimer_Timer() {
    Dataform& d = dataform();
    const int index = d.droptimer->property("Tag").toString().toInt();
    QLabel* label = d.normaldisplay.get<QLabel>(index);
    if (!label) return;
    d.dropdata->setText(label->text());
    d.droptimer->stop();
    if (d.dropdata->text().trimmed().isEmpty()) {
        d.dropdata->setVisible(false);
        return;
    }
    // A label in popupframe has its place relative to that frame, so the frame's corner is added.
    QPointF offset;
    if (label->parentWidget() == d.popupframe) {
        const QRectF frame = cellGeometry(d.popupframe);
        offset = {RoundHalfEven(frame.left()), RoundHalfEven(frame.top())};
    }
    // The bubble starts near the label's right end and overlaps its bottom by 0.25. A label at
    // left 10, top 5, 20 wide and 1 high gives left 28, top 5.75, width 22, height 2.5. Its right
    // edge is then 50, so in a window 40 wide it moves left by its own width, to 6.
    const QRectF l = cellGeometry(label);
    double left = l.left() + l.width() + offset.x();
    const double top = l.top() + l.height() - 0.25 + offset.y();
    const double height = 2 * l.height() + 0.5;
    if (l.width() > 2) left -= 2;
    const double width = l.width() + 2;
    if (left + width > d.AppWind->scaleWidth()) left -= width;
    setCellGeometry(d.dropdata, QRectF(left, top, width, height));
    label->hide();
    label->show();
    d.dropdata->show();
    d.dropdata->raise();
    DoEvents();
}

void DIMDISPLAY_MOUSEMOVE(int index) {
    EMULMAIN& e = emul();
    Operation op(QStringLiteral("DIMDISPLAY_MOUSEMOVE"));
    op.steps({
        [] { hideBubble(); },
        [&] {
            // An index outside the menu is moved by one menu length: with menucount 10, 0 becomes
            // 10 and 12 becomes 2.
            if (index < 1) index += e.menucount;
            else if (index > e.menucount && e.menucount != 0) index -= e.menucount;
            if (index == e.lasthover) return;
            Dataform& d = dataform();
            QLabel* hovered = d.dimdisplay.get<QLabel>(index);
            // The label left behind returns to the normal colours, unless it now has the highlight
            // colours, which hovering must not overwrite.
            if (QLabel* last = d.dimdisplay.get<QLabel>(e.lasthover); last && !inHighlightColours(last)) {
                const QLabel* normal = yarSettings().ActiveAppcolor;
                setColours(last, backColor(normal), foreColor(normal));
            }
            // Checked after the old label is restored; the error leaves lasthover unchanged.
            if (!hovered) throw AppError(340, QStringLiteral("Control array element '%1' doesn't exist").arg(index));
            if (inHighlightColours(hovered)) return;
            setColours(hovered, HoverBack, HoverFore);
            e.lasthover = index;
        },
    });
}

void Form_MouseMove() {
    Operation op(QStringLiteral("Form_MouseMove"));
    op.step([] { hideBubble(); });
}
