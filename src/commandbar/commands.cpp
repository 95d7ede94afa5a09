// The front end's own commands of FKEYBAR, run by the dispatcher for their id.
#include "commandbar/commandchecks.h"
#include "commandbar/fkeybar.h"
#include "commandbar/yarsettings.h"

#include "commands/screenpicture.h"
#include "commands/wordprocessor.h"
#include "core/configvalues.h"
#include "core/debuglog.h"
#include "core/emulmain.h"
#include "core/errors.h"
#include "core/folders.h"
#include "core/hooks.h"
#include "core/prompter.h"
#include "core/text8bit.h"
#include "core/timinglog.h"
#include "core/ui.h"
#include "dashboard/dashboard.h"
#include "dashboard/dashpanes.h"
#include "hostdb/hostdb.h"
#include "interaction/leavegui.h"
#include "link/keepalive.h"
#include "link/kezlogin.h"
#include "link/login.h"
#include "link/reconnect.h"
#include "link/shortcuts.h"
#include "lookups/lookups.h"
#include "platform/commandbars/commandbars.h"
#include "platform/docking/dockmanager.h"
#include "platform/termctl/termwind.h"
#include "shell/dataform.h"
#include "shell/kez.h"
#include "shell/sqllogpane.h"
#include "terminal/terminal.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QGuiApplication>
#include <QRadioButton>
#include <QLineEdit>
#include <QMainWindow>
#include <QScreen>
#include <QWindow>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTextEdit>
#include <QTimer>

namespace {

// The settings window: a dialog of the main frame with its own title bar, at the top
// left of the frame's working area, below the frame's menu bar.
void showAppearanceWindow(yarsettings& s) {
    // No colour theme stored leaves every theme unchecked: the window shows Tan, whose
    // colours the program starts with, as the theme in force (and OK keeps it).
    if (!s.ThemeBlue->isChecked() && !s.ThemeTan->isChecked() && !s.themewhite->isChecked()) s.ThemeTan->setChecked(true);
    // Placed only when it is about to appear; a window already open keeps the position the
    // operator gave it and just comes to the front.
    if (!s.isVisible()) {
        s.setWindowFlag(Qt::Dialog, true);
        QPoint at(0, 0);
        if (kezLoaded()) {
            Kez& k = kez();
            // winId() forces the native window into being. Before that windowHandle() may be null,
            // and the window could not be tied to the main frame.
            s.winId();
            if (QWindow* w = s.windowHandle()) w->setTransientParent(k.windowHandle());
            // The docking pane's corner lies below the menu bar; until the data form is loaded the
            // frame's own corner has to do.
            const QWidget* below = dataformLoaded() ? static_cast<QWidget*>(dataform().DockingPane1) : &k;
            at = below->mapToGlobal(QPoint(0, 0));
        } else if (QScreen* screen = QGuiApplication::primaryScreen()) {
            at = screen->availableGeometry().topLeft();
        }
        s.move(at);
    }
    s.show();
    s.raise();
    s.activateWindow();
}

// One picture shared by printing and copying the screen; each capture replaces the last. It is
// made at first use, not at program start.
QImage& printpicture() {
    static QImage picture;
    return picture;
}

// Toggles an option's check mark; the new state.
bool toggle(int id) {
    // The new state is worked out from the check mark itself, so no second copy of it has to be
    // kept in step.
    const bool on = !commandChecked(id);
    setCommandChecked(id, on);
    return on;
}

// Types a Windows-1252 character into an editor as a key, through its own key handling.
void typeInto(QWidget* editor, unsigned char code) {
    // Focus comes first so that the editor handles the key as if typed. The key code is unknown on
    // purpose: the character travels in the event's text. sendEvent returns only after handling,
    // so the events can live on the stack.
    editor->setFocus();
    const QString text(win1252ToChar(code));
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, text);
    QCoreApplication::sendEvent(editor, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, text);
    QCoreApplication::sendEvent(editor, &release);
}

// The special characters go to the host screen's field, then the word-processor editor,
// each one that is enabled.
void insertSpecial(unsigned char code) {
    Dataform& d = dataform();
    for (QWidget* editor : {static_cast<QWidget*>(d.datainput), static_cast<QWidget*>(d.wpdatainput)})
        if (editor && editor->isEnabled()) typeInto(editor, code);
}

void askPath(const QString& caption, QString& value) {
    // value refers to the caller's setting and is also the proposed answer. An empty answer leaves
    // it as it was, so a path can be changed here but not emptied.
    const QString answer = InputBox(caption, QString(), value);
    if (!answer.isEmpty()) value = answer;
}

void printScreen() {
    // Captured before the printer is looked up, so the picture is already replaced when a missing
    // default printer raises the error.
    printpicture() = CaptureForegroundWindow();
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull()) throw AppError(482, QStringLiteral("Printer error"));
    QPrinter printer(info, QPrinter::HighResolution);
    printer.setDocName(appTitle());
    PrintPictureFitPage(printer, printpicture());
}

