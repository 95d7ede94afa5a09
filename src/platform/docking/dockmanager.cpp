#include "platform/docking/dockmanager.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLayout>
#include <QMainWindow>
#include <QSaveFile>
#include <QScrollArea>
#include <QTabBar>
#include <QSet>
#include <QStyle>
#include <QTimer>

#include <algorithm>

namespace {
constexpr quint32 stateMagic = 0x514b4450;  // "QKDP"
constexpr quint32 stateVersion = 1;

// Counts the manager's own changes so that the notices they cause are not taken for
// the operator's.
struct CodeChange {
    explicit CodeChange(int& d) : depth(d) { ++depth; }
    ~CodeChange() { --depth; }
    int& depth;
};

Qt::DockWidgetArea areaOf(int direction) {
    switch (direction) {
    case DockManager::Right: return Qt::RightDockWidgetArea;
    case DockManager::Top: return Qt::TopDockWidgetArea;
    case DockManager::Bottom: return Qt::BottomDockWidgetArea;
    default: return Qt::LeftDockWidgetArea;
    }
}
}  // namespace

// ---------------------------------------------------------------- DockPane

DockPane::DockPane(int id, DockManager* m, QWidget* parent) : QDockWidget(parent), paneId(id), manager(m) {
    setObjectName(QStringLiteral("pane%1").arg(id));
    setFeatures(DockWidgetClosable | DockWidgetMovable | DockWidgetFloatable);
    setProperty("paneId", id);
}

void DockPane::setClosed(bool c) {
    CodeChange change(manager->codeDepth);
    if (manager->building) {
        isClosed = c;  // shown or hidden once the layout is placed (groups need every pane)
        return;
    }
    if (c) {
        const bool wasShown = !isClosed && isVisible();
        isClosed = true;
        hide();
        if (wasShown) manager->raiseAction(DockManager::ActionHidden, this);
    } else {
        const bool was = isClosed;
        isClosed = false;
        if (was || isHidden()) show();
        if (was && isWorking) manager->growWorkingPane(this);
    }
    manager->clampAll();
}

void DockPane::select() {
    if (isClosed) return;
    if (manager->building) {
        manager->pendingSelects.append(this);  // tab groups exist once the layout is placed
        return;
    }
    CodeChange change(manager->codeDepth);
    raise();
}

void DockPane::hidePane() {
    isHiddenPane = true;
    toggleViewAction()->setVisible(false);
    setClosed(true);
}

void DockPane::setTitle(const QString& t) { setWindowTitle(t); }

namespace {
// Holds a box in its pane without passing the box's minimum size on to the pane: the
// box follows the holder's size down to its own minimum and is cut at the holder's
// edge below that.
class ClipHolder : public QWidget {
public:
    ClipHolder(QWidget* parent, QWidget* b) : QWidget(parent), box(b) {
        b->setParent(this);
        b->move(0, 0);
    }
    QSize sizeHint() const override { return box ? box->sizeHint() : QWidget::sizeHint(); }
    QSize minimumSizeHint() const override { return {1, 1}; }

protected:
    void resizeEvent(QResizeEvent* e) override {
        QWidget::resizeEvent(e);
        if (box) box->setGeometry(QRect(QPoint(0, 0), size().expandedTo(box->minimumSizeHint()).expandedTo(box->minimumSize())));
    }

private:
    QPointer<QWidget> box;
};
}  // namespace

void DockPane::attachBox(QWidget* b) {
    if (b && hosted == b) return;
    // A scroll area or holder of ours round the box before goes with it.
    if (QWidget* holder = scroller.data()) {
        if (auto* scroll = qobject_cast<QScrollArea*>(holder)) scroll->takeWidget();  // leaves it without a parent
        if (hosted && (!hosted->parentWidget() || hosted->parentWidget() == holder)) {
            hosted->hide();
            hosted->setParent(this);
        }
        setWidget(nullptr);
        holder->deleteLater();
    }
    hosted = b;
    if (!b) {
        setWidget(nullptr);
        return;
    }
    if (b->property("scrollsInPane").toBool()) {
        auto* scroll = new QScrollArea(this);
        scroll->setObjectName(b->objectName() + QStringLiteral("Scroll"));
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        scroll->setWidget(b);
        scroller = scroll;
        setWidget(scroll);
    } else if (b->property("clipsInPane").toBool()) {
        auto* holder = new ClipHolder(this, b);
        holder->setObjectName(b->objectName() + QStringLiteral("Holder"));
        scroller = holder;
        setWidget(holder);
    } else {
        setWidget(b);
    }
    b->show();
}

