// Start-up: the splash and Main's branches (terminal-only, automatic login, quick login).
#include "app/config.h"
#include "app/startup.h"
#include "app/versioncheck.h"
#include "commandbar/yarsettings.h"
#include "core/emulmain.h"
#include "core/folders.h"
#include "core/settings.h"
#include "core/timinglog.h"
#include "core/ui.h"
#include "core/vb.h"
#include "hostdb/hostdb.h"
#include "link/kezlogin.h"
#include "link/login.h"
#include "link/quicklogin.h"
#include "link/session.h"
#include "platform/commandbars/commandbars.h"
#include "platform/desktop/desktopshell.h"
#include "shell/dataform.h"
#include "shell/kez.h"
#include "support/kezhost_process.h"
#include "support/shellfixture.h"
#include "terminal/terminal.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QUrl>
#include <QLineEdit>
#include <QRadioButton>
#include <QTcpServer>
#include <QTest>
#include <QTimer>

namespace {
bool checked(int id) { return requireControl(*dataform().FKEYBAR, id)->checked(); }
}  // namespace

class Startup : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        loginCalls().clear();
    }
    // Main as the splash runs it: the frame is open.
    void runMain() {
        kez().show();
        Main();
    }
    // Main's own calls of the link's connection step, in order (recorded by the hooks).
    static QStringList& loginCalls() {
        static QStringList calls;
        return calls;
    }
    // The automatic login ran (its first timing-log line).
    static bool autoLoginRan() { return timingLogText().contains(" Clicked OK to Login. "); }
    // The link's connection step: recorded, and made for real when connect is true.
    static void recordConnections(bool connect) {
        startupHooks().openTelnetConnection = [connect](int flag) {
            loginCalls() << QStringLiteral("OpenTelnetConnection:%1").arg(flag);
            return connect ? OpenTelnetConnection(flag) : 0;
        };
    }
    // Main reached its last step.
    static bool mainFinished() { return timingLogText().contains(" KEZ-VO Setup completed. "); }
};

TEST_F(Startup, SplashCaptionAndProfileFromTheCommandLine) {
    setCommandLine(QStringLiteral("  branch1  "));
    Logo& l = logo();
    EXPECT_EQ(l.objectName(), QStringLiteral("Logo"));
    EXPECT_TRUE(l.windowTitle().startsWith(QStringLiteral("Kez-Vo Version ")));
    EXPECT_TRUE(l.windowTitle().endsWith(QStringLiteral(" from Brightwell")));
    EXPECT_EQ(emul().profilename, QStringLiteral("branch1"));
    EXPECT_EQ(kez().windowTitle(), QStringLiteral("branch1"));
    EXPECT_EQ(l.Timer1->interval(), 1500);
    EXPECT_TRUE(l.Timer1->isActive());
    EXPECT_TRUE(kez().isVisible());
}

TEST_F(Startup, BlanksOnlyGiveAnEmptyProfileAndAnEmptyCaption) {
    setCommandLine(QStringLiteral("   "));
    logo();
    EXPECT_EQ(emul().profilename, QString());
    EXPECT_EQ(kez().windowTitle(), QString());
}

TEST_F(Startup, NoCommandLineKeepsTheVersionCaption) {
    setCommandLine(QString());
    logo();
    EXPECT_EQ(emul().profilename, QString());
    EXPECT_EQ(kez().windowTitle(), versionCaption());
}

