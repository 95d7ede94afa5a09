// The Charts pane: the two chart areas, one shown at a time, with their drill-down
// buttons and the chart controls the load fills.
#include "dashboard/dashboard.h"
#include "dashboard/dashdata.h"

#include "core/emulmain.h"
#include "core/errors.h"
#include "core/text8bit.h"
#include "core/ui.h"
#include "hostdb/hostdb.h"
#include "platform/chart/chart.h"
#include "platform/commandbars/commandbars.h"
#include "shell/dataform.h"

#include <QEvent>
#include <QGroupBox>
#include <QPointer>
#include <QStyle>
#include <QToolButton>

namespace {

// Follows the frame's size through an event filter. It only watches: the result of the base class
// is passed on, so the frame still handles its own resize. The frame is its parent and deletes it.
class FrameResize : public QObject {
public:
    explicit FrameResize(QWidget* frame) : QObject(frame) { frame->installEventFilter(this); }
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Resize) dash::chartframeResize();
        return QObject::eventFilter(o, e);
    }
};

// Looks for a direct child named like the frame plus "Client"; without one the areas go straight
// into the frame.
QWidget* chartClient(QWidget* frame) {
    QWidget* client = frame->findChild<QWidget*>(frame->objectName() + QStringLiteral("Client"), Qt::FindDirectChildrenOnly);
    return client ? client : frame;
}

}  // namespace

// Throws instead of returning null, so callers can use the result directly. buildChartPane fills
// slots 1 and 2.
AxisChart* dash::axisChart(int n) {
    AxisChart* c = emul().chartaxis[n];
    if (!c) throw AppError(errnum::ObjectNotSet);
    return c;
}

PieChart* dash::pieChart(int n) {
    PieChart* c = emul().chartpie[n];
    if (!c) throw AppError(errnum::ObjectNotSet);
    return c;
}

// The path is kept in the button's "tag" property. No window, no button or no path all read as
// empty, which chartdrill_Click takes as nothing to do.
QString dash::chartDrillPath(int n) {
    if (!dataformLoaded() || !dataform().chartdrill[n]) return {};
    return dataform().chartdrill[n]->property("tag").toString();
}

// Unlike the reader, this needs the button to exist and throws without it, so a path is not lost
// silently.
void dash::setChartDrillPath(int n, const QString& path) {
    QWidget* b = dataform().chartdrill[n];
    if (!b) throw AppError(errnum::ObjectNotSet);
    b->setProperty("tag", path);
}

// Gives each area both kinds of chart, hidden at first, and publishes them in emul() for axisChart
// and pieChart. Qt parents own all the widgets; the arrays only point to them. The resize filter
// and the first sizing come last, when both areas are in place.
void dash::buildChartPane(Dataform& d) {
    QWidget* client = chartClient(d.chartframe);
    const int button = twipsToPixels(375);
    for (int n = 1; n <= 2; ++n) {
        auto* g = new QGroupBox(client);
        g->setObjectName(QStringLiteral("DashChart_%1").arg(n));
        g->setAutoFillBackground(true);
        g->setFlat(true);
        auto* axis = new AxisChart(g);
        axis->setObjectName(QStringLiteral("AxisChart_%1").arg(n));
        axis->hide();
        auto* pie = new PieChart(g);
        pie->setObjectName(QStringLiteral("PieChart_%1").arg(n));
        pie->hide();
        auto* drill = new QToolButton(g);
        drill->setObjectName(QStringLiteral("chartdrill_%1").arg(n));
        drill->setIcon(g->style()->standardIcon(QStyle::SP_FileDialogContentsView));
        drill->setToolTip(QStringLiteral("Drill down"));
        drill->setGeometry(0, 0, button, button);
        drill->setProperty("tag", QString());
        // With g as context the connection ends with the area. n is captured by value because the
        // loop variable is gone by the time of a click.
        QObject::connect(drill, &QToolButton::clicked, g, [n] { chartdrill_Click(n); });
        // The charts are siblings that fill the whole area, so the button has to lie above them.
        drill->raise();
        d.DashChart[n] = g;
        d.chartdrill[n] = drill;
        emul().chartaxis[n] = axis;
        emul().chartpie[n] = pie;
        g->show();
    }
    // Chart 2 lies over chart 1 until a button is used.
    d.DashChart[2]->raise();
    if (d.chartbar)
        QObject::connect(d.chartbar, &CommandBars::execute, d.chartbar, [](CommandBarControl* c) { chartbar_Execute(c); });
    new FrameResize(d.chartframe);
    chartframeResize();
}

void dash::chartframeResize() {
    if (!dataformLoaded()) return;
    Dataform& d = dataform();
    // Both areas must exist before either is sized.
    if (!d.chartframe || !d.DashChart[1] || !d.DashChart[2]) return;
    // All in twips: the frame counts at least 350; the areas take what the bar leaves.
    const double h = std::max(350.0, pixelsToTwips(d.chartframe->height()));
    const int width = d.chartframe->width();
    // h is at least 350, so the height cannot go below 0. At 96 dots per inch a frame of 200
    // pixels is 3000 twips; 2650 remain, which is 177 pixels.
    const int height = twipsToPixels(h - 350);
    for (int n = 1; n <= 2; ++n) {
        QGroupBox* g = d.DashChart[n];
        g->resize(width, height);
        // Hidden charts are sized as well, so one shown later already fits its area.
        if (AxisChart* a = emul().chartaxis[n]) a->resize(g->size());
        if (PieChart* p = emul().chartpie[n]) p->resize(g->size());
    }
}

// Index 1 shows the first area and any other index the second, so exactly one of the two is left
// visible.
void chartbar_Execute(CommandBarControl* control) {
    if (!control) return;
    Dataform& d = dataform();
    const bool first = control->index() == 1;
    d.DashChart[1]->setVisible(first);
    d.DashChart[2]->setVisible(!first);
}

// Fetches the report behind a chart and opens it. Each stage depends on the one before, so a
// failed step ends the click.
void chartdrill_Click(int index) {
    EMULMAIN& e = emul();
    Dataform& d = dataform();
    Operation op(QStringLiteral("chartdrill_Click"));
    // 1
    const QString path = dash::chartDrillPath(index);
    if (path.isEmpty()) return;
    // 2. the report from the host into the work folder
    QString name;
    if (!op.step([&] { name = copyuvfile(path, e.workfolder); })) return;
    // 3. the ODBC set-up of the report's folder, when the path names one
    const qsizetype slash = path.lastIndexOf(QLatin1Char('\\'));
    if (slash >= 0) {
        int ok = 0;
        // The folder is the path up to its last backslash, without it: "A\B\R" checks "A\B". A
        // path with no backslash skips this stage.
        if (!op.step([&] { ok = Checkodbc(path.left(slash)); })) return;
        if (ok != 1) return;
    }
    // 4 to 6
    d.setCursor(Qt::WaitCursor);
    // A step can succeed and still yield no file, so the name itself is tested before it is joined
    // to the work folder.
    if (name.isEmpty() || name == QLatin1String("ERROR")) {
        // The copy failed and said so: nothing to open.
        d.unsetCursor();
        return;
    }
    op.step([&] { dash::openReport(e.workfolder + QLatin1Char('/') + name, win1252ToString(e.commandarg)); });
}