void DockPane::setMinTrackSize(QSize s) {
    minBound = s;
    manager->clampAll();
}

void DockPane::setMaxTrackSize(QSize s) {
    maxBound = s;
    manager->clampAll();
}

void DockPane::setLeastWidth(std::function<int()> width) {
    least = std::move(width);
    manager->clampAll();
}

void DockPane::clampBounds(QSize area, double widthShare, double heightShare, int leastWidth) {
    const int aw = qMax(0, area.width());
    const int ah = qMax(0, area.height());
    // At least a pixel: a zero minimum would let the box's own minimum decide instead.
    auto lower = [](int bound, double share, int room) {
        return qMax(1, qMin(int(qMax(0, bound) * qBound(0.0, share, 1.0)), room));
    };
    const int minW = qMax(lower(minBound.width(), widthShare, aw), qMin(qMin(leastWidth, minBound.width()), aw));
    const int minH = lower(minBound.height(), heightShare, ah);
    setMinimumSize(minW, minH);
    // A docked working pane takes what the others leave.
    if (isWorking && !isFloating()) {
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        return;
    }
    const int maxW = maxBound.width() > 0 ? qMax(minW, qMin(maxBound.width(), aw)) : QWIDGETSIZE_MAX;
    const int maxH = maxBound.height() > 0 ? qMax(minH, qMin(maxBound.height(), ah)) : QWIDGETSIZE_MAX;
    setMaximumSize(maxW, maxH);
}

void DockPane::closeEvent(QCloseEvent* e) {
    if (manager->codeDepth == 0 && manager->raiseAction(DockManager::ActionClosing, this)) {
        e->ignore();
        return;
    }
    if (!e->isAccepted()) return;
    const bool wasShown = !isClosed && isVisible();
    isClosed = true;
    QDockWidget::closeEvent(e);
    if (wasShown && manager->codeDepth == 0) manager->raiseAction(DockManager::ActionHidden, this);
}

// ---------------------------------------------------------------- DockManager

DockManager::DockManager(QMainWindow* w) : QObject(w), win(w) {
    // Operator drops onto another pane are refused up front; code still makes groups.
    win->setDockOptions((win->dockOptions() | QMainWindow::AllowNestedDocks) & ~QMainWindow::AllowTabbedDocks);
    win->installEventFilter(this);
}

DockManager::~DockManager() = default;

void DockManager::beginLayout() {
    building = true;
    collected.clear();
    attachments.clear();
}

DockPane* DockManager::createPane(int id, int width, int height, int direction, DockPane* neighbour) {
    if (DockPane* old = findPane(id)) destroyPane(old->id());
    auto* pane = new DockPane(id, this, win);
    byId.insert(id, pane);
    connect(pane, &QDockWidget::visibilityChanged, this, [this, pane](bool v) { paneVisibility(pane, v); });
    connect(pane, &QDockWidget::topLevelChanged, this, [this, pane](bool f) { paneTopLevel(pane, f); });
    connect(pane, &QDockWidget::dockLocationChanged, this,
            [this, pane](Qt::DockWidgetArea a) { paneArea(pane, a); });
    connect(pane->toggleViewAction(), &QAction::triggered, this, [this, pane](bool on) {
        // The pane list of the docking area's context menu.
        if (codeDepth > 0) return;
        if (on) {
            if (raiseAction(ActionOpening, pane)) {
                pane->setClosed(true);
                return;
            }
            pane->isClosed = false;
            raiseAction(ActionShown, pane);
            if (pane->workingPane()) growWorkingPane(pane);
        } else {
            if (raiseAction(ActionClosing, pane)) {
                CodeChange change(codeDepth);
                pane->show();
                return;
            }
            pane->isClosed = true;
            raiseAction(ActionHidden, pane);
        }
    });
    Placement p{pane, QSize(width, height), direction, neighbour};
    if (building)
        collected.append(p);
    else
        place(p);
    pane->clampBounds(win->size());
    return pane;
}