TEST_F(Startup, TimerRunsMainOnceEvenWhenItTicksAgainWhileMainLetsEventsRun) {
    setting(QStringLiteral("DashDefault"), 0);  // terminal-only: the link step runs
    setCommandLine(QString());
    Logo& l = logo();
    int reentries = 0;
    startupHooks().openTelnetConnection = [&](int flag) {
        loginCalls() << QStringLiteral("OpenTelnetConnection:%1").arg(flag);
        if (logoLoaded()) {
            setTimerInterval(logo().Timer1, 1);
            setTimerEnabled(logo().Timer1, true);
            waitUntil([&] { return !logo().Timer1->isActive(); }, 500);
            logo().Timer1_Timer();
            ++reentries;
        }
        return 0;
    };
    setTimerInterval(l.Timer1, 1);
    ASSERT_TRUE(waitUntil([] { return mainRunCount() > 0 && !logoLoaded(); }, 20000));
    EXPECT_EQ(mainRunCount(), 1);
    EXPECT_GE(reentries, 1);
    EXPECT_EQ(loginCalls(), (QStringList{"OpenTelnetConnection:0", "OpenTelnetConnection:1"}));
}

TEST_F(Startup, DefaultsLogInAutomatically) {
    setting(QStringLiteral("Login"), QString());
    loginFormFromSettings();
    recordConnections(false);
    runMain();
    const EMULMAIN& e = emul();
    EXPECT_EQ(e.guimode, 1);
    EXPECT_EQ(e.loginstyle, QStringLiteral("NONE"));
    EXPECT_EQ(e.hostprotocol, QStringLiteral("Telnet"));
    EXPECT_EQ(e.hostport, telnetPort);  // HostPort of the test profile
    // The automatic login: with no style radio on it takes the NONE style, which over
    // Telnet is a terminal-only login on a link to the test host.
    EXPECT_TRUE(autoLoginRan());
    EXPECT_EQ(e.loginstate, 5);
    EXPECT_NE(checkstate(e.sessionnumber), 0);
    EXPECT_EQ(dataform().windowTitle(), getname(e.sessionnumber) + QStringLiteral("-KEZ-"));
    EXPECT_EQ(e.hostversion, int(Val(gethostversion())));  // the test host's level
    EXPECT_EQ(e.termrows, 26);
    EXPECT_EQ(e.keepalive, 30000);
    EXPECT_TRUE(loginCalls().isEmpty());
    EXPECT_TRUE(mainFinished());
    EXPECT_TRUE(checked(1093));
    EXPECT_FALSE(checked(1094));
    EXPECT_TRUE(checked(1079));
    EXPECT_TRUE(checked(1067));
    EXPECT_FALSE(checked(1068));
    EXPECT_FALSE(checked(1087));
    EXPECT_TRUE(dataform().isVisible());
    EXPECT_FALSE(dataform().termwindbox->isVisible());
    EXPECT_TRUE(dataform().Keepalivetimer->isActive());
    EXPECT_EQ(kezLogin().KeepAliveInterval->text(), QStringLiteral("30000"));
    EXPECT_EQ(yarSettings().txtrows->text(), QStringLiteral("26"));
}

TEST_F(Startup, ShowLoginScreenGivesTheQuickLoginAndOpensNoLink) {
    setting(QStringLiteral("showlogin"), 1);
    setting(QStringLiteral("Login"), QStringLiteral("NT"));
    loginFormFromSettings();
    recordConnections(false);
    runMain();
    EXPECT_EQ(emul().loginstate, -1);
    EXPECT_TRUE(quickLogin().isVisible());
    EXPECT_TRUE(loginCalls().isEmpty());
    EXPECT_FALSE(autoLoginRan());
    EXPECT_TRUE(mainFinished());
}

