/*
 * Draws bar, line and pie charts with Qt Charts. The axis chart keeps its own list of series and
 * builds axes and drawn series anew from that list; adding or removing series only changes the
 * list and queues one rebuild. The pie chart has no such list: the single pie series made in its
 * constructor holds the slices, and the slice methods all work on it.
 */
#include "platform/chart/chart.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QLineSeries>
#include <QPieSeries>
#include <QPieSlice>
#include <QValueAxis>

#include <algorithm>

namespace {
constexpr int maxAxisLabels = 60;

QChart* newChart() {
    auto* c = new QChart;
    c->legend()->setVisible(true);
    c->legend()->setAlignment(Qt::AlignBottom);
    c->setMargins(QMargins(2, 2, 2, 2));
    return c;
}
}  // namespace

AxisChart::AxisChart(QWidget* parent) : QChartView(newChart(), parent) {
    setRenderHint(QPainter::Antialiasing);
}

void AxisChart::removeAllSeries() {
    added.clear();
    scheduleRebuild();
}

void AxisChart::setCaption(const QString& caption) { chart()->setTitle(caption); }
QString AxisChart::caption() const { return chart()->title(); }

void AxisChart::addSeries(const Series& series) {
    added.push_back(series);
    scheduleRebuild();
}

void AxisChart::scheduleRebuild() {
    // Series added one after the other are drawn in one rebuild, at the next turn of
    // the event loop.
    if (rebuildPending) return;
    // Stays set until rebuild() runs, so three addSeries calls in a row queue one call. With this
    // as context, the queued call is dropped if the chart is destroyed first.
    rebuildPending = true;
    QMetaObject::invokeMethod(this, [this] { rebuild(); }, Qt::QueuedConnection);
}

// Each series adds only the labels beyond those already collected: A, B followed by X, Y, Z gives
// A, B, Z.
QStringList AxisChart::categories() const {
    QStringList cats;
    for (const Series& s : added)
        for (int i = int(cats.size()); i < s.labels.size(); ++i) cats.push_back(s.labels[i]);
    return cats;
}

void AxisChart::rebuild() {
    // Cleared first, so a series added after a direct call queues a new rebuild.
    rebuildPending = false;
    QChart* c = chart();
    c->removeAllSeries();
    const auto axes = c->axes();
    for (QAbstractAxis* a : axes) {
        // removeAxis hands the axis back to the caller, so it must be deleted here.
        c->removeAxis(a);
        delete a;
    }
    if (added.isEmpty()) return;
    const QStringList cats = categories();
    auto* x = new QBarCategoryAxis;
    x->append(cats.isEmpty() ? QStringList{QString()} : cats);
    // Hundreds of labels overprint each other and cost a long paint: past what fits,
    // the axis shows none (the points keep their labels in the model).
    x->setLabelsVisible(cats.size() <= maxAxisLabels);
    setRenderHint(QPainter::Antialiasing, cats.size() <= maxAxisLabels);
    auto* y = new QValueAxis;
    c->addAxis(x, Qt::AlignBottom);
    c->addAxis(y, Qt::AlignLeft);
    // Starting both at 0 keeps the zero line in range: values 3 and 8 give 0 to 8, not 3 to 8.
    double lo = 0, hi = 0;
    QBarSeries* bars = nullptr;
    for (const Series& s : std::as_const(added)) {
        for (double v : s.values) {
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
        if (s.kind == Line) {
            auto* line = new QLineSeries;
            line->setName(s.legend);
            // The x value is the point's index, which puts it over the category of the same index.
            for (int i = 0; i < s.values.size(); ++i) line->append(i, s.values[i]);
            c->addSeries(line);
            line->attachAxis(x);
            line->attachAxis(y);
        } else {
            // All bar series share one QBarSeries, so their bars stand side by side within a
            // category.
            if (!bars) {
                bars = new QBarSeries;
                c->addSeries(bars);
            }
            auto* set = new QBarSet(s.legend);
            // A series shorter than the category list is filled up with zeros.
            for (int i = 0; i < cats.size(); ++i) *set << (i < s.values.size() ? s.values[i] : 0.0);
            bars->append(set);
        }
    }
    if (bars) {
        bars->attachAxis(x);
        bars->attachAxis(y);
    }
    // With no values, or only zeros, the range would be empty; it becomes 0 to 1.
    if (hi == lo) hi = lo + 1;
    y->setRange(lo, hi);
    y->applyNiceNumbers();
}

PieChart::PieChart(QWidget* parent) : QChartView(newChart(), parent) {
    setRenderHint(QPainter::Antialiasing);
    // The slice methods use this series without a null test, so it must stay in the chart;
    // removeAllSlices empties it but keeps it.
    chart()->addSeries(new QPieSeries);
    chart()->legend()->setAlignment(Qt::AlignRight);
}

namespace {
QPieSeries* pieOf(const QChart* c) {
    const auto s = c->series();
    return s.isEmpty() ? nullptr : static_cast<QPieSeries*>(s.first());
}
}  // namespace

void PieChart::removeAllSlices() { pieOf(chart())->clear(); }
void PieChart::setCaption(const QString& caption) { chart()->setTitle(caption); }
QString PieChart::caption() const { return chart()->title(); }

void PieChart::addSlice(const QString& label, double value, int option) {
    QPieSlice* s = pieOf(chart())->append(label, value);
    s->setProperty("option", option);
}

int PieChart::sliceCount() const { return pieOf(chart())->count(); }
// index counts from 0 and must be below sliceCount(); at() does no recovery for others.
QString PieChart::sliceLabel(int index) const { return pieOf(chart())->slices().at(index)->label(); }
double PieChart::sliceValue(int index) const { return pieOf(chart())->slices().at(index)->value(); }

void PieChart::setBackColor(const QColor& c) {
    // The chart's background and the view around it are painted separately, so both get the
    // colour.
    chart()->setBackgroundBrush(c);
    setBackgroundBrush(c);
}

QColor PieChart::backColor() const { return chart()->backgroundBrush().color(); }