DockPane* DockManager::findPane(int id) const { return byId.value(id).data(); }

QList<DockPane*> DockManager::panes() const {
    QList<DockPane*> out;
    for (const auto& p : byId)
        if (p) out.append(p.data());
    std::sort(out.begin(), out.end(), [](DockPane* a, DockPane* b) { return a->id() < b->id(); });
    return out;
}

void DockManager::attach(DockPane* pane, DockPane* target) {
    if (!pane || !target || pane == target) return;
    if (building) {
        attachments.append(qMakePair(QPointer<DockPane>(pane), QPointer<DockPane>(target)));
        return;
    }
    CodeChange change(codeDepth);
    win->tabifyDockWidget(target, pane);
    watchTabBars();
}

void DockManager::destroyPane(int id) {
    DockPane* pane = findPane(id);
    byId.remove(id);
    if (!pane) return;
    CodeChange change(codeDepth);
    // The hosted box outlives its pane.
    if (QWidget* b = pane->box()) {
        b->hide();
        b->setParent(win);
    }
    lastArea.remove(pane);
    win->removeDockWidget(pane);
    delete pane;
}

void DockManager::floatPane(DockPane* pane, int left, int top, int width, int height) {
    if (!pane) return;
    CodeChange change(codeDepth);
    pane->setProperty("codeFloated", true);
    pane->setFloating(true);
    pane->setGeometry(left, top, qMax(1, width), qMax(1, height));
}

void DockManager::dockPane(DockPane* pane, int width, int height, int direction, DockPane* neighbour) {
    if (!pane) return;
    CodeChange change(codeDepth);
    pane->setFloating(false);
    place(Placement{pane, QSize(width, height), direction, neighbour});
    applySizes({Placement{pane, QSize(width, height), direction, neighbour}});
}

void DockManager::place(const Placement& p) {
    CodeChange change(codeDepth);
    DockPane* pane = p.pane;
    if (!pane) return;
    if (p.neighbour && p.neighbour != pane && win->dockWidgetArea(p.neighbour) != Qt::NoDockWidgetArea) {
        const Qt::Orientation o = (p.direction == Left || p.direction == Right) ? Qt::Horizontal : Qt::Vertical;
        win->splitDockWidget(p.neighbour, pane, o);
        // Qt puts the new pane after its neighbour; for "left of" and "above" the
        // neighbour moves after it (only while the neighbour is in no tab group).
        if ((p.direction == Left || p.direction == Top) && win->tabifiedDockWidgets(p.neighbour).isEmpty())
            win->splitDockWidget(pane, p.neighbour, o);
        lastArea[p.neighbour] = win->dockWidgetArea(p.neighbour);
    } else {
        const Qt::DockWidgetArea area = areaOf(p.direction);
        const Qt::Orientation o =
            (area == Qt::LeftDockWidgetArea || area == Qt::RightDockWidgetArea) ? Qt::Horizontal : Qt::Vertical;
        win->addDockWidget(area, pane, o);
    }
    lastArea[pane] = win->dockWidgetArea(pane);
}

