#pragma once
// Command bars: managers holding ordered bars of controls, addressed by position from 1,
// with ids, captions, tooltips, styles, check marks, hosted windows and an action table;
// plus a status bar whose panes are added by id and addressed by position from 0.
// The model is plain; every bar is drawn as a row of Qt widgets in the area of its
// docking position around the content the manager was installed around.
#include <QColor>
#include <QFont>
#include <QHash>
#include <QIcon>
#include <QObject>
#include <QPointer>
#include <QFrame>
#include <QString>
#include <QVector>
#include <optional>

class QAction;
class QBoxLayout;
class QLabel;
class QMenu;
class QProgressBar;
class QWidget;

class CommandBar;
class CommandBars;

// Kinds of control.
enum class BarControlType { Button, Popup, Label, Edit, CheckBox, RadioButton, Custom };

// Docking positions of a bar.
enum BarPosition { BarTop = 0, BarBottom = 1, BarLeft = 2, BarFloating = 4, BarPopup = 5 };

// Control styles.
enum BarControlStyle { ControlStyleAutomatic = 0, ControlStyleIconAndCaption = 3 };

class CommandBarControl : public QObject {
    Q_OBJECT
public:
    BarControlType type() const { return kind; }
    int id() const { return ctlId; }
    void setId(int id);
    QString caption() const { return captionText; }
    void setCaption(const QString& c);
    QString tooltip() const { return tip; }
    void setTooltip(const QString& t);
    int style() const { return ctlStyle; }
    void setStyle(int s);
    int width() const { return editWidth; }  // pixels, 0 automatic (edit boxes)
    void setWidth(int w);
    bool enabled() const { return isEnabled; }
    void setEnabled(bool e);
    bool checked() const { return isChecked; }
    void setChecked(bool c);
    bool visible() const { return isVisible; }
    void setVisible(bool v);
    QString parameter() const { return param; }
    void setParameter(const QString& p) { param = p; }
    bool temporary() const { return isTemporary; }
    // The text of an edit box.
    QString text() const;
    void setText(const QString& t);
    // The window a custom control hosts (reparented into the bar).
    QWidget* hostedWindow() const { return hosted; }
    void setHostedWindow(QWidget* w);

    // The bar holding the control and the control's position in it (from 1).
    CommandBar* parentBar() const { return bar; }
    int index() const;
    // A popup's own bar of controls (created with the popup).
    CommandBar* commandBar() const { return subBar; }

    // Runs the manager's execute notification as a click would.
    void execute();

    // The keyboard focus: the drawn widget is its window's focus widget (also while the
    // window is not the active one).
    bool hasFocus() const;
    void setFocus();

    // The action a button-like control is drawn with (nullptr for labels, edits, custom).
    QAction* action() const { return act; }
    // The widget drawing the control in its bar (nullptr in a popup or a hidden bar).
    QWidget* widget() const { return drawn; }

Q_SIGNALS:
    void changed();

private:
    friend class CommandBar;
    friend class CommandBars;
    CommandBarControl(CommandBar* parent, BarControlType t, int id, const QString& caption, bool temp);
    void sync();

    BarControlType kind;
    int ctlId = 0;
    QString captionText;
    QString tip;
    int ctlStyle = 0;
    int editWidth = 0;
    bool isEnabled = true;
    bool isChecked = false;
    bool isVisible = true;
    bool isTemporary = false;
    QString param;
    QString editText;
    QPointer<QWidget> hosted;
    CommandBar* bar = nullptr;
    CommandBar* subBar = nullptr;
    QAction* act = nullptr;
    QPointer<QWidget> drawn;
};

class CommandBar : public QObject {
    Q_OBJECT
public:
    QString title() const { return barTitle; }
    void setTitle(const QString& t);
    int barId() const { return id; }
    void setBarId(int i) { id = i; }
    // Docking position (BarPosition).
    int position() const { return pos; }
    void setPosition(int p);
    bool visible() const { return isVisible; }
    void setVisible(bool v);
    // The menu-bar kind of bar (drawn like any other row).
    bool isMenuBar() const { return menuBar; }
    void setMenuBar(bool m) { menuBar = m; }

    int count() const { return int(items.size()); }
    // Control at position 1..count(); throws AppError 5 for any other position.
    CommandBarControl* control(int position) const;
    // Adds a control before position `before` (1..count(); any other value appends).
    CommandBarControl* addControl(BarControlType type, int id, const QString& caption, int before = -1,
                                  bool temporary = false);
    void removeControl(int position);
    void clear();

    CommandBars* manager() const { return mgr; }
    // Position of the control holding the keyboard focus (0 when none).
    int focusedPosition() const;
    // The popup this bar belongs to (nullptr for a bar of the manager).
    CommandBarControl* parentControl() const { return owner; }
    // The widget drawing the bar (nullptr for popups' bars).
    QWidget* widget() const { return drawn; }

private:
    friend class CommandBars;
    friend class CommandBarControl;
    CommandBar(CommandBars* m, CommandBarControl* owner, const QString& title, int position);
    void rebuild();
    void fillMenu(QMenu* menu);
    // Something of the bar can be seen: a caption, an icon or a hosted control.
    bool showsAnything() const;

    CommandBars* mgr = nullptr;
    CommandBarControl* owner = nullptr;
    QString barTitle;
    int id = 0;
    int pos = BarTop;
    bool isVisible = true;
    bool menuBar = false;
    bool shown = false;  // what place() last found of showsAnything()
    QVector<CommandBarControl*> items;
    QPointer<QWidget> drawn;
};

