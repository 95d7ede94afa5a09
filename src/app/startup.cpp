/*
 * Brings the program up: logo() shows the frame and the splash, the splash timer fires once the
 * event loop turns, and Main then runs the numbered steps in order. Each step goes through one
 * Operation, so an error can be retried, passed over or end the start-up, and programEnding() is
 * asked around it. Values travel between steps in emul() and in the loaded forms, so the order
 * matters: profile before settings, stored values before unattended ones, LoadConfig before the
 * terminal colours, login style before the connection. Opening the link and ending the program go
 * through replaceable hooks.
 */
#include "app/startup.h"

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "app/config.h"
#include "app/versioncheck.h"
#include "commandbar/commandchecks.h"
#include "commandbar/yarsettings.h"
#include "core/apperror.h"
#include "core/debuglog.h"
#include "core/emulmain.h"
#include "core/errors.h"
#include "core/folders.h"
#include "core/prompter.h"
#include "core/settings.h"
#include "core/timinglog.h"
#include "core/ui.h"
#include "core/vb.h"
#include "dashboard/dashboard.h"
#include "dashboard/dashpanes.h"
#include "hostdb/hostdb.h"
#include "link/keepalive.h"
#include "link/kezlogin.h"
#include "link/linkui.h"
#include "link/login.h"
#include "link/quicklogin.h"
#include "link/session.h"
#include "link/terminalreceive.h"
#include "platform/commandbars/commandbars.h"
#include "platform/termctl/termwind.h"
#include "render/render.h"
#include "screen/forms.h"
#include "shell/dataform.h"
#include "shell/kez.h"
#include "shell/skins.h"
#include "terminal/terminal.h"

#include <QCheckBox>
#include <QComboBox>
#include <QApplication>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPointer>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// A QPointer turns null when the Logo is destroyed, whoever deletes it, so logo() and unloadLogo()
// do not use a dead one.
QPointer<Logo>& logoInstance() {
    static QPointer<Logo> p;
    return p;
}

QString& commandLineText() {
    static QString s;
    return s;
}

int& runCount() {
    static int n = 0;
    return n;
}

// Set just before Main is called and cleared by resetMainGuard, so a later timer tick does not
// start Main twice.
bool& mainStarted() {
    static bool b = false;
    return b;
}

bool& endRequested() {
    static bool b = false;
    return b;
}

StartupHooks defaultHooks() {
    StartupHooks h;
    h.openTelnetConnection = [](int flag) { return OpenTelnetConnection(flag); };
    // exit() makes app.exec() in main return this code; it needs a running event loop, which Main
    // has because a timer calls it.
    h.endProgram = [](int code) { QCoreApplication::exit(code); };
    return h;
}

// How many times a step that failed with 91 (object not set) is tried again.
constexpr int objectNotSetRetries = 3;

// The start-up values of the option marks (the main child window is made on first use).
void setCommandMark(int id, bool on) { requireMenuCommand(*dataform().FKEYBAR, id)->setChecked(on); }

// Checks the button whose place in the list, counted from 1, equals value: with 2, i passes 1 and
// the second button is set. A value outside the list changes nothing. The loop does not stop at
// the match, so a null anywhere throws 91, which Main's handler tries again.
void selectRadio(std::initializer_list<QRadioButton*> group, int value) {
    int i = 1;
    for (QRadioButton* r : group) {
        if (!r) throw AppError(91);
        if (i++ == value) r->setChecked(true);
    }
}

}  // namespace

// Returns the stored object itself, so assigning to a member changes what Main calls until
// resetStartupHooks.
StartupHooks& startupHooks() {
    static StartupHooks h = defaultHooks();
    return h;
}

void resetStartupHooks() { startupHooks() = defaultHooks(); }

void setCommandLine(const QString& text) { commandLineText() = text; }
QString commandLine() { return commandLineText(); }