void DockManager::realize() {
    if (!building) return;
    building = false;
    CodeChange change(codeDepth);
    QSet<DockPane*> attached;
    for (const auto& a : attachments)
        if (a.first) attached.insert(a.first);
    // Panes against a side: the last one created is the outermost. Qt appends new
    // panes on the inner side of the left area and the outer side of the right one.
    QList<Placement> sides, beside;
    for (const Placement& p : collected) {
        if (!p.pane || attached.contains(p.pane)) continue;
        (p.neighbour ? beside : sides).append(p);
    }
    for (int i = int(sides.size()) - 1; i >= 0; --i)
        if (sides[i].direction == Left) place(sides[i]);
    for (const Placement& p : sides)
        if (p.direction != Left) place(p);
    for (const Placement& p : beside) place(p);
    for (const auto& a : attachments) {
        if (!a.first || !a.second) continue;
        Qt::DockWidgetArea area = win->dockWidgetArea(a.second);
        if (area == Qt::NoDockWidgetArea) area = Qt::LeftDockWidgetArea;
        if (win->dockWidgetArea(a.first) == Qt::NoDockWidgetArea) win->addDockWidget(area, a.first);
        win->tabifyDockWidget(a.second, a.first);
        lastArea[a.first] = win->dockWidgetArea(a.first);
    }
    QList<Placement> sized;
    for (const Placement& p : collected)
        if (p.pane && !attached.contains(p.pane)) sized.append(p);
    applySizes(sized);
    for (const Placement& p : collected)
        if (p.pane && p.pane->closed()) p.pane->hide();
    for (const auto& a : attachments)
        if (a.first && a.first->closed()) a.first->hide();
    for (const auto& p : pendingSelects)
        if (p && !p->closed()) p->raise();
    pendingSelects.clear();
    collected = sized;  // sizes are applied again after the first layout pass
    attachments.clear();
    if (QWidget* c = win->centralWidget()) c->hide();  // the panes take the whole area
    clampAll();
    watchTabBars();
}

void DockManager::applySizes(const QList<Placement>& list) {
    QList<QDockWidget*> docks;
    QList<int> widths, heights;
    for (const Placement& p : list) {
        if (!p.pane || p.pane->isFloating() || p.pane->closed()) continue;
        docks.append(p.pane);
        widths.append(qMax(1, p.size.width()));
        heights.append(qMax(1, p.size.height()));
    }
    if (docks.isEmpty()) return;
    CodeChange change(codeDepth);
    win->resizeDocks(docks, widths, Qt::Horizontal);
    win->resizeDocks(docks, heights, Qt::Vertical);
}

QList<DockPane*> DockManager::tabGroup(DockPane* pane) const {
    QList<DockPane*> out;
    if (!pane) return out;
    out.append(pane);
    auto add = [&](QDockWidget* d) {
        auto* p = qobject_cast<DockPane*>(d);
        if (p && !out.contains(p)) out.append(p);
    };
    for (QDockWidget* d : win->tabifiedDockWidgets(pane)) add(d);
    // Qt may leave a closed pane out of its own group's list: ask the others too.
    for (DockPane* q : panes()) {
        if (q == pane || !win->tabifiedDockWidgets(q).contains(pane)) continue;
        add(q);
        for (QDockWidget* d : win->tabifiedDockWidgets(q)) add(d);
    }
    std::sort(out.begin(), out.end(), [](DockPane* a, DockPane* b) { return a->id() < b->id(); });
    return out;
}

QTabBar* DockManager::tabBarOf(DockPane* pane) const {
    for (QTabBar* bar : win->findChildren<QTabBar*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (!bar->isVisibleTo(win) && bar->count() == 0) continue;
        for (int i = 0; i < bar->count(); ++i)
            if (bar->tabData(i).value<quintptr>() == quintptr(static_cast<QDockWidget*>(pane))) return bar;
    }
    return nullptr;
}

DockPane* DockManager::currentTab(DockPane* pane) const {
    if (!pane || pane->closed()) return nullptr;
    QTabBar* bar = tabBarOf(pane);
    if (!bar) return pane;
    const int i = bar->currentIndex();
    auto* w = reinterpret_cast<QDockWidget*>(bar->tabData(i).value<quintptr>());
    for (DockPane* p : tabGroup(pane))
        if (static_cast<QDockWidget*>(p) == w) return p;
    return pane;
}

