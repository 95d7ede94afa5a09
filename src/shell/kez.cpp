/*
 * Builds and runs the program's main frame, a single window created on first use that holds an MDI
 * area above a status bar. Its constructor ends with the load step, which adds the status panes
 * that the message, clock and progress methods later fetch by position. Two timers drive the clock
 * and the progress pane, and an event filter passes clicks on the empty client area to an input of
 * the Dataform window. Close requests, the end of the desktop session and a quit all meet in
 * cleanShutdown, where an unloadstate of 2 stops a second run.
 */
#include "shell/kez.h"

#include "core/emulmain.h"
#include "core/prompter.h"
#include "core/ui.h"
#include "hostdb/hostdb.h"
#include "link/login.h"
#include "platform/commandbars/commandbars.h"
#include "shell/dataform.h"
#include "shell/skins.h"
#include "shell/yarabout.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDate>
#include <QGuiApplication>
#include <QLineEdit>
#include <QLocale>
#include <QTextEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTime>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// The guarded pointer turns null by itself when the frame is deleted, so kezLoaded() cannot report
// a dead window.
QPointer<Kez>& instance() {
    static QPointer<Kez> k;
    return k;
}
}  // namespace

QString versionCaption() {
    return QStringLiteral("Kez-Vo Version %1.%2.%3").arg(QORBIN_VERSION_MAJOR).arg(QORBIN_VERSION_MINOR).arg(QORBIN_VERSION_PATCH);
}

QString ownVersionText() {
    return QStringLiteral("<%1.%2.%3>").arg(QORBIN_VERSION_MAJOR).arg(QORBIN_VERSION_MINOR).arg(QORBIN_VERSION_PATCH);
}

// The pointer is stored after the constructor has returned, load step included, so kezLoaded()
// still answers false while the frame is being built.
Kez& kez() {
    if (!instance()) {
        auto* k = new Kez();
        instance() = k;
        k->setAttribute(Qt::WA_DeleteOnClose, false);
    }
    return *instance();
}

bool kezLoaded() { return !instance().isNull(); }

// The frame takes the Dataform window down with it, so that pointer is dropped last. With no frame
// loaded, the delete is skipped and the rest still runs.
void unloadShellWindows() {
    unloadYARAbout();
    if (Kez* k = instance().data()) {
        instance() = nullptr;
        delete k;
    }
    forgetDataform();
}

Kez::Kez(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("Kez"));
    setWindowTitle(QStringLiteral("Kez-Vo"));
    setAnimated(false);
    // The design sizes are in twips: at 15 to the pixel this is 792 by 537 pixels, placed at 4,
    // 16.
    setGeometry(twipsToPixels(60), twipsToPixels(240), twipsToPixels(11880), twipsToPixels(8055));

    // The client area with the status bar below it.
    auto* centre = new QWidget(this);
    centre->setObjectName(QStringLiteral("KezCentre"));
    auto* column = new QVBoxLayout(centre);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    clientArea = new QMdiArea(centre);
    clientArea->setObjectName(QStringLiteral("KezClient"));
    clientArea->setBackground(QApplication::palette().brush(QPalette::Dark));
    // Mouse presses on the empty MDI background arrive at the viewport, not at the area itself, so
    // the filter has to sit there.
    clientArea->viewport()->installEventFilter(this);
    column->addWidget(clientArea, 1);
    setCentralWidget(centre);

    KezBar = new CommandBars(this, QStringLiteral("KezBar"));
    SkinFramework1 = new SkinFramework(this);

    clocktimer = new QTimer(this);
    clocktimer->setObjectName(QStringLiteral("clocktimer"));
    setTimerInterval(clocktimer, 60000);
    connect(clocktimer, &QTimer::timeout, this, &Kez::clocktimer_Timer);
    progresstimer = new QTimer(this);
    progresstimer->setObjectName(QStringLiteral("progresstimer"));
    setTimerInterval(progresstimer, 1000);
    connect(progresstimer, &QTimer::timeout, this, &Kez::progresstimer_Timer);

    // The end of the desktop session or a quit request ends the host side cleanly.
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        // Both signals can fire during one ending; the second call finds unloadstate at 2 and
        // returns.
        connect(app, &QGuiApplication::commitDataRequest, this, [this](QSessionManager&) { cleanShutdown(); });
        connect(app, &QCoreApplication::aboutToQuit, this, &Kez::cleanShutdown);
    }

    Form_Load();
}