// Terminal-only after the early connection: the link it opened stays, so what the
// operator types at its prompt once the terminal has the focus reaches the host (a
// second connection dropped it and lost those keys).
TEST_F(Startup, DashboardOffStartsTerminalOnlyOnTheEarlyConnectionsLink) {
    const QString file = QDir(tmp->path()).filePath(QStringLiteral("scenario.txt"));
    QFile script(file);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("send \"ENTER ACCOUNT NAME:\"\nexpect \"x\"\nsend \"\\r\\nGOT IT\"\nwait 30000\n");
    script.close();
    KezHostProcess host;
    ASSERT_TRUE(host.start({QStringLiteral("--scenario"), file, QStringLiteral("--once")})) << host.error().toStdString();
    setting(QStringLiteral("HostPort"), host.port(QStringLiteral("telnet")));
    setting(QStringLiteral("DashDefault"), 0);
    setting(QStringLiteral("showlogin"), 1);
    // The operator's key, typed as soon as the terminal has the focus and shows the prompt.
    QTimer typist;
    QObject::connect(&typist, &QTimer::timeout, [&] {
        QWidget* f = QApplication::focusWidget();
        if (!dataformLoaded() || f != dataform().termwind || !GetTerm().contains("ENTER ACCOUNT NAME:")) return;
        typist.stop();
        QTest::keyClick(f, 'x');
    });
    startupHooks().openTelnetConnection = [&](int flag) {
        loginCalls() << QStringLiteral("OpenTelnetConnection:%1").arg(flag);
        const int r = OpenTelnetConnection(flag);
        typist.start(5);
        return r;
    };
    runMain();
    EXPECT_TRUE(waitUntil([] { return GetTerm().contains("GOT IT"); }, 20000)) << GetTerm().constData();
    EXPECT_NE(checkstate(emul().sessionnumber), 0);
    EXPECT_EQ(dataform().windowTitle(), QStringLiteral("Connected in Terminal Mode."));
    const EMULMAIN& e = emul();
    EXPECT_EQ(e.guimode, 0);
    EXPECT_EQ(e.loginstyle, QStringLiteral("NONE"));
    EXPECT_EQ(e.loginstate, 5);
    EXPECT_FALSE(checked(1093));
    EXPECT_TRUE(checked(1094));
    EXPECT_EQ(loginCalls(), QStringList{"OpenTelnetConnection:0"});
    EXPECT_TRUE(dataform().termwindbox->isVisible());
    EXPECT_FALSE(quickLogin().isVisible());
    EXPECT_FALSE(kezLogin().isVisible());
    dconnect(emul().sessionnumber);
}

TEST_F(Startup, SshWithoutAnAccountIsTerminalOnlyWithoutTheEarlyConnection) {
    setting(QStringLiteral("HostProtocol"), QStringLiteral("SSH"));
    setting(QStringLiteral("HostPort"), QString());
    setting(QStringLiteral("Account"), QString());
    loginFormFromSettings();
    recordConnections(false);
    emul().account.clear();
    // Every host database call of the start asks for the missing account; cancelled. The
    // command bar's layout and action list reads say once each that they could not connect;
    // the dashboard's ODBC set-up cannot be made, which turns the dashboard off.
    prompts.expectInput(QStringLiteral("Kez Account:"), std::nullopt);
    prompts.expectMsg(QStringLiteral("Unable to open connection"));
    prompts.expectMsg(QStringLiteral("Unable to open connection"));
    prompts.expectInput(QStringLiteral("Kez Account:"), std::nullopt);
    prompts.expectMsg(QStringLiteral("ODBC is not set up properly, Dashboard functions turned off."));
    prompts.expectInput(QStringLiteral("Kez Account:"), std::nullopt);
    runMain();
    EXPECT_EQ(emul().hostport, 22);
    EXPECT_EQ(emul().loginstyle, QStringLiteral("NONE"));
    EXPECT_EQ(emul().loginstate, 5);
    EXPECT_EQ(loginCalls(), QStringList{"OpenTelnetConnection:1"});
    EXPECT_FALSE(autoLoginRan());
    EXPECT_TRUE(mainFinished());
}

