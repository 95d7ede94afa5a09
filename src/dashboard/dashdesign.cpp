// The dashboard's part of Dataform's design, and its icons.
#include "dashboard/dashboard.h"
#include "dashboard/dashdata.h"
#include "dashboard/dashinternal.h"
#include "dashboard/findpane.h"
#include "dashboard/menupane.h"
#include "dashboard/shortcuts.h"
#include "dashboard/tasks.h"

#include "core/controls.h"
#include "platform/commandbars/commandbars.h"
#include "platform/docking/dockmanager.h"
#include "platform/reportlist/reportlist.h"
#include "shell/dataform.h"

#include <QEvent>
#include <QGroupBox>
#include <QIcon>
#include <QLineEdit>
#include <QMainWindow>
#include <QPainter>
#include <QSvgRenderer>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

static void initKezIcons() { Q_INIT_RESOURCE(kezicons); }

namespace {

// Refits a pane box's list whenever the box changes size.
class FitOnResize : public QObject {
public:
    FitOnResize(QWidget* box, ReportList* list) : QObject(list), list(list) { box->installEventFilter(this); }
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Resize) {
            // The key indicator and task boxes have rules of their own when resized.
            if (list->objectName() == QLatin1String("dashkeylist")) dash::dashkeyResize();
            else if (list->objectName() == QLatin1String("dashtasklist")) dashtaskframeResize();
            else dash::fitList(list);
        }
        return QObject::eventFilter(o, e);
    }

private:
    ReportList* list;
};

// dashinputbox's resize handler: the input box takes the holder's size.
class InputBoxFit : public QObject {
public:
    InputBoxFit(QWidget* box, QWidget* input) : QObject(box), input(input) { box->installEventFilter(this); }
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Resize) input->resize(static_cast<QWidget*>(o)->size());
        return QObject::eventFilter(o, e);
    }

private:
    QWidget* input;
};

ReportList* dashList(QWidget* box, const char* name) {
    auto* l = named<ReportList>(dash::listParent(box), QLatin1String(name));
    new FitOnResize(box, l);
    return l;
}

ReportList* grid(QWidget* parent, const char* name) {
    auto* g = named<ReportList>(parent, QLatin1String(name));
    if (auto* lay = parent->layout()) lay->addWidget(g);
    return g;
}

QWidget* fillBox(QWidget* box) {
    QWidget* client = dash::listParent(box);
    if (!client->layout()) {
        auto* lay = new QVBoxLayout(client);
        lay->setContentsMargins(0, 0, 0, 0);
    }
    return client;
}

}  // namespace

QWidget* dash::listParent(QWidget* box) {
    if (!box) return nullptr;
    QWidget* client = box->findChild<QWidget*>(box->objectName() + QStringLiteral("Client"), Qt::FindDirectChildrenOnly);
    return client ? client : box;
}

const QVector<QIcon>& dashboardIcons() {
    static const QVector<QIcon> icons = [] {
        initKezIcons();
        QVector<QIcon> out;
        for (int i = 0; i <= 8; ++i) {
            // Drawn from the picture at 24 by 24 (the calendar and the plus are larger pictures).
            QSvgRenderer svg(QStringLiteral(":/kezicons/%1.svg").arg(i));
            QPixmap pm(24, 24);
            pm.fill(Qt::transparent);
            QPainter p(&pm);
            svg.render(&p, QRectF(0, 0, 24, 24));
            p.end();
            out.append(QIcon(pm));
        }
        return out;
    }();
    return icons;
}

void buildDashboardDesign(Dataform& d) {
    d.kezicons = dashboardIcons();
    d.dockManager = new DockManager(d.DockingPane1);
    d.dockManager->setObjectName(QStringLiteral("dockManager"));
    d.dockManager->actionHandler = [](int action, DockPane* pane, bool& cancel) {
        dockingpane1_action(action, pane, nullptr, cancel);
    };

    d.dashmenu = dashList(d.MenuFrame, "dashmenu");
    connectMenuPane(d);
    d.dashcutlist = dashList(d.dashcuts, "dashcutlist");
    connectShortcutsPane(d);
    buildFindPanes(d);
    d.dashtasklist = dashList(d.dashtaskframe, "dashtasklist");
    buildTaskPane(d);
    d.dashkeylist = dashList(d.dashkey, "dashkeylist");
    d.DashSessionList = named<ReportList>(d.dashsession, QStringLiteral("DashSessionList"));
    // The dashboard's own lists widen their text columns for the font in use; the lookup
    // grids below keep the host layout's widths, which are saved back to the host.
    for (ReportList* l : {d.dashmenu, d.dashcutlist, d.dashfindlist, d.dashhistlist, d.dashtasklist, d.dashkeylist,
                          d.DashSessionList})
        if (l) l->setWidthsFollowFont(true);
    // The shortcuts' names give way to the pane's width before their buttons do.
    d.dashcutlist->setFitColumn(1);

    // The four lookup grids, empty until their lookups fill them.
    if (QWidget* prodPage = d.ProdTab) {
        d.prodgrid = named<ReportList>(prodPage, QStringLiteral("prodgrid"));
        d.Sales4Grid = named<ReportList>(prodPage, QStringLiteral("Sales4Grid"));
        d.ProdTab->addTab(d.prodgrid, QStringLiteral("Products"));
        d.ProdTab->addTab(d.Sales4Grid, QStringLiteral("Sales History"));
    }
    d.custgrid = grid(fillBox(d.yarcustbox), "custgrid");
    d.vendgrid = grid(fillBox(d.yarvendbox), "vendgrid");

    d.browser = named<QWidget>(d.dashweb, QStringLiteral("browser"));

    // The Charts pane: two chart areas with their drill buttons and chart controls.
    dash::buildChartPane(d);

    // The Key Indicators pane: drill-down, the Settings command, 24-pixel rows.
    QObject::connect(d.dashkeylist, &ReportList::mouseUp, d.dashkeylist, [](Qt::MouseButton b, QPoint pos) {
        dashkeylist_MouseUp(b == Qt::LeftButton ? 1 : b == Qt::RightButton ? 2 : b == Qt::MiddleButton ? 4 : 0,
                            pos.x(), pos.y());
    });
    d.dashkeylist->setRowHeightHook([](int) { return 24; });
    if (d.dashkeybar)
        QObject::connect(d.dashkeybar, &CommandBars::execute, d.dashkeybar,
                         [](CommandBarControl* c) { dashkeybar_Execute(c); });

    new InputBoxFit(d.dashinputbox, d.dashinput);

    QObject::connect(d.DASHTIMER, &QTimer::timeout, &d, [] { Dashtimer(); });
    QObject::connect(d.findtimer, &QTimer::timeout, &d, [] { findtimer(); });
}
