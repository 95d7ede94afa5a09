// The host screen at the scale in force: every control placed in the application
// window's cells follows the window's size, and the text controls take the font step at
// which each shown one shows its whole text in the columns the host gave it.
#include "commandbar/yarsettings.h"
#include "core/emulmain.h"
#include "platform/editbox/editbox.h"
#include "render/render.h"
#include "screen/forms.h"
#include "shell/dataform.h"

#include <QFontMetricsF>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTableView>

#include <cmath>

namespace {

// The smallest point size a host-screen text is drawn at, and the step between sizes.
constexpr double MinPointSize = 6;
constexpr double StepPoints = 0.5;
// Parked controls stand far below the screen's rows.
constexpr double LastRow = 30;

// A text control of the host screen and the font its pool takes from a sample.
struct Shown {
    QWidget* w;
    QString text;
    const QWidget* sample;
};

bool onScreen(const QWidget* w) { return w && !w->isHidden() && cellGeometry(w).top() < LastRow; }

// The pixels a control gives its text across and down.
QSizeF textRoom(const QWidget* w) {
    if (auto* edit = qobject_cast<const QLineEdit*>(w)) {
        QStyleOptionFrame opt;
        opt.initFrom(edit);
        opt.lineWidth = edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, edit) : 0;
        const int frame = opt.lineWidth;
        int button = 0;
        if (auto* box = qobject_cast<const EditBox*>(edit); box && box->buttonWidth() > 0) {
            // QLineEdit keeps a quarter of the icon size free beside its button.
            button = box->buttonWidth() + edit->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, edit) / 4;
        }
        // QLineEdit keeps two pixels free at each side of its text.
        return {double(edit->width() - 2 * frame - 4 - button), double(edit->height() - 2 * frame)};
    }
    return w->contentsRect().size();
}

QFont stepped(const QWidget* sample, double step) {
    QFont f = sample->font();
    f.setPointSizeF(std::max(MinPointSize, f.pointSizeF() - step));
    return f;
}

bool fits(const Shown& s, double step) {
    const QFontMetricsF m(stepped(s.sample, step));
    const QSizeF room = textRoom(s.w);
    return m.horizontalAdvance(s.text) <= room.width() + 0.5 && m.height() <= room.height() + 1;
}

// The shown text controls: display labels, prompts, reverse fields and the input field.
QList<Shown> shownTexts(Dataform& f) {
    yarsettings& ys = yarSettings();
    QList<Shown> out;
    auto pool = [&](ControlPool& p, const QWidget* sample) {
        for (int i = 1; i <= p.ubound(); ++i) {
            QWidget* w = p.made(i);
            if (!onScreen(w)) continue;
            const QString text = controlText(w);
            if (!text.trimmed().isEmpty()) out.append({w, text, sample});
        }
    };
    pool(f.normaldisplay, ys.ActiveAppcolor);
    pool(f.dimdisplay, ys.ActiveAppcolor);
    pool(f.reversedisplay, ys.ActiveDashcoloralt);
    // The input field of the host's last field request, where it was placed.
    const QByteArray kind = emul().fieldkind.trimmed();
    EditBox* field = kind == "3" ? f.dateinput : kind.isEmpty() || kind == "4" || kind == "5" ? nullptr : f.datainput;
    if (field && onScreen(field) && !field->displayText().isEmpty())
        out.append({field, field->displayText(), ys.yardatainput});
    return out;
}

void applyStep(Dataform& f, double step) {
    yarsettings& ys = yarSettings();
    auto pool = [&](ControlPool& p, const QWidget* sample) {
        const QFont font = stepped(sample, step);
        for (int i = 0; i <= p.ubound(); ++i)
            if (QWidget* w = p.made(i); w && w->font() != font) w->setFont(font);
    };
    pool(f.normaldisplay, ys.ActiveAppcolor);
    pool(f.dimdisplay, ys.ActiveAppcolor);
    pool(f.promptdisplay, ys.ActiveAppcolor);
    pool(f.reversedisplay, ys.ActiveDashcoloralt);
    const QFont input = stepped(ys.yardatainput, step);
    for (QWidget* w : {static_cast<QWidget*>(f.datainput), static_cast<QWidget*>(f.dateinput)})
        if (w->font() != input) w->setFont(input);
}

// The host grids in the window's cells: rows as high as the host's rows, the columns
// sharing the grid's width, in the labels' font at the step in force.
void fitGrids(Dataform& f, double step) {
    const int row = std::max(1, int(std::lround(f.AppWind->unitY())));
    const QFont font = stepped(yarSettings().ActiveAppcolor, step);
    for (int i = 1; i <= f.igrid.ubound(); ++i) {
        auto* view = qobject_cast<QTableView*>(f.igrid.made(i));
        if (!view) continue;
        // A header paints with its viewport's font, which a style sheet over the window
        // fixes when the header is made, so the viewports take the font too.
        for (QWidget* w : {static_cast<QWidget*>(view), static_cast<QWidget*>(view->horizontalHeader()),
                           view->horizontalHeader()->viewport(), static_cast<QWidget*>(view->verticalHeader()),
                           view->verticalHeader()->viewport()})
            if (w->font() != font) w->setFont(font);
        QHeaderView* rows = view->verticalHeader();
        rows->setMinimumSectionSize(1);
        if (rows->defaultSectionSize() != row) rows->setDefaultSectionSize(row);
        if (view->horizontalHeader()->sectionResizeMode(0) != QHeaderView::Stretch)
            view->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    }
}

}  // namespace

double hostScreenFontStep() {
    if (!dataformLoaded()) return 0;
    Dataform& f = dataform();
    yarsettings& ys = yarSettings();
    const QList<Shown> texts = shownTexts(f);
    // The largest sample decides how many steps there are down to the smallest size.
    double largest = 0;
    for (const QWidget* s : {static_cast<const QWidget*>(ys.ActiveAppcolor), static_cast<const QWidget*>(ys.ActiveDashcoloralt),
                             static_cast<const QWidget*>(ys.yardatainput)})
        largest = std::max(largest, s->font().pointSizeF());
    const double last = std::max(0.0, largest - MinPointSize);
    for (double step = 0; step < last; step += StepPoints) {
        bool all = true;
        for (const Shown& s : texts)
            if (!fits(s, step)) {
                all = false;
                break;
            }
        if (all) return step;
    }
    return last;
}

void fitHostScreenFont() {
    if (!dataformLoaded()) return;
    Dataform& f = dataform();
    if (f.AppWind->width() <= 0 || f.AppWind->height() <= 0) return;
    EMULMAIN& e = emul();
    // Measured from the samples' sizes: start from the full size each time, so a wider
    // window gives the larger font back.
    const double step = hostScreenFontStep();
    e.fontstep = float(step);
    applyStep(f, step);
    fitGrids(f, step);
}

void followScreenScale() {
    if (!dataformLoaded()) return;
    Dataform& f = dataform();
    // Every control placed in cells takes its place at the window's present size.
    const QList<QWidget*> placed = f.AppWind->findChildren<QWidget*>();
    for (QWidget* w : placed) {
        const QVariant cells = w->property("cellRect");
        if (cells.isValid()) setCellGeometry(w, cells.toRectF());
    }
    fitHostScreenFont();
}