Kez::~Kez() = default;

void Kez::Form_Load() {
    // 1. caption with the version
    setWindowTitle(versionCaption());
    // 2. the manager's own bar stays off; its status bar is the frame's
    CommandBarsStatusBar* sb = KezBar->statusBar();
    sb->setObjectName(QStringLiteral("KezBarStatus"));
    centralWidget()->layout()->addWidget(sb);
    sb->setVisible(true);
    const QString ready = QStringLiteral("Operator:") + emul().operatorref + QStringLiteral(" Ready");
    // 3. company
    StatusBarPane* p = sb->addPane(100);
    p->setText(QStringLiteral("Brightwell"));
    p->setBold(true);
    p->setTextColor(QColor(64, 100, 176));
    p->setBackgroundColor(QColor(245, 245, 245));
    p->setWidth(0);
    // 4. message
    p = sb->addPane(1001);
    p->setStyle(StatusBarPane::StretchStyle);
    p->setText(ready);
    p->setWidth(0);
    // 5. date and time
    p = sb->addPane(0);
    p->setText(dateTimeText());
    p->setWidth(0);
    // 6. keyboard indicators
    sb->addPane(CommandBarsStatusBar::CapsLockPane);
    sb->addPane(CommandBarsStatusBar::NumLockPane);
    sb->addPane(CommandBarsStatusBar::ScrollLockPane);
    // 7. idle text
    sb->setIdleText(ready);
    // 8.
    setTimerEnabled(clocktimer, true);
    // 9. progress
    p = sb->addPane(103);
    p->setHasProgress(true);
    p->setValue(0);
    p->setWidth(100);
    // 10.
    setTimerEnabled(progresstimer, true);
    // 11.
    DoEvents();
    // 12.
    setMessage(QStringLiteral("Loading KEZ-VO..."));
}

CommandBarsStatusBar* Kez::statusPanes() const { return KezBar->statusBar(); }

StatusBarPane* Kez::pane(int position) const { return KezBar->statusBar()->pane(position); }

void Kez::setMessage(const QString& text) { pane(MessagePane)->setText(text); }

QString Kez::message() const { return pane(MessagePane)->text(); }

void Kez::startBusy() {
    pane(ProgressPane)->setValue(0);
    setTimerEnabled(progresstimer, true);
}

// Stops the ticks and leaves the bar full until the next startBusy; ticking alone never gets
// there, as it wraps below 75.
void Kez::endBusy() {
    pane(ProgressPane)->setValue(100);
    setTimerEnabled(progresstimer, false);
}

QString Kez::dateTimeText() {
    return QLocale::system().toString(QDate::currentDate(), QLocale::ShortFormat) + u' ' +
           QTime::currentTime().toString(QStringLiteral("hh:mm"));
}

void Kez::clocktimer_Timer() { pane(DatePane)->setText(dateTimeText()); }

// Shows activity, not measured progress: the value runs 0, 10 and so on to 70, then 80 reaches the
// limit and it starts again at 0.
void Kez::progresstimer_Timer() {
    StatusBarPane* p = pane(ProgressPane);
    int v = p->value() + 10;
    if (v >= 75) v = 0;
    p->setValue(v);
}

