#pragma once
// Docking panes on a QMainWindow: each pane is a QDockWidget named "pane<id>" that
// hosts one box. The manager keeps what Qt does not: the pane's id, its closed flag
// (Qt also hides tabs that are not current), size bounds, an option value, and the
// action codes the pane handler sees. Layouts are built as a list of operations
// realised in one go (splits first, then tab groups), and saved to or restored from a
// file.
//
// Sizes: every docked pane with its title bar stays inside the window. A docked pane's
// lower bound gives way as far as the window needs: the other panes' first, a working
// pane's (setWorkingPane: the application, the terminal) last. A docked working pane
// has no upper bound: it takes the room the others leave when it opens. No pane gives
// way below the width its controls need (setLeastWidth) until every bound but those has.
//
// A box whose property "scrollsInPane" is true sits in a scroll area of its pane: it
// follows the pane's size but never gets smaller than its own minimum size, and the
// pane scrolls instead. With "clipsInPane" the same without scroll bars: what does not
// fit is cut at the pane's edge (a pane's bar is not squeezed).
#include <QDockWidget>
#include <QPointer>
#include <QSize>
#include <QFont>
#include <functional>
#include <optional>

class QMainWindow;
class QTabBar;
class DockManager;

class DockPane : public QDockWidget {
    Q_OBJECT
public:
    DockPane(int id, DockManager* manager, QWidget* parent);

    int id() const { return paneId; }
    // Closed: not shown at all (a tab that is merely not current is open).
    bool closed() const { return isClosed; }
    void setClosed(bool closed);
    void close() { setClosed(true); }
    // Makes the pane the shown tab of its group and brings it forward; a closed pane
    // stays closed.
    void select();
    // Hidden panes are closed and stay out of the pane list.
    bool hiddenPane() const { return isHiddenPane; }
    void hidePane();

    void setTitle(const QString& title);
    QString title() const { return windowTitle(); }
    void attachBox(QWidget* box);
    QWidget* box() const { return hosted; }
    // The working area of the window (the application, the terminal): see the header.
    void setWorkingPane(bool working) { isWorking = working; }
    bool workingPane() const { return isWorking; }
    int option() const { return optionValue; }
    void setOption(int value) { optionValue = value; }

    // Logical pixels; a zero or negative dimension means no bound.
    void setMinTrackSize(QSize s);
    void setMaxTrackSize(QSize s);
    QSize minTrackSize() const { return minBound; }
    QSize maxTrackSize() const { return maxBound; }
    // The width below which the pane's box no longer shows its controls whole, read
    // each time the bounds are applied (it follows the box's font): the lower bound gives
    // way down to it, and below it only when the window has no other room.
    void setLeastWidth(std::function<int()> width);
    int leastWidth() const { return least ? qMax(0, least()) : 0; }
    // Applies the bounds clamped to area: the lower bound scaled by the shares (how far
    // it gives way) but not below leastWidth (the least width as far as it gives way),
    // the upper bound only while the pane floats.
    void clampBounds(QSize area, double widthShare = 1.0, double heightShare = 1.0, int leastWidth = 0);

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    friend class DockManager;
    int paneId;
    DockManager* manager;
    bool isClosed = false;
    bool isHiddenPane = false;
    int optionValue = 0;
    QSize minBound;
    QSize maxBound;
    std::function<int()> least;
    bool isWorking = false;
    QPointer<QWidget> hosted;
    QPointer<QWidget> scroller;  // the scroll area or holder round a box that scrolls or is cut in its pane
};

class DockManager : public QObject {
    Q_OBJECT
public:
    // The codes the action handler gets.
    enum Action {
        ActionClosing = 4,      // the operator closes a pane
        ActionAttaching = 6,    // the operator drops a pane onto another
        ActionFloating = 8,     // a docked pane is floated by the operator
        ActionOpening = 13,     // a closed pane is opened from the pane list
        ActionReselected = 14,  // a shown pane is selected again
        // The operator brought a pane forward: clicked its tab or opened it from the pane
        // list. Not when code selects it, nor when it only comes into view because
        // another pane of its group was closed or the window was shown.
        ActionShown = 15,
        ActionDocking = 16,     // a pane is moved to another side
        // A pane goes out of view because it was closed or the operator clicked another
        // tab of its group.
        ActionHidden = 17,
    };
    enum Direction { Left = 0, Right = 1, Top = 2, Bottom = 3 };