TEST_F(Startup, SshWithAnAccountLogsInAutomatically) {
    setting(QStringLiteral("HostProtocol"), QStringLiteral("SSH"));
    setting(QStringLiteral("Account"), QStringLiteral("kez"));
    // Nothing listens on the port: the link asks whether to try again.
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    setting(QStringLiteral("HostPort"), probe.serverPort());
    probe.close();
    loginFormFromSettings();
    recordConnections(false);
    prompts.expectMsg(QStringLiteral("Try Again ?"), vbNo);
    runMain();
    EXPECT_EQ(emul().account, QStringLiteral("KEZ"));
    // No login form: the automatic login in the NONE style (no style radio is on), which
    // over SSH starts at the account stage; the link could not be opened.
    EXPECT_TRUE(autoLoginRan());
    EXPECT_EQ(emul().loginstyle, QStringLiteral("NONE"));
    EXPECT_EQ(emul().loginstate, 3);
    EXPECT_EQ(checkstate(emul().sessionnumber), 0);
    EXPECT_TRUE(loginCalls().isEmpty());
}

TEST_F(Startup, NoneUnderTelnetWithTryAgainAnsweredNoShowsTheQuickLogin) {
    setting(QStringLiteral("Login"), QStringLiteral("NONE"));
    // Nothing listens on the Telnet port: the link asks whether to try again.
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    setting(QStringLiteral("HostPort"), probe.serverPort());
    probe.close();
    loginFormFromSettings();
    recordConnections(true);
    prompts.expectMsg(QStringLiteral("Try Again ?"), vbNo);
    runMain();
    EXPECT_EQ(emul().loginstate, -1);
    EXPECT_TRUE(quickLogin().isVisible());  // auto-login flag set, then cleared by "None:"
    EXPECT_EQ(loginCalls(), QStringList{"OpenTelnetConnection:0"});
    EXPECT_TRUE(mainFinished());
}

TEST_F(Startup, AbortInTheErrorBoxRunsReconnectAndSkipsTheRest) {
    setting(QStringLiteral("encrypted"), 1);
    setting(QStringLiteral("password"), QStringLiteral("%%%%"));
    prompts.expectMsg(QStringLiteral("in Main"), vbAbort);
    runMain();
    // reconnect ran (the next session entry); the steps after the failed one did not
    // (no protocol, no style).
    EXPECT_EQ(emul().sessionnumber, 2);
    EXPECT_NE(sessionTable().at(2), nullptr);
    EXPECT_EQ(emul().hostprotocol, QString());
    EXPECT_EQ(emul().skinpath, QString());
}

TEST_F(Startup, DebugLogThatCannotBeWrittenTurnsDebuggingOffAndStartUpGoesOn) {
    // A private home whose debug log's name is taken by a folder.
    const QByteArray oldHome = qgetenv("HOME");
    const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
    const QString home = tmp->path() + QStringLiteral("/home");
    qputenv("HOME", home.toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home + QStringLiteral("/.config")).toLocal8Bit());
    const QString docs = GetSpecialFolder(5);
    QDir().mkpath(docs + u'/' + cleanFileName(QStringLiteral("debug") + FindComputerName() + QStringLiteral(".txt")));
    setting(QStringLiteral("DebuggingMode"), 1);
    recordConnections(false);
    prompts.expectMsg(QStringLiteral("Debug Path:") + docs + QStringLiteral("/ Write Permission Denied , Debugging turned off"),
                      vbOK);
    runMain();
    qputenv("HOME", oldHome);
    if (oldConfig.isEmpty())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", oldConfig);
    EXPECT_EQ(emul().debugon, 0);
    EXPECT_FALSE(checked(1082));
    EXPECT_TRUE(mainFinished());
}

TEST_F(Startup, KeepAlivesOffAndWindowPlace) {
    recordConnections(false);
    setting(QStringLiteral("SendKeepAlives"), 0);
    setting(QStringLiteral("windowstate"), 0);
    setting(QStringLiteral("WINDOWLEFT"), 1500);
    setting(QStringLiteral("WINDOWWIDTH"), 16000);
    runMain();
    EXPECT_EQ(emul().keepalive, 0);
    EXPECT_FALSE(dataform().Keepalivetimer->isActive());
    EXPECT_FALSE(checked(1079));
    EXPECT_EQ(kezLogin().KeepAliveInterval->text(), QStringLiteral("30000"));
    EXPECT_EQ(kez().geometry().left(), twipsToPixels(1500));
    EXPECT_EQ(kez().geometry().width(), twipsToPixels(16000));
}