// One pane of a command bar status bar.
class StatusBarPane : public QObject {
    Q_OBJECT
public:
    int id() const { return paneId; }
    QString text() const { return paneText; }
    void setText(const QString& t);
    int width() const { return paneWidth; }  // 0 sizes to the text
    void setWidth(int w);
    // Style flags; StretchStyle makes the pane take the free width.
    static constexpr int StretchStyle = 0x08000000;
    int style() const { return paneStyle; }
    void setStyle(int s);
    void setBold(bool b);
    bool bold() const { return isBold; }
    void setTextColor(const QColor& c);
    QColor textColor() const { return fore; }
    void setBackgroundColor(const QColor& c);
    QColor backgroundColor() const { return back; }
    // A progress pane shows a bar with positions 0..100.
    bool hasProgress() const { return progress != nullptr; }
    void setHasProgress(bool p);
    int value() const { return progressValue; }
    void setValue(int v);
    QWidget* widget() const;

private:
    friend class CommandBarsStatusBar;
    StatusBarPane(QObject* parent, int id);
    void applyLook();

    int paneId = 0;
    QString paneText;
    int paneWidth = 0;
    int paneStyle = 0;
    bool isBold = false;
    QColor fore;
    QColor back;
    int progressValue = 0;
    QLabel* label = nullptr;
    QProgressBar* progress = nullptr;
    QWidget* holder = nullptr;
};

// A row of panes along the bottom of a window (its own widget: the host lays it out).
class CommandBarsStatusBar : public QFrame {
    Q_OBJECT
public:
    explicit CommandBarsStatusBar(QWidget* parent = nullptr);
    // Adds a pane at the end (the keyboard indicator ids 59137..59139 show their key).
    StatusBarPane* addPane(int id);
    int paneCount() const { return int(panes.size()); }
    // Pane at position 0..paneCount()-1; throws AppError 5 for any other position.
    StatusBarPane* pane(int position) const;
    StatusBarPane* findPane(int id) const;
    // The text the bar shows in an empty stretching pane.
    void setIdleText(const QString& t);
    QString idleText() const { return idle; }

    static constexpr int CapsLockPane = 59137;
    static constexpr int NumLockPane = 59138;
    static constexpr int ScrollLockPane = 59139;

private:
    friend class StatusBarPane;
    QVector<StatusBarPane*> panes;
    QString idle;
    QBoxLayout* row = nullptr;
};

class CommandBars : public QObject {
    Q_OBJECT
public:
    CommandBars(QObject* parent, const QString& name);
    ~CommandBars() override;

    // Lays `host` out as the bars' areas (top, left, bottom) around `content`.
    void installIn(QWidget* host, QWidget* content);
    QWidget* area(int position) const;

    int count() const { return int(bars.size()); }
    // Bar at position 1..count(); throws AppError 5 for any other position.
    CommandBar* bar(int position) const;
    CommandBar* add(const QString& title, int position);
    // Bar 1.
    CommandBar* activeMenuBar() const;
    // Removes every bar and action.
    void reset();
    void recalcLayout();

    // First control with the id (and the type, unless type is empty) in bar order,
    // looking into popups when recursive; nullptr when none.
    CommandBarControl* findControl(std::optional<BarControlType> type, int id, bool visibleOnly = false,
                                   bool recursive = true) const;

    // Action table: a control with an action's id shows its caption and tooltip.
    struct ActionInfo {
        int id = 0;
        QString caption;
        QString tooltip;
        QString description;
        QString category;
        QString key;
    };
    void addAction(const ActionInfo& a);
    const ActionInfo* action(int id) const;
    int actionCount() const { return int(actions.size()); }
    void clearActions();

    QFont font() const { return barFont; }
    void setFont(const QFont& f);
    void setIcon(int id, const QIcon& icon);
    QIcon icon(int id) const { return icons.value(id); }
    void addIcons(const QHash<int, QIcon>& store);

    // The manager's status bar (created on first use; the host places it).
    CommandBarsStatusBar* statusBar();
    bool statusBarVisible() const { return statusShown; }
    void setStatusBarVisible(bool v);

    // The notification code of an edit box whose text changed (typed or set).
    static constexpr int EditChange = 768;

Q_SIGNALS:
    void execute(CommandBarControl* control);
    // A key pressed while a control of the bar holds the keyboard focus: its Windows
    // key code (a handler may change it; 0 drops the key) and shift state (1 Shift,
    // 2 Ctrl, 4 Alt). In an edit box Tab goes no further than this event: the box
    // does not move the focus by itself.
    void keyDown(CommandBar* bar, int& keyCode, int shift);
    // A control's notification: EditChange on every change of an edit box's text,
    // the program's own changes included.
    void controlNotify(CommandBarControl* control, int code);
    // The right mouse button on a control of a bar or of a popup's menu.
    void controlRightClicked(CommandBarControl* control);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class CommandBar;
    friend class CommandBarControl;
    void place(CommandBar* b);

    QVector<CommandBar*> bars;
    QHash<int, ActionInfo> actions;
    QHash<int, QIcon> icons;
    QFont barFont;
    QPointer<QWidget> areas[3];
    QPointer<QWidget> hiddenHolder;
    QPointer<CommandBarsStatusBar> status;
    bool statusShown = true;
};

// findControl that raises AppError 91 when the control is missing.
CommandBarControl* requireControl(const CommandBars& bars, int id);