QMdiSubWindow* Kez::addChildWindow(QWidget* w, bool maximised, bool fixedBorder) {
    Qt::WindowFlags flags = Qt::SubWindow;
    if (maximised) flags |= Qt::FramelessWindowHint;
    if (fixedBorder) flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    QMdiSubWindow* sub = clientArea->addSubWindow(w, flags);
    sub->setObjectName(w->objectName() + QStringLiteral("_frame"));
    // Closing the sub window hides it instead of deleting it together with w.
    sub->setAttribute(Qt::WA_DeleteOnClose, false);
    if (maximised) {
        sub->showMaximized();
        titleChild = w;
        w->installEventFilter(this);
        showTitle();
    }
    return sub;
}

// Joins the frame's own title and the maximised child's: "Main" and "Orders" give "Main -
// [Orders]". If either is empty, the other stands alone.
void Kez::showTitle() {
    const QString child = titleChild ? titleChild->windowTitle() : QString();
    QString shown = ownTitle;
    if (!child.isEmpty()) shown = ownTitle.isEmpty() ? child : ownTitle + QStringLiteral(" - [") + child + u']';
    // Setting the title re-enters event() at once; without the flag the joined text would be
    // stored as ownTitle and the child's name appended again.
    settingTitle = true;
    setWindowTitle(shown);
    settingTitle = false;
}

bool Kez::event(QEvent* e) {
    if (e->type() == QEvent::WindowTitleChange && !settingTitle) {
        ownTitle = windowTitle();
        if (titleChild && !titleChild->windowTitle().isEmpty()) showTitle();
    }
    return QMainWindow::event(e);
}

void Kez::MDIForm_Click() {
    // Calling dataform() would create the window, so a click before it is loaded must stop here.
    if (!dataformLoaded()) return;
    Dataform& d = dataform();
    // The loop does not stop at the first match: each enabled control is given the focus in turn,
    // so a later one in the list takes it from an earlier one.
    for (QWidget* w : std::initializer_list<QWidget*>{d.datainput, d.termwind, d.dateinput, d.wpdatainput})
        if (w && w->isEnabled()) w->setFocus(Qt::MouseFocusReason);
}

bool Kez::eventFilter(QObject* o, QEvent* e) {
    if (o == clientArea->viewport() && e->type() == QEvent::MouseButtonPress) MDIForm_Click();
    if (o == titleChild && e->type() == QEvent::WindowTitleChange) showTitle();
    return QMainWindow::eventFilter(o, e);
}

void Kez::closeEvent(QCloseEvent* e) {
    if (emul().unloadstate == 2) {
        // Already ending: the program's own end step closes; a second click waits.
        if (e->spontaneous())
            e->ignore();
        else
            e->accept();
        return;
    }
    // The question box runs its own event loop, so another close request can arrive while it is
    // open; refusing it prevents a second question.
    if (askingToClose) {
        e->ignore();
        return;
    }
    if (QueryUnload(e->spontaneous() ? CloseReason::Operator : CloseReason::Program))
        e->accept();
    else
        e->ignore();
}

// An operator's close is refused even after OK. By then cleanShutdown has set unloadstate to 2, so
// the later close made by the program itself is accepted in closeEvent without asking.
bool Kez::QueryUnload(CloseReason reason) {
    if (reason == CloseReason::Operator || reason == CloseReason::ParentClosing) {
        askingToClose = true;
        const int answer = MsgBox(QStringLiteral("Are You sure you want to Terminate this session ?"), vbOKCancel);
        askingToClose = false;
        if (answer != vbOK) return false;
        cleanShutdown();
        return false;  // the program ends through the link's close routine
    }
    cleanShutdown();
    return true;
}

void Kez::cleanShutdown() {
    EMULMAIN& e = emul();
    if (e.unloadstate == 2) return;
    // Set before any work, so that a close or quit arriving during the steps below does not start
    // them again.
    e.unloadstate = 2;
    const bool showPointer = dataformLoaded();
    if (showPointer) dataform().setCursor(Qt::WaitCursor);
    if (!e.hostsession.isEmpty()) {
        killsession(e.hostsession.toLatin1());
        if (showPointer) dataform().unsetCursor();
    }
    Closetelnet();
}