    explicit DockManager(QMainWindow* window);
    ~DockManager() override;

    QMainWindow* window() const { return win; }

    // Starts collecting a layout: panes created until realize() are placed then.
    void beginLayout();
    // Places the collected panes (splits, then tab groups) and applies their sizes.
    void realize();
    bool collecting() const { return building; }

    // A new open pane: against the window's side, or beside the neighbour.
    DockPane* createPane(int id, int width, int height, int direction, DockPane* neighbour);
    DockPane* findPane(int id) const;
    QList<DockPane*> panes() const;
    // Joins pane to target's tab group.
    void attach(DockPane* pane, DockPane* target);
    void destroyPane(int id);
    // Floats the pane at left, top with width by height.
    void floatPane(DockPane* pane, int left, int top, int width, int height);
    // Docks the pane as createPane places a new one.
    void dockPane(DockPane* pane, int width, int height, int direction, DockPane* neighbour);

    // The panes in the same tab group as pane (pane included; itself alone when none).
    QList<DockPane*> tabGroup(DockPane* pane) const;
    // The shown tab of pane's group.
    DockPane* currentTab(DockPane* pane) const;

    // The layout saved into or restored from path. A save before the window's first
    // layout pass is written once that pass has run. False when the file cannot be
    // written or read.
    bool saveState(const QString& path, const QString& key);
    bool restoreState(const QString& path, const QString& key);
    bool savePending() const { return !pendingPath.isEmpty(); }
    // Writes a pending save now.
    void flushSave();

    // Called for every action: code, pane and a cancel flag (false on entry).
    std::function<void(int action, DockPane* pane, bool& cancel)> actionHandler;

    // Re-applies every pane's bounds to the room the window has.
    void clampAll();
    // The room the window has for its panes (its own size unless set): when the window
    // sits in a parent that grows with the window's minimum size, the parent's room.
    std::function<QSize()> room;
    // The font and colour of the tab strips of pane groups.
    void setTabLook(const QFont& font, const QColor& color);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class DockPane;
    struct Placement {
        QPointer<DockPane> pane;
        QSize size;
        int direction = 0;
        QPointer<DockPane> neighbour;
    };
    bool raiseAction(int action, DockPane* pane);
    void place(const Placement& p);
    void applySizes(const QList<Placement>& list);
    void watchTabBars();
    void paneVisibility(DockPane* pane, bool visible);
    // The shares of the lower bounds at which the docked panes fit into room.
    void fitLowerBounds(QSize room);
    // A working pane that has just opened takes the room the others leave.
    void growWorkingPane(DockPane* pane);
    void paneTopLevel(DockPane* pane, bool floating);
    void paneArea(DockPane* pane, Qt::DockWidgetArea area);
    void writeState(const QString& path, const QString& key);
    void scheduleFlush();
    QTabBar* tabBarOf(DockPane* pane) const;
    // The width a docked pane needs for its controls and its group's tabs to show whole.
    int wholeWidth(DockPane* pane) const;

    QMainWindow* win;
    QHash<int, QPointer<DockPane>> byId;
    QHash<DockPane*, Qt::DockWidgetArea> lastArea;
    bool building = false;
    QList<Placement> collected;
    QList<QPair<QPointer<DockPane>, QPointer<DockPane>>> attachments;
    int codeDepth = 0;  // > 0 while the manager itself changes panes
    QString pendingPath;
    QString pendingKey;
    bool shownOnce = false;
    QList<QPointer<DockPane>> pendingSelects;
    std::optional<QFont> tabFont;
    QColor tabColor;
    bool clamping = false;
};