TEST_F(Startup, SkinsAreListedAndTheSixthIsTheDefaultUnlessAThemeChooses) {
    recordConnections(false);
    runMain();
    const EMULMAIN& e = emul();
    QComboBox* list = yarSettings().skincombo;
    ASSERT_GE(list->count(), 6);
    EXPECT_EQ(e.skinpath, e.skinpaths[5]);
    EXPECT_EQ(list->currentIndex(), 5);
    EXPECT_EQ(list->itemText(e.tanskinindex), QStringLiteral("Human"));
    EXPECT_EQ(list->itemText(e.whiteskinindex), QStringLiteral("fishbowl"));
    EXPECT_EQ(list->itemText(e.blueskinindex), QStringLiteral("Windows XP Royale Style"));
    EXPECT_FALSE(kez().styleSheet().isEmpty());
}

TEST_F(Startup, BlueThemeChoosesItsSkin) {
    recordConnections(false);
    setting(QStringLiteral("ColorTheme"), 1);
    runMain();
    EXPECT_TRUE(yarSettings().ThemeBlue->isChecked());
    EXPECT_TRUE(emul().skinpath.endsWith(QStringLiteral("Windows XP Royale Style.qss")));
}

TEST_F(Startup, TimingLogHasMainsOwnLinesAroundTheWindowLoad) {
    recordConnections(false);
    runMain();
    const QByteArray text = timingLogText();
    QList<QByteArray> order{" KEZ-VO Load started. ", " Dataform Load completed. ", " KEZ-VO Pre Dataform. ",
                            " Skin Loading started. ", " Skin Loaded. ", " KEZ-VO Setup started. ",
                            " KEZ-VO Setup completed. "};
    qsizetype at = -1;
    for (const QByteArray& line : order) {
        const qsizetype next = text.indexOf(line);
        ASSERT_GT(next, at) << line.constData();
        at = next;
    }
}