int mainRunCount() { return runCount(); }
// Lets Main start again in the same process. unloadstate in emul() is not touched, so
// programEnding() stays true while that is 2.
void resetMainGuard() {
    mainStarted() = false;
    runCount() = 0;
    endRequested() = false;
}

void requestProgramEnd() { endRequested() = true; }

// Two things mean an end: a request made through requestProgramEnd, and unload state 2 in emul().
// Timer1_Timer asks this before Main, and Main asks it around each step.
bool programEnding() { return endRequested() || emul().unloadstate == 2; }

void configureApplication(QApplication& app) {
    QApplication::setApplicationName(QStringLiteral("Qorbin"));
    QApplication::setOrganizationName(QStringLiteral("Brightwell"));
    // The program ends through the frame's close routine (which ends the host session
    // first), never because its last window closed.
    app.setQuitOnLastWindowClosed(false);
}

// ---------------------------------------------------------------- the splash

Logo::Logo(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Logo"));
    setFixedSize(twipsToPixels(11685), twipsToPixels(3180));
    Picture1 = new QWidget(this);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->setStyleSheet(QStringLiteral("QWidget#Picture1 { background: white; }"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(Picture1);
    auto* lay = new QVBoxLayout(Picture1);
    QFont big(QStringLiteral("Arial"));
    big.setPointSize(28);
    big.setBold(true);
    auto* picture = new QLabel(QStringLiteral("Qorbin"), Picture1);
    picture->setObjectName(QStringLiteral("ProductPicture"));
    picture->setFont(big);
    picture->setAlignment(Qt::AlignCenter);
    picture->setStyleSheet(QStringLiteral("color: rgb(64, 100, 176);"));
    QFont small(QStringLiteral("Arial"));
    small.setPointSizeF(8.25);
    small.setBold(true);
    Label1 = new QLabel(QStringLiteral("Kez-Vo"), Picture1);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label2 = new QLabel(QStringLiteral("Brightwell Business Systems"), Picture1);
    Label2->setObjectName(QStringLiteral("Label2"));
    for (QLabel* l : {Label1, Label2}) {
        l->setFont(small);
        l->setAlignment(Qt::AlignCenter);
    }
    lay->addStretch(1);
    lay->addWidget(picture);
    lay->addWidget(Label1);
    lay->addWidget(Label2);
    lay->addStretch(1);
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    setTimerInterval(Timer1, 1500);
    connect(Timer1, &QTimer::timeout, this, &Logo::Timer1_Timer);
}

void Logo::Form_Load() {
    setWindowTitle(versionCaption() + QStringLiteral(" from Brightwell"));
    // Logo is created without a parent, so one is found here only because logo() calls
    // addChildWindow before Form_Load.
    if (QWidget* frame = parentWidget()) {
        frame->move(twipsToPixels(45), twipsToPixels(330));
        frame->show();
    }
    show();
    const QString line = commandLine();
    if (!line.isEmpty()) {
        const QString trimmed = TrimBlanks(line);
        // The name reaches key paths and file names: made safe for both.
        emul().profilename = cleanProfileName(trimmed);
        // The title shows the text as trimmed, not the cleaned name used for key paths.
        kez().setWindowTitle(trimmed);
    } else {
        emul().profilename.clear();
    }
    setTimerEnabled(Timer1, true);
}

namespace {
// Start-up's passing work (the host database's TLS sessions, the first styling of the
// windows, the scanner search) leaves freed memory in the heap that the allocator keeps:
// it goes back to the system once start-up is done.
void releaseFreedMemory() {
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}
}  // namespace

void Logo::Timer1_Timer() {
    // Stopped first, because message boxes and DoEvents inside Main turn the event loop and would
    // let the timer fire again.
    setTimerEnabled(Timer1, false);
    if (mainStarted()) return;
    // Start-up waits while the operator is asked whether to close, and never begins once
    // the program is ending.
    if (kezLoaded() && kez().askingToClose) {
        setTimerEnabled(Timer1, true);
        return;
    }
    if (programEnding()) return;
    mainStarted() = true;
    Main();
    // The splash stays up for the whole of Main and goes even when Main stopped early.
    unloadLogo();
    releaseFreedMemory();
}

Logo& logo() {
    if (!logoInstance()) {
        Kez& frame = kez();
        frame.show();
        auto* l = new Logo();
        // Stored before the window is added and Form_Load runs, so a nested logo() call finds this
        // one.
        logoInstance() = l;
        frame.addChildWindow(l, false, true);
        l->Form_Load();
    }
    return *logoInstance();
}

bool logoLoaded() { return !logoInstance().isNull(); }

void unloadLogo() {
    Logo* l = logoInstance().data();
    if (!l) return;
    // Cleared at once: logoLoaded() says false although the object lives until the deferred
    // delete.
    logoInstance() = nullptr;
    l->Timer1->stop();
    if (auto* sub = qobject_cast<QMdiSubWindow*>(l->parentWidget())) {
        sub->hide();
        // Deferred, since Timer1_Timer, a member of this very Logo, is still running when it calls
        // here. The child window takes the splash with it.
        sub->deleteLater();
    } else {
        l->hide();
        l->deleteLater();
    }
}

// ---------------------------------------------------------------- Main

void Main() {
    ++runCount();
    EMULMAIN& e = emul();
    Operation op(QStringLiteral("Main"));
    // Shared by the handler, which counts, and step, which sets it to 0, so each step has its own
    // three retries.
    int retries = 0;
    op.handle([&](const AppError& err) {
        switch (err.number) {
        // This number and the two below are answered alike in whichever step they arise: a
        // message, debugon off, and Next, which leaves the rest of the failed step undone and goes
        // on.
        case errnum::PathNotFound:
            MsgBox(QStringLiteral("Debug Path:") + emul().debugfolder + QStringLiteral(" not valid, debugging turned off"));
            emul().debugon = 0;
            return Recovery::Next;
        case errnum::PathFileAccess:
        case errnum::PermissionDenied:
            MsgBox(QStringLiteral("Debug Path:") + emul().debugfolder +
                   QStringLiteral(" Write Permission Denied , Debugging turned off"));
            emul().debugon = 0;
            return Recovery::Next;
        case errnum::ObjectNotSet:
            // retries is 0, 1 and 2 at the first three failures, so the fourth gets the error box.
            // DoEvents lets waiting events run before the next try.
            if (retries++ < objectNotSetRetries) {
                DoEvents();
                return Recovery::Retry;
            }
            return Recovery::Report;
        default: return Recovery::Report;
        }
    });
    // Once the program is ending (an upgrade accepted, the frame's close confirmed) no
    // further step runs.
    auto step = [&](const std::function<void()>& fn) {
        if (programEnding()) return false;
        retries = 0;
        // An ignored error still gives true, so a later step cannot rely on the earlier one having
        // finished. The second programEnding() catches an end asked for within fn.
        return op.step(fn) && !programEnding();
    };

    // Filled in step 6 and read in step 8, so it lives outside the lambdas.
    int useLoginUser = 0;
    int useLoginOper = 0;
    bool autoLogin = false;

    // The login forms' password boxes are masked in the debug log as they are typed.
    setSecretBoxesHook([] {
        // Captures nothing, so it can still be called after Main has returned. Each form is asked
        // for only when loaded, so writing a log line does not load one.
        QStringList boxes;
        if (kezLoginLoaded())
            for (QLineEdit* b : {kezLogin().txtpassword, kezLogin().txtoperatorpassword, kezLogin().odbcpassword})
                if (b) boxes << b->text();
        if (quickLoginLoaded() && quickLogin().txtPassword) boxes << quickLogin().txtPassword->text();
        return boxes;
    });
    // 1.-2.
    if (!step([&] { InitSharedState(); })) return;
    if (!step([&] { e.startuplog = timeOfDayText().toLatin1() + " KEZ-VO Load started. \r\n"; })) return;
    // 3.-4. folders; a work folder that cannot be made (checked twice) ends the program
    bool foldersReady = true;
    // foldersReady starts true: if PrepareFolders throws and the operator ignores it, start-up
    // goes on.
    if (!step([&] { foldersReady = PrepareFolders(); })) return;
    if (!foldersReady) {
        // Marked as ending before the hook is called, so programEnding() is true whatever the hook
        // does.
        requestProgramEnd();
        startupHooks().endProgram(1);
        return;
    }
    // 5. where the settings come from
    if (!step([&] { ProfileCheck(); })) return;
    // 6. login values
    if (!step([&] {
            // Stored values come first and unattended ones replace them. With autousername "U" the
            // host user is "U" and useLoginUser is 1 even if the setting says 0; the password
            // changes only when autopassword is given.
            e.hostuser = ReadConfigValue(QStringLiteral("username")).toString();
            e.hostpassword = ReadStoredPassword(QLatin1String(HostPasswordValue));
            e.odbcuser = ReadConfigValue(QStringLiteral("ODBCUser")).toString();
            e.odbcpassword = ReadStoredPassword(QLatin1String(OdbcPasswordValue));
            useLoginUser = configFlag(QStringLiteral("UseLoginUser"), 0);
            if (!e.autousername.isEmpty()) {
                useLoginUser = 1;
                e.hostuser = e.autousername;
            }
            if (!e.autopassword.isEmpty()) e.hostpassword = e.autopassword;
        }))
        return;
    // 7. the login settings form loads when its account box is first read
    if (!step([&] { e.account = kezLogin().txtaccount->text().toUpper(); })) return;
    // 8. database boxes
    if (!step([&] {
            KezLogin& kl = kezLogin();
            // With 1 the database login copies the host login from step 6, unattended values
            // included, and its boxes are locked. Both branches set the enabled state, so neither
            // relies on how the form was loaded.
            if (useLoginUser == 1) {
                kl.odbcusername->setText(e.hostuser);
                kl.odbcpassword->setText(e.hostpassword);
                e.odbcuser = e.hostuser;
                e.odbcpassword = e.hostpassword;
                kl.odbcusername->setEnabled(false);
                kl.odbcpassword->setEnabled(false);
            } else {
                kl.odbcusername->setText(e.odbcuser);
                kl.odbcpassword->setText(e.odbcpassword);
                kl.odbcusername->setEnabled(true);
                kl.odbcpassword->setEnabled(true);
            }
        }))
        return;
    // 9. operator boxes
    if (!step([&] {
            KezLogin& kl = kezLogin();
            useLoginOper = configFlag(QStringLiteral("UseLoginOper"), 0);
            // An unattended host user also switches the operator to the host login. With
            // autooperator empty the code box gets hostuser; with "OP" it gets "OP". The password
            // box follows the same rule on its own.
            if (!e.autousername.isEmpty()) useLoginOper = 1;
            if (useLoginOper == 1) {
                kl.txtoperatorcode->setText(!e.autooperator.isEmpty() ? e.autooperator : e.hostuser);
                kl.txtoperatorpassword->setText(!e.autooperatorpassword.isEmpty() ? e.autooperatorpassword : e.hostpassword);
                kl.txtoperatorcode->setEnabled(false);
                kl.txtoperatorpassword->setEnabled(false);
            } else {
                e.operatorcode = ReadConfigValue(QStringLiteral("Operator")).toString();
                kl.txtoperatorcode->setText(e.operatorcode);
                kl.txtoperatorpassword->setText(ReadStoredPassword(QLatin1String(OperatorPasswordValue)));
                kl.txtoperatorcode->setEnabled(true);
                kl.txtoperatorpassword->setEnabled(true);
            }
        }))
        return;
    // 10. mode
    // An unattended value that is not a number goes to the error box; the registry's
    // value then stays.
    if (!step([&] { e.dashdefault = configFlag(QStringLiteral("DashDefault"), configdefault::DashDefault); }))
        return;
    if (!step([&] {
            if (!e.autodashmode.isEmpty()) e.dashdefault = CIntChecked(CDblChecked(e.autodashmode));
        }))
        return;
    if (!step([&] {
            // Taken after both sources of dashdefault have had their turn. From here guimode 0
            // means terminal mode and leads to the terminal-only branch of step 30.
            e.guimode = e.dashdefault;
            kez().unsetCursor();
        }))
        return;
    // 11. pane settings into the settings form (its first use loads it)
    if (!step([&] {
            yarsettings& ys = yarSettings();
            const yarsettings::StoredWrites stored(ys);
            const std::pair<const char*, QCheckBox*> panes[] = {
                {"showtaskpane", ys.taskpane},   {"showchartpane", ys.chartpane},     {"showkeypane", ys.keypane},
                {"showfindpane", ys.findpane},   {"showhistorypane", ys.historypane}, {"showshortpane", ys.shortpane}};
            for (const auto& [name, box] : panes) setCheckValue(box, configFlag(QLatin1String(name), configdefault::showpane));
            // The place in the list is the stored number: 1 menudefault, 2 finddefault, 3
            // histdefault. Changing the order, here or in the next group, changes what saved
            // settings mean.
            selectRadio({ys.menudefault, ys.finddefault, ys.histdefault},
                        configFlag(QStringLiteral("menudefault"), configdefault::menudefault));
            selectRadio({ys.chartdefault, ys.keydefault, ys.taskdefault},
                        configFlag(QStringLiteral("kezdefault"), configdefault::kezdefault));
            setCheckValue(ys.changepointer, configFlag(QStringLiteral("ChangeCursor"), configdefault::ChangeCursor));
        }))
        return;
    // 12. debug log
    if (!step([&] { OpenDebugLogAtStartup(); })) return;
    // 13. first use of Dataform: its load runs here
    if (!step([&] { setCommandMark(1082, e.debugon == 1); })) return;
    if (!step([&] {
            // 1093 and 1094 are opposites: whatever number guimode holds, one is set and the other
            // cleared.
            setCommandMark(1093, e.guimode != 0);
            setCommandMark(1094, e.guimode == 0);
        }))
        return;
    // 14. terminal size and application window
    if (!step([&] {
            e.termrows = configTermRows();
            yarSettings().txtrows->setText(QString::number(e.termrows));
            e.screencolumns = 84;
            TimingLog(" KEZ-VO Pre Dataform. ");
            Dataform& d = dataform();
            d.AppWind->setUserScale(e.screencolumns, 26);
            d.AppWind->move(0, 0);
            e.receiveidle = 1;
            for (QWidget* field : std::initializer_list<QWidget*>{d.datainput, d.dateinput}) setCellTop(field, 100);
        }))
        return;
    // 15. the frame's state and place
    if (!step([&] {
            Kez& k = kez();
            const RegValue state = ReadConfigValue(QStringLiteral("windowstate"));
            // With nothing stored the frame keeps the state it has; a stored number other than 1
            // or 2 gives a normal window.
            if (!state.isEmpty()) {
                const int s = state.toInt();
                k.setWindowState(s == 1 ? Qt::WindowMinimized : s == 2 ? Qt::WindowMaximized : Qt::WindowNoState);
            }
            // The saved place is applied to a normal window only. It starts from the present
            // geometry, so a missing value keeps that edge or size; moveTop and moveLeft shift the
            // rectangle without resizing it, and setWidth and setHeight leave its corner alone.
            if (k.windowState() == Qt::WindowNoState) {
                QRect g = k.geometry();
                const RegValue top = ReadConfigValue(QStringLiteral("WINDOWTOP"));
                const RegValue left = ReadConfigValue(QStringLiteral("WINDOWLEFT"));
                const RegValue width = ReadConfigValue(QStringLiteral("WINDOWWIDTH"));
                const RegValue height = ReadConfigValue(QStringLiteral("WINDOWHEIGHT"));
                if (!top.isEmpty()) g.moveTop(twipsToPixels(top.toInt()));
                if (!left.isEmpty()) g.moveLeft(twipsToPixels(left.toInt()));
                if (!width.isEmpty()) g.setWidth(twipsToPixels(width.toInt()));
                if (!height.isEmpty()) g.setHeight(twipsToPixels(height.toInt()));
                k.setGeometry(g);
                // A first start has no saved size: the frame takes the screen.
                if (width.isEmpty() && height.isEmpty()) dataform().sizeFrameForFirstStart();
            }
        }))
        return;
    // 16. settings form, terminal styles, login screen, skins switch, colour theme
    if (!step([&] {
            DebugWrite(" Loading Settings and Config..");
            // Loads the form before LoadConfig, which writes into its termset samples. The
            // attrpalette made there is needed in step 23, when the terminal gets its colours.
            yarSettings();
            LoadConfig();
        }))
        return;
    // Read again in step 30, where it helps decide between automatic login and the quick login.
    if (!step([&] { kezLogin().Showlogin->setChecked(configFlag(QStringLiteral("showlogin"), 0) == 1); })) return;
    if (!step([&] { yarSettings().skinson->setChecked(configFlag(QStringLiteral("LoadSkins"), 0) == 1); })) return;
    if (!step([&] {
            yarsettings& ys = yarSettings();
            for (QRadioButton* r : {ys.ThemeBlue, ys.ThemeTan, ys.themewhite}) r->setChecked(false);
            // A number other than 1 to 3 checks no theme, so step 18 goes by the stored or default
            // skin path.
            const int theme = configFlag(QStringLiteral("ColorTheme"), 0);
            if (theme == 1) ys.ThemeBlue->setChecked(true);
            if (theme == 2) ys.ThemeTan->setChecked(true);
            if (theme == 3) ys.themewhite->setChecked(true);
            ys.copyCheckedThemeColours();  // host screens show the stored theme from the first one
        }))
        return;
    // 17. keep-alive
    if (!step([] { KeepAliveStartup(); })) return;
    // 18. skins
    if (!step([&] {
            TimingLog(" Skin Loading started. ");
            DebugWrite(" Loading Skin...");
            yarsettings& ys = yarSettings();
            e.skinpath = ReadConfigValue(QStringLiteral("SkinPath")).toString();
            e.skinpaths.clear();
            for (const SkinInfo& s : SkinFramework::enumerateSkins(skinsFolder())) {
                ys.skincombo->addItem(s.name);
                // Combo box and skinpaths share one index, so an entry in the box leads to its
                // path. skinpaths is padded with empty texts in case the box already held entries.
                const int idx = ys.skincombo->count() - 1;
                while (e.skinpaths.size() <= idx) e.skinpaths.append(QString());
                e.skinpaths[idx] = s.path;
                if (s.path == e.skinpath) ys.skincombo->setCurrentIndex(idx);
                if (s.name == QLatin1String("Human")) e.tanskinindex = idx;
                if (s.name == QLatin1String("fishbowl")) e.whiteskinindex = idx;
                if (s.name == QLatin1String("Windows XP Royale Style")) e.blueskinindex = idx;
            }
            // An index with no skin behind it gives an empty path instead of a read outside the
            // list.
            auto skinAt = [&](int i) { return i >= 0 && i < e.skinpaths.size() ? e.skinpaths[i] : QString(); };
            // With no stored path the sixth entry, index 5, is the default; with five entries or
            // fewer the path stays empty.
            if (e.skinpath.isEmpty()) {
                e.skinpath = skinAt(5);
                if (ys.skincombo->count() > 5) ys.skincombo->setCurrentIndex(5);
            }
            // A checked theme overrides the stored or default path. This changes skinpath in
            // emul() but does not move the combo box.
            if (ys.ThemeBlue->isChecked()) e.skinpath = skinAt(e.blueskinindex);
            if (ys.ThemeTan->isChecked()) e.skinpath = skinAt(e.tanskinindex);
            if (ys.themewhite->isChecked()) e.skinpath = skinAt(e.whiteskinindex);
            Kez& k = kez();
            k.SkinFramework1->loadSkin(e.skinpath);
            k.SkinFramework1->applyWindow(&k);
            DebugWrite(" Skin Loaded....");
            TimingLog(" Skin Loaded. ");
        }))
        return;
    // 19. connection settings
    if (!step([&] {
            // Protocol first, with the unattended one replacing the stored one, because
            // configHostPort is given the result.
            e.hostprotocol = configHostProtocol();
            if (!e.autoprotocol.isEmpty()) e.hostprotocol = e.autoprotocol;
            e.hostport = configHostPort(e.hostprotocol);
        }))
        return;
    if (!step([&] {
            // Its own step: when autoport cannot be converted and the error is ignored, the
            // hostport read above stays.
            if (!e.autoport.isEmpty()) e.hostport = CLngChecked(CDblChecked(e.autoport));
        }))
        return;
    if (!step([&] {
            e.docpath = configDocPath();
            e.upgradepath = configUpgradePath();
        }))
        return;
    // 20. version check at start-up
    if (!step([&] {
            // Runs after upgradepath has been read in the step before. If the program is ending
            // when the check returns, step gives false and Main stops here.
            if (configFlag(QStringLiteral("versionstartup"), 0) == 1) {
                setCommandMark(1087, true);
                CheckVersionAgainstUpgradePath(0);
            } else {
                setCommandMark(1087, false);
            }
        }))
        return;
    // 21.
    if (!step([&] { e.signaturepath = configSignaturePath(); })) return;
    // 22. command-bar defaults
    if (!step([&] {
            DebugWrite(" Setting Function Bar defaults...");
            e.mousereport = configFlag(QStringLiteral("mousepointer"), configdefault::mousepointer);
            // 1 checks 1067 and any other value checks 1068, so the two marks stay opposites.
            setCommandMark(1067, e.mousereport == 1);
            setCommandMark(1068, e.mousereport != 1);
            // Rows of history the terminal keeps.
            dataform().termwind->setProperty("ScrollbackRows", 2000);
            const bool spell = configFlag(QStringLiteral("spellcheck"), 0) == 1;
            setCommandMark(1075, spell);
            const bool capitals = configFlag(QStringLiteral("spellcapitals"), 0) == 1;
            // The spell checker checks words in capitals exactly while the mark is on.
            setCommandMark(1076, capitals);
            // Any number but 0 counts as on here, unlike the two spelling marks, which want
            // exactly 1.
            setCommandMark(1078, configFlag(QStringLiteral("numberdisplay"), configdefault::numberdisplay) != 0);
            DebugWrite(" Finished setting function bar defaults... ");
        }))
        return;
    // 23. terminal and session 1
    if (!step([&] {
            // The colours come from the palette LoadConfig made and are set before the screen is
            // cleared. When termwind is another kind of widget the cast gives null and the colours
            // are left alone.
            if (auto* t = qobject_cast<TermWind*>(dataform().termwind))
                t->setDefaultColors(e.attrpalette[0][2], e.attrpalette[0][1]);
            DisplayTerm(QByteArrayLiteral("\x1b[2J"));
            createsession(e.sessionnumber);
        }))
        return;
    // 24. login style (exact, case-sensitive comparisons)
    if (!step([&] {
            // Later lines win. Nothing stored gives "NT"; guimode 0 or the SSH protocol turns it
            // into "NONE"; an unattended style beats them all. Nothing stored with guimode 1 and
            // SSH ends as "NONE", but with autologinstyle "NT" it ends as "NT".
            QString style = configLoginStyle();
            if (style.isEmpty()) style = QStringLiteral("NT");
            if (e.guimode == 0) style = QStringLiteral("NONE");
            if (e.hostprotocol == QLatin1String("SSH")) style = QStringLiteral("NONE");
            if (!e.autologinstyle.isEmpty()) style = e.autologinstyle;
            e.loginstyle = style;
        }))
        return;
    // 25. host version level
    if (!step([&] { e.hostversion = CIntChecked(Val(gethostversion())); })) return;
    // 26.
    if (!step([&] { e.shownscreen = 999; })) return;
    // 27. early connection
    if (!step([&] {
            // SSH is left out although step 24 normally gives it the style NONE too; step 30
            // decides what happens with it.
            if (e.loginstyle == QLatin1String("NONE") && e.hostprotocol != QLatin1String("SSH"))
                startupHooks().openTelnetConnection(0);
        }))
        return;
    // 28.
    if (!step([&] {
            if (checkstate(e.sessionnumber)) dataform().setWindowTitle(getname(e.sessionnumber));
        }))
        return;
    // 29. display set-up
    if (!step([&] {
            TimingLog(" KEZ-VO Setup started. ");
            DebugWrite(" now performing yarsetup and dashsetup ...");
            YarSetup();
            dashSetup();
            TimingLog(" KEZ-VO Setup completed. ");
            Dataform& d = dataform();
            if (QMdiSubWindow* sub = d.subWindow()) sub->showMaximized();
            d.show();
        }))
        return;
    // 30. terminal-only, automatic login or the quick login
    if (!step([&] {
            const bool ssh = e.hostprotocol == QLatin1String("SSH");
            // The !ssh is needed because step 24 gives SSH the style NONE as well. SSH with an
            // account and a guimode other than 0 goes on to a login; SSH with no account stays in
            // the terminal.
            const bool terminalOnly = (e.loginstyle == QLatin1String("NONE") && !ssh) ||
                                      (ssh && kezLogin().txtaccount->text().isEmpty()) || e.guimode == 0;
            Dataform& d = dataform();
            if (terminalOnly) {
                // Run before the link is opened, so the pane is visible meanwhile, and again
                // afterwards, so that pane, focus and loginstate end as set here whatever the
                // calls between did.
                auto terminalUp = [&] {
                    showTerminalPane();
                    d.termwindbox->show();
                    d.termwind->setEnabled(true);
                    d.termwind->setFocus();
                    e.loginstate = 5;
                };
                terminalUp();
                kezLogin().hide();
                quickLogin().hide();
                // A link the early connection opened stays: dropping it for a second one
                // lost what the operator typed at its prompt while the second connected.
                if (checkstate(e.sessionnumber) != 0) {
                    if (e.guimode == 0) linkui::setDataformCaption(QStringLiteral("Connected in Terminal Mode."));
                } else {
                    // Reached when step 27 opened nothing, as with SSH, or when its attempt left
                    // no link.
                    startupHooks().openTelnetConnection(1);
                }
                terminalUp();
                // Leaves this lambda, not Main: step 31 still runs.
                return;
            }
            e.loginstate = ssh ? 4 : -1;
            KezLogin& kl = kezLogin();
            // Automatic login needs Showlogin unchecked. With autologinnone checked it is kept for
            // SSH alone: Showlogin off, autologinnone on and sshprotocol off gives false, so the
            // quick login opens.
            autoLogin = !kl.Showlogin->isChecked();
            if (kl.autologinnone->isChecked() && !kl.sshprotocol->isChecked()) autoLogin = false;
            if (autoLogin) {
                AutoLogin();
                hideTerminalPane();
            } else {
                QuickLogin& q = quickLogin();
                q.show();
                q.raise();
                q.activateWindow();
                hideTerminalPane();
            }
        }))
        return;
    // 31. finish
    if (!step([&] {
            e.popupscreen = 0;
            e.popupbase = 0;
        }))
        return;
    // Lets events queued by the windows shown above run before the last two steps use the
    // terminal.
    if (!step([&] { DoEvents(); })) return;
    if (!step([&] { dataform().termwind->setProperty("FontCharset", 255); })) return;
    // No step follows, so the result is not looked at.
    step([&] { terminalreceive(); });
}