void lookup(int version, const QString& name, void (*open)()) {
    EMULMAIN& e = emul();
    // A version of 0 switches this test off. With 5, a host at version 5 is still turned away and
    // one at 6 goes on.
    if (version && e.hostversion <= version) {
        MsgBox(QStringLiteral("Kez Product Fields need to be updated before the Product Lookup can be accessed."));
        return;
    }
    // A dashdefault other than 0 settles the matter without calling Checkodbc; otherwise open runs
    // only if that check succeeds.
    if (e.dashdefault != 0 || Checkodbc(e.reportsfolder))
        open();
    else
        MsgBox(QStringLiteral("ODBC is not set up properly to run ") + name + QStringLiteral(" Lookup."));
}

void dashboardMode() {
    EMULMAIN& e = emul();
    // Tested before anything is changed, so a refusal leaves the current mode and its check marks
    // alone.
    if (e.account.isEmpty()) {
        MsgBox(QStringLiteral("You must have an Account set to use the Dashboard."));
        return;
    }
    e.dashdefault = 1;
    e.guimode = 1;
    // Override cursors stack up in Qt, so this call needs the matching restore after the loading.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    dashload(-1);
    dashSetup();
    QApplication::restoreOverrideCursor();
    // 1093 and 1094 mark the two modes and are set as a pair here and in terminalMode, so that
    // just one of them is checked.
    setCommandChecked(1093, true);
    setCommandChecked(1094, false);
}

// Leaves the dashboard in a fixed order: marks and flags first, then the terminal pane is shown,
// the other panes are hidden, and the terminal gets the focus before receiving starts.
void terminalMode() {
    EMULMAIN& e = emul();
    setCommandChecked(1093, false);
    setCommandChecked(1094, true);
    termonFlags();
    termonShowTerminal();
    termonHidePanels();
    termonCloseHostWindows();
    termonClearScreen();
    showPane(PlaceholderPaneId);
    e.dockterminal = TerminalPaneId;
    DashPanes& panes = dashPanes();
    panes.dockterminal = findPane(TerminalPaneId);
    showPane(TerminalPaneId);
    // The remaining panes are looked up and remembered before they are hidden. The ids of the
    // charts and task panes come from the shared state, not from constants.
    panes.dockmenu = findPane(MenuPaneId);
    panes.dockcharts = findPane(e.dockchartsid);
    panes.docktask = findPane(e.docktaskid);
    panes.dockhistory = findPane(HistoryPaneId);
    for (int id : {MenuPaneId, e.dockchartsid, e.docktaskid, HistoryPaneId}) hidePane(id);
    // Comes after the hiding, so the terminal pane is the one selected once the others are gone.
    selectPane(TerminalPaneId);
    termonFocusTerminal();
    termonReceive();
}