// Yes to an upgrade at start-up ends Main there: no login, no connection.
TEST_F(Startup, YesToAnUpgradeEndsMainThere) {
    QFile f(QDir(tmp->path()).filePath(QStringLiteral("version.ini")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("<999.0.0>\r\n");
    f.close();
    setting(QStringLiteral("versionstartup"), 1);
    setting(QStringLiteral("UpgradePath"), QString(tmp->path() + u'/'));
    setting(QStringLiteral("DashDefault"), 0);  // terminal-only: the link step would run
    recordConnections(false);
    int ended = 0;
    versionCheckHooks().endProgram = [&] { ++ended; };
    desktopshell::setOpener([](const QUrl&) { return true; });
    prompts.expectMsg(QStringLiteral("Upgrade Now ?"), vbYes);
    runMain();
    EXPECT_EQ(ended, 1);
    EXPECT_TRUE(loginCalls().isEmpty());
    EXPECT_FALSE(mainFinished());
    EXPECT_EQ(emul().loginstyle, QString());
}

// Closing the frame during start-up: the splash waits while the question is up, and once
// the close is confirmed Main never runs (nor does a confirmed close in the middle of
// Main let it go on).
TEST_F(Startup, AQuitAskedForDuringStartUpEndsIt) {
    setting(QStringLiteral("DashDefault"), 0);
    recordConnections(false);
    int exits = 0;
    const auto savedExit = programExitHook();
    programExitHook() = [&](int) { ++exits; };
    setCommandLine(QString());
    Logo& l = logo();
    prompts.expectMsg(QStringLiteral("Are You sure you want to Terminate this session ?"), vbOK).then([&] {
        logo().Timer1_Timer();  // the splash's time comes while the question is up
        EXPECT_EQ(mainRunCount(), 0);
    });
    EXPECT_FALSE(kez().QueryUnload(Kez::CloseReason::Operator));
    EXPECT_EQ(exits, 1);
    if (logoLoaded()) l.Timer1_Timer();
    EXPECT_EQ(mainRunCount(), 0);
    EXPECT_TRUE(loginCalls().isEmpty());
    programExitHook() = savedExit;
}

TEST_F(Startup, AQuitConfirmedInsideMainEndsItAtItsNextStep) {
    setting(QStringLiteral("DashDefault"), 0);
    const auto savedExit = programExitHook();
    programExitHook() = [](int) {};
    startupHooks().openTelnetConnection = [&](int flag) {
        loginCalls() << QStringLiteral("OpenTelnetConnection:%1").arg(flag);
        prompts.expectMsg(QStringLiteral("Terminate"), vbOK);
        kez().QueryUnload(Kez::CloseReason::Operator);
        return 0;
    };
    runMain();
    EXPECT_EQ(loginCalls(), QStringList{"OpenTelnetConnection:0"});
    EXPECT_FALSE(mainFinished());
    programExitHook() = savedExit;
}

TEST(Application, EndsOnlyThroughTheFramesCloseRoutine) {
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    ASSERT_NE(app, nullptr);
    const bool before = app->quitOnLastWindowClosed();
    configureApplication(*app);
    EXPECT_FALSE(app->quitOnLastWindowClosed());
    app->setQuitOnLastWindowClosed(before);
}

// An unattended PORT or DASHMODE that is no number is refused through the error box; the
// registry's values stay.
TEST_F(Startup, UnattendedPortAndDashModeThatAreNoNumbersAreRefused) {
    const QByteArray oldHome = qgetenv("HOME");
    const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
    const QString home = tmp->path() + QStringLiteral("/home");
    qputenv("HOME", home.toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home + QStringLiteral("/.config")).toLocal8Bit());
    QDir().mkpath(home + QStringLiteral("/Downloads"));
    QFile f(home + QStringLiteral("/Downloads/autosetup.ini"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("PORT=23x,DASHMODE=yes\r\n");
    f.close();
    setting(QStringLiteral("DashDefault"), 0);
    recordConnections(false);
    prompts.expectMsg(QStringLiteral("ERROR 13 Type mismatch in Main"), vbIgnore)
        .expectMsg(QStringLiteral("ERROR 13 Type mismatch in Main"), vbIgnore);
    runMain();
    qputenv("HOME", oldHome);
    if (oldConfig.isEmpty())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", oldConfig);
    EXPECT_EQ(emul().autoport, QStringLiteral("23x"));
    EXPECT_EQ(emul().dashdefault, 0);
    EXPECT_EQ(emul().guimode, 0);
    EXPECT_EQ(emul().hostport, telnetPort);
    EXPECT_TRUE(prompts.allAnswered());
    EXPECT_TRUE(mainFinished());
}

// The frame's place is saved as start-up restores it: a save after a start writes back
// the values the start read, so the window stays where it was.
TEST_F(Startup, WindowPlaceRoundTripsWithoutCreeping) {
    recordConnections(false);
    setting(QStringLiteral("windowstate"), 0);
    const int twips[] = {1500, 900, 14400, 9000};  // top, left, width, height
    const char* names[] = {"WINDOWTOP", "WINDOWLEFT", "WINDOWWIDTH", "WINDOWHEIGHT"};
    for (int i = 0; i < 4; ++i) setting(QLatin1String(names[i]), twips[i]);
    runMain();
    const QRect placed = kez().geometry();
    // No passwords to keep (no keyring needed here).
    emul().hostpassword.clear();
    kezLogin().txtoperatorpassword->clear();
    kezLogin().odbcpassword->clear();
    SaveConfig();
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(ReadConfigValue(QLatin1String(names[i])).toInt(), int(std::lround(pixelsToTwips(twipsToPixels(twips[i])))))
            << names[i] << " frame " << kez().frameGeometry().top() << " geometry " << placed.top();
}