void DockManager::watchTabBars() {
    for (QTabBar* bar : win->findChildren<QTabBar*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (tabFont && !bar->property("paneLook").toBool()) {
            bar->setProperty("paneLook", true);
            bar->setFont(*tabFont);
            QPalette pal = bar->palette();
            pal.setColor(QPalette::Window, tabColor);
            pal.setColor(QPalette::Button, tabColor);
            bar->setPalette(pal);
        }
        if (bar->property("paneWatch").toBool()) continue;
        bar->setProperty("paneWatch", true);
        // A narrow group shortens its tabs' titles and scrolls them rather than
        // asking for the room of all of them.
        bar->setElideMode(Qt::ElideRight);
        bar->setUsesScrollButtons(true);
        auto paneAt = [this, bar](int index) -> DockPane* {
            if (index < 0 || index >= bar->count()) return nullptr;
            auto* w = reinterpret_cast<QDockWidget*>(bar->tabData(index).value<quintptr>());
            for (const auto& p : byId)
                if (p && static_cast<QDockWidget*>(p.data()) == w) return p.data();
            return nullptr;
        };
        // A click on the tab that is already shown; a click on another tab brings that
        // pane forward in place of the one shown.
        connect(bar, &QTabBar::tabBarClicked, this, [this, bar, paneAt](int index) {
            if (index < 0) return;
            if (index == bar->currentIndex()) {
                if (DockPane* p = paneAt(index)) raiseAction(ActionReselected, p);
                return;
            }
            bar->setProperty("clickedFrom", QVariant::fromValue(quintptr(paneAt(bar->currentIndex()))));
            bar->setProperty("clickedTab", index);
        });
        connect(bar, &QTabBar::currentChanged, this, [this, bar, paneAt](int index) {
            const QVariant clicked = bar->property("clickedTab");
            const auto from = bar->property("clickedFrom").value<quintptr>();
            bar->setProperty("clickedTab", QVariant());
            if (!clicked.isValid() || clicked.toInt() != index) return;
            QPointer<DockPane> to = paneAt(index);
            for (const auto& p : byId)
                if (p && quintptr(p.data()) == from) raiseAction(ActionHidden, p);
            if (to) raiseAction(ActionShown, to);
        });
    }
}

bool DockManager::raiseAction(int action, DockPane* pane) {
    if (!actionHandler || !pane) return false;
    bool cancel = false;
    QPointer<DockPane> guard(pane);
    actionHandler(action, pane, cancel);
    return cancel && guard;
}

void DockManager::paneVisibility(DockPane*, bool) {
    // Tab bars come and go with the groups; the actions come from what brought a pane
    // forward or took it away (select, close, a tab or the pane list), not from every
    // change of visibility (a pane comes into view when another of its group closes).
    watchTabBars();
}

void DockManager::growWorkingPane(DockPane* pane) {
    QPointer<DockPane> p(pane);
    QTimer::singleShot(0, this, [this, p] {
        if (!p || p->closed() || p->isFloating() || building) return;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        CodeChange change(codeDepth);
        // As wide as the others' lower bounds leave it.
        win->resizeDocks({p.data()}, {qMax(win->width(), 1)}, Qt::Horizontal);
    });
}

void DockManager::paneTopLevel(DockPane* pane, bool floating) {
    if (codeDepth > 0 || !floating) return;
    pane->setProperty("codeFloated", false);
    const bool cancel = raiseAction(ActionFloating, pane);
    QPointer<DockPane> p(pane);
    if (pane->property("codeFloated").toBool()) {
        // The handler floated the pane itself: keep its place once the drag is over.
        const QRect at = pane->geometry();
        QTimer::singleShot(0, this, [this, p, at] {
            if (!p) return;
            CodeChange change(codeDepth);
            p->setFloating(true);
            p->setGeometry(at);
        });
    } else if (cancel) {
        QTimer::singleShot(0, this, [this, p] {
            if (!p) return;
            CodeChange change(codeDepth);
            p->setFloating(false);
        });
    }
}