void refreshDashboard() {
    Kez& k = kez();
    // A load that waits (at the operator prompt, say) fills the lists itself; a second
    // one would not run, and its Ready would come before the lists are filled.
    if (dashloadRunning()) {
        k.setMessage(QStringLiteral("The dashboard is still loading: it was not refreshed."));
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    k.pane(Kez::ProgressPane)->setValue(0);
    k.progresstimer->start();
    // Lets the emptied progress bar and the wait cursor be drawn before the load keeps the program
    // busy.
    DoEvents();
    k.setMessage(QStringLiteral("Loading Dashboard..."));
    dashload(-1);
    dashSetup();
    // Told only after both calls have returned, so Ready stands for filled lists.
    k.setMessage(QStringLiteral("Operator:") + emul().operatorref + QStringLiteral(" Ready"));
    k.pane(Kez::ProgressPane)->setValue(100);
    k.progresstimer->stop();
    QApplication::restoreOverrideCursor();
}

void showSqlLog() {
    Dataform& d = dataform();
    QWidget* log = d.sqllog;
    // The log covers the whole data form. Its size is taken anew at each showing, so it fits a
    // form resized since the last one.
    log->setGeometry(0, 0, d.width(), d.height());
    log->show();
    log->raise();
}

void copyHistory() {
    auto* t = qobject_cast<TermWind*>(dataform().termwind);
    // The history goes in front of the current screen, which keeps the lines in the order they
    // came. Without a TermWind only GetTerm's text is copied.
    const QByteArray text = t ? t->screen().historyText() + t->screenText() : GetTerm();
    QClipboard* cb = QGuiApplication::clipboard();
    cb->clear();
    cb->setText(cp437ToString(text));
}

void copyScreenPicture() {
    // Pending events such as repaints are handled first, so that they show in the captured
    // picture.
    DoEvents();
    printpicture() = CaptureForegroundWindow();
    QClipboard* cb = QGuiApplication::clipboard();
    cb->clear();
    cb->setImage(printpicture());
}

// Maps a command id to its action. It runs as one step of the Operation that runOwnCommand opens,
// and an id without a case does nothing.
void ownCommand(int id) {
    EMULMAIN& e = emul();
    switch (id) {
    case 1037: menu_opensession(); break;
    case 1039:
        hook::saveConfig();
        MsgBox(QStringLiteral("Configuration ") + e.profilename + QStringLiteral(" has been saved."));
        break;
    case 1040: menu_savesession(); break;
    case 1041: printScreen(); break;
    case 1042:
        // guimode is 1 once dashboardMode has run, and then there is no terminal screen to print.
        if (e.guimode == 1) {
            MsgBox(QStringLiteral("This function works in Terminal Mode only"));
            break;
        }
        // Filled before PrintSub is called; it is handed over through the shared state, not as an
        // argument.
        e.printbuffer = GetTerm();
        PrintSub();
        break;
    // The first call gives the stored function, the second runs it.
    case 1043: printSetupDialog()(); break;
    case 1044: copyScreenPicture(); break;
    case 1045:
        // Any answer other than Cancel closes the session.
        if (MsgBox(QStringLiteral("Are You sure you want to Terminate this session ?"), vbOKCancel) != vbCancel)
            Closeout();
        break;
    case 1055: copyHistory(); break;
    case 1056: {
        KezLogin& login = kezLogin();
        login.show();
        login.raise();
        login.activateWindow();
        login.setFocus();
        break;
    }
    case 1057: {
        yarsettings& s = yarSettings();
        showAppearanceWindow(s);
        break;
    }
    case 1059: insertSpecial(169); break;
    case 1060: insertSpecial(153); break;
    case 1061: insertSpecial(128); break;
    case 1062: insertSpecial(174); break;  // the registered sign itself, at the caret
    case 1063: insertSpecial(188); break;
    case 1064: insertSpecial(189); break;
    case 1065: insertSpecial(190); break;
    case 1067:
    case 1068:
        // The two ids are an either-or choice: 1067 stores 1 and 1068 stores 0, and each checks
        // its own item and clears the other. Picking the same one twice changes nothing.
        e.mousereport = id == 1067 ? 1 : 0;
        setCommandChecked(1067, id == 1067);
        setCommandChecked(1068, id == 1068);
        break;
    case 1069:
        // Any value other than 0 turns to 0, and 0 turns to 1; the check mark then follows the
        // stored value.
        e.downlinefeed = e.downlinefeed != 0 ? 0 : 1;
        setCommandChecked(1069, e.downlinefeed == 1);
        break;
    case 1071: askPath(QStringLiteral("Documentation Path"), e.docpath); break;
    case 1072: askPath(QStringLiteral("Upgrade Path"), e.upgradepath); break;
    case 1073: askPath(QStringLiteral("Report Path"), e.reportsfolder); break;
    case 1075:
        // toggle returns the state after the change, so the first branch is the one for switching
        // on.
        if (toggle(1075))
            setLiveSpellCheck(3, 1);
        else
            setLiveSpellCheck(0, 0);
        break;
    case 1076: setSpellCapitals(toggle(1076)); break;
    case 1077:
    case 1078:
    // These three have no further action here: changing the check mark is the whole command.
    case 1087: toggle(id); break;
    case 1079: SendKeepAlivesCommand(); break;
    case 1080: menu_dashreset(); break;
    case 1081: reconnect(); break;
    case 1082: DebugOnOff(); break;
    case 1084: ViewDebugLog(); break;
    case 1086:
        if (!e.upgradepath.isEmpty())
            hook::compareVersion(1);
        else
            MsgBox(QStringLiteral("No path to upgrade directory"));
        break;
    // Only the product lookup asks for a minimum host version; customer and vendor pass 0.
    case 1089: lookup(5, QStringLiteral("Product"), &prodload); break;
    case 1090: lookup(0, QStringLiteral("Customer"), &CustLoad); break;
    case 1091: lookup(0, QStringLiteral("Vendor"), &vendLoad); break;
    case 1092: Cleartempdir(); break;
    case 1093: dashboardMode(); break;
    case 1094: terminalMode(); break;
    case 1099: refreshDashboard(); break;
    case 1100: dataform().AboutFill(); break;
    case 1104: showSqlLog(); break;
    default: break;
    }
}

}  // namespace

// Returned by reference, so a caller can put another function in place of the real dialog, and
// command 1043 will then run that one.
std::function<void()>& printSetupDialog() {
    static std::function<void()> dialog = [] {
        QPrinter printer;
        QPrintDialog d(&printer, &dataform());
        d.exec();
    };
    return dialog;
}

// Copy and paste are taken out first because they open an Operation of their own under their own
// names. The ids left for ownCommand run as a single step of FKEYBAR_Execute.
void runOwnCommand(int id) {
    switch (id) {
    case 1053: menu_copy(); return;
    case 1054: menu_paste(); return;
    case 1102: trainingguide_click(); return;
    case 1103: supportsite_click(); return;
    default: break;
    }
    Operation op(QStringLiteral("FKEYBAR_Execute"));
    op.step([&] { ownCommand(id); });
}
