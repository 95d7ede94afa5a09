#pragma once
// The main frame Kez: a multiple-document frame whose child windows are the splash
// Logo, the main child window Dataform and (when shown) the login settings form. It
// carries the status bar of KezBar, the skin framework, the clock and the busy
// indicator, and asks before the operator ends the session.
#include <QMainWindow>
#include <QPointer>

class CommandBars;
class CommandBarsStatusBar;
class QMdiArea;
class QMdiSubWindow;
class QTimer;
class SkinFramework;
class StatusBarPane;

class Kez : public QMainWindow {
    Q_OBJECT
public:
    explicit Kez(QWidget* parent = nullptr);
    ~Kez() override;

    // Status bar positions.
    enum Pane { CompanyPane = 0, MessagePane = 1, DatePane = 2, ProgressPane = 6 };
    CommandBars* KezBar = nullptr;
    SkinFramework* SkinFramework1 = nullptr;
    QTimer* clocktimer = nullptr;
    QTimer* progresstimer = nullptr;
    QMdiArea* clientArea = nullptr;

    CommandBarsStatusBar* statusPanes() const;
    // Pane at position 0..6.
    StatusBarPane* pane(int position) const;
    // Position 1, the program's one message line.
    void setMessage(const QString& text);
    QString message() const;
    // The busy indicator: position 0 and timer on / position 100 and timer off.
    void startBusy();
    void endBusy();

    // Puts a window into the frame's client area as a child window. The caption of a
    // maximised child shows in the frame's title: "frame caption - [child caption]".
    QMdiSubWindow* addChildWindow(QWidget* w, bool maximised, bool fixedBorder);
    // The frame's own caption (without a maximised child's).
    QString ownCaption() const { return ownTitle; }

    // Why the frame is asked to close.
    enum class CloseReason { Operator, ParentClosing, Program, SessionEnd };
    // Answers a close request: true lets the frame close. The operator's own close
    // asks first; any other close runs the clean shutdown without a question.
    bool QueryUnload(CloseReason reason);
    // True while the closing question is up (start-up waits; a second close is ignored).
    bool askingToClose = false;
    // Ends a detached host session and drops the link, once per run.
    void cleanShutdown();

    // The date pane's text: short date, a blank, hh:mm.
    static QString dateTimeText();

    void clocktimer_Timer();
    void progresstimer_Timer();
    void MDIForm_Click();

protected:
    void closeEvent(QCloseEvent* e) override;
    bool event(QEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void Form_Load();
    void showTitle();
    QString ownTitle;
    QPointer<QWidget> titleChild;
    bool settingTitle = false;
};

// The one frame (created and loaded on first use).
Kez& kez();
bool kezLoaded();
// Tests: deletes the frame and every child window so the next use makes fresh ones.
void unloadShellWindows();

// The frame's caption at load: "Kez-Vo Version " major.minor.revision.
QString versionCaption();
// "<major.minor.revision>", the text the version check compares.
QString ownVersionText();