void DockManager::paneArea(DockPane* pane, Qt::DockWidgetArea area) {
    const Qt::DockWidgetArea before = lastArea.value(pane, Qt::NoDockWidgetArea);
    if (codeDepth > 0 || building || before == Qt::NoDockWidgetArea || before == area) {
        lastArea[pane] = area;
        return;
    }
    if (raiseAction(ActionDocking, pane)) {
        QPointer<DockPane> p(pane);
        QTimer::singleShot(0, this, [this, p, before] {
            if (!p) return;
            CodeChange change(codeDepth);
            win->addDockWidget(before, p);
            lastArea[p] = before;
        });
        return;
    }
    lastArea[pane] = area;
}

void DockManager::clampAll() {
    if (clamping) return;
    clamping = true;
    const QSize area = room ? room() : win->size();
    for (DockPane* p : panes())
        if (p->isFloating()) p->clampBounds(area);
    fitLowerBounds(area);
    // The room changed or panes came and went: the working pane takes what is left.
    for (DockPane* p : panes())
        if (p->workingPane() && !p->closed() && !p->isFloating()) growWorkingPane(p);
    clamping = false;
}

void DockManager::fitLowerBounds(QSize area) {
    QList<DockPane*> docked;
    for (DockPane* p : panes())
        if (!p->isFloating()) docked.append(p);
    if (docked.isEmpty() || !win->layout()) return;
    // How far the lower bounds give way, as one number t from 0 (not at all) to 4 (all
    // of them to nothing): up to 1 the other panes' bounds shrink to their floor, up to 2
    // the working panes' bounds to nothing, up to 3 the others' the rest of the way. No
    // pane gets narrower than its controls and tabs need (wholeWidth) until then; from 2
    // to 3 the other panes give that up, from 3 to 4 the working panes (the terminal's
    // columns at its smallest font) last.
    struct Shares {
        double other, working, otherWhole, workingWhole;
    };
    auto shares = [](double t, double floor) -> Shares {
        if (t <= 1) return {1 - t * (1 - floor), 1, 1, 1};
        if (t <= 2) return {floor, 2 - t, 1, 1};
        if (t <= 3) return {floor * (3 - t), 0, 3 - t, 1};
        return {0, 0, 0, 4 - t};
    };
    double widthT = 0, heightT = 0, widthFloor = 1, heightFloor = 1;
    QHash<DockPane*, int> whole;
    for (DockPane* p : docked) whole[p] = wholeWidth(p);
    auto apply = [&] {
        const Shares w = shares(widthT, widthFloor), h = shares(heightT, heightFloor);
        for (DockPane* p : docked) {
            const bool working = p->workingPane();
            p->clampBounds(area, working ? w.working : w.other, working ? h.working : h.other,
                           int(whole.value(p) * (working ? w.workingWhole : w.otherWhole)));
        }
    };
    auto need = [&] {
        apply();
        win->layout()->invalidate();
        return win->layout()->minimumSize();
    };
    // The others give way until together they ask for no more than a third of the room;
    // their floor is found with the working panes out of the way.
    auto floorFor = [&](double& t, double& floor, int roomLength, bool across) {
        t = 2;
        floor = 1;
        const QSize others = need();
        const int length = across ? others.width() : others.height();
        floor = length > 0 ? qBound(0.0, roomLength / 3.0 / length, 1.0) : 1.0;
    };
    // The least giving way at which the window's minimum fits the room.
    auto search = [&](double& t, int roomLength, bool across) {
        auto fits = [&] {
            const QSize n = need();
            return (across ? n.width() : n.height()) <= roomLength;
        };
        t = 0;
        if (fits()) return;
        double lo = 0, hi = 4;
        for (int i = 0; i < 10; ++i) {
            t = (lo + hi) / 2;
            if (fits())
                hi = t;
            else
                lo = t;
        }
        t = hi;
    };
    // Most windows have room for every bound as it stands.
    const QSize full = need();
    if (full.width() <= area.width() && full.height() <= area.height()) return;
    if (full.width() > area.width()) {
        floorFor(widthT, widthFloor, area.width(), true);
        widthT = 0;
    }
    if (full.height() > area.height()) {
        floorFor(heightT, heightFloor, area.height(), false);
        heightT = 0;
    }
    if (full.width() > area.width()) search(widthT, area.width(), true);
    if (full.height() > area.height()) search(heightT, area.height(), false);
    apply();
}

