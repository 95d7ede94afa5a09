#pragma once
// The dashboard's chart controls on Qt Charts.
//
// AxisChart: bar or line series over category labels. The first series added gives
// the labels; a later series lines its points up by index under them (points past
// the first series' labels add their own labels). Each series is a QBarSet of one
// QBarSeries (bars) or a QLineSeries (lines); the caption is the chart's title and the
// legend shows each series' legend text.
// PieChart: slices with labels and values; caption and back colour.
#include <QChartView>
#include <QColor>
#include <QString>
#include <QStringList>
#include <QVector>

class AxisChart : public QChartView {
    Q_OBJECT
public:
    enum Kind { Bar = 0, Line = 1 };
    // A series as the chart's library makes it: settings, a legend text and points.
    struct Series {
        int kind = Bar;
        int lineSetting = 0;  // kept; the line pen is the chart's own
        int setting = 0;      // kept
        QString legend;
        QStringList labels;
        QVector<double> values;
        void addPoint(const QString& label, double value) {
            labels.push_back(label);
            values.push_back(value);
        }
    };

    explicit AxisChart(QWidget* parent = nullptr);
    void removeAllSeries();
    void setCaption(const QString& caption);
    QString caption() const;
    void addSeries(const Series& series);
    int seriesCount() const { return int(added.size()); }
    const Series& series(int index) const { return added.at(index); }
    // The category labels along the axis.
    QStringList categories() const;

    // Draws the series now (otherwise at the next turn of the event loop).
    void rebuild();

private:
    void scheduleRebuild();
    QVector<Series> added;
    bool rebuildPending = false;
};

class PieChart : public QChartView {
    Q_OBJECT
public:
    explicit PieChart(QWidget* parent = nullptr);
    void removeAllSlices();
    void setCaption(const QString& caption);
    QString caption() const;
    // option is the slice setting the caller passes; kept, the look is the chart's.
    void addSlice(const QString& label, double value, int option);
    int sliceCount() const;
    QString sliceLabel(int index) const;
    double sliceValue(int index) const;
    void setBackColor(const QColor& c);
    QColor backColor() const;
};