int DockManager::wholeWidth(DockPane* pane) const {
    int width = pane->leastWidth();
    // The least width is its box's: the pane's frame round the box comes on top.
    if (width > 0) {
        const QWidget* inner = pane->widget();
        width += inner && inner->width() > 0 && pane->width() > inner->width()
                     ? pane->width() - inner->width()
                     : 2 * pane->style()->pixelMetric(QStyle::PM_DockWidgetFrameWidth, nullptr, pane);
    }
    // The tabs of a group at their whole width (the strip shortens them only when the
    // window has no more room).
    if (tabGroup(pane).size() > 1)
        if (QTabBar* bar = tabBarOf(pane)) width = qMax(width, bar->sizeHint().width());
    return width;
}

void DockManager::setTabLook(const QFont& font, const QColor& color) {
    tabFont = font;
    tabColor = color;
    for (QTabBar* bar : win->findChildren<QTabBar*>(QString(), Qt::FindDirectChildrenOnly)) bar->setProperty("paneLook", false);
    watchTabBars();
}

bool DockManager::eventFilter(QObject* watched, QEvent* event) {
    if (watched == win) {
        if (event->type() == QEvent::Resize) clampAll();
        if (event->type() == QEvent::Show && (!shownOnce || !pendingPath.isEmpty())) scheduleFlush();
    }
    return QObject::eventFilter(watched, event);
}

// ---------------------------------------------------------------- saved layouts

bool DockManager::saveState(const QString& path, const QString& key) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFileInfo dir(QFileInfo(path).absolutePath());
    if (!dir.isDir() || !dir.isWritable()) return false;
    pendingPath = path;
    pendingKey = key;
    if (win->isVisible()) scheduleFlush();
    return true;
}

void DockManager::scheduleFlush() {
    QTimer::singleShot(0, this, [this] {
        if (!win->isVisible()) return;  // the next show saves
        // After Qt's layout pass: the sizes asked for (once), then a pending save.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        if (!shownOnce) {
            shownOnce = true;
            applySizes(collected);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        }
        flushSave();
    });
}

void DockManager::flushSave() {
    if (pendingPath.isEmpty()) return;
    const QString path = pendingPath;
    const QString key = pendingKey;
    pendingPath.clear();
    pendingKey.clear();
    writeState(path, key);
}

void DockManager::writeState(const QString& path, const QString& key) {
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out.setVersion(QDataStream::Qt_6_4);
        QList<int> closedIds, hiddenIds;
        for (DockPane* p : panes()) {
            if (p->closed()) closedIds.append(p->id());
            if (p->hiddenPane()) hiddenIds.append(p->id());
        }
        out << stateMagic << stateVersion << key << closedIds << hiddenIds << win->saveState(int(stateVersion));
    }
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return;
    f.write(bytes);
    f.commit();
}

bool DockManager::restoreState(const QString& path, const QString& key) {
    flushSave();
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return false;
    QDataStream in(f.readAll());
    in.setVersion(QDataStream::Qt_6_4);
    quint32 magic = 0, version = 0;
    QString savedKey;
    QList<int> closedIds, hiddenIds;
    QByteArray qtState;
    in >> magic >> version >> savedKey >> closedIds >> hiddenIds >> qtState;
    if (in.status() != QDataStream::Ok || magic != stateMagic || version != stateVersion || savedKey != key)
        return false;
    CodeChange change(codeDepth);
    if (!win->restoreState(qtState, int(stateVersion))) return false;
    for (DockPane* p : panes()) {
        p->isClosed = closedIds.contains(p->id());
        if (p->isClosed && !p->isHidden()) p->hide();
        if (hiddenIds.contains(p->id())) p->hidePane();
        lastArea[p] = win->dockWidgetArea(p);
    }
    clampAll();
    watchTabBars();
    return true;
}
