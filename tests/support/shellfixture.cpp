/*
 * Gives each start-up test the same beginning: a shared host process, settings that point at it,
 * no windows left over and the hooks reset. SetUp() gets the host first, because its ports go into
 * the settings, and the login form is then filled from those settings. TearDown() drops the
 * sessions before the windows. The host itself outlives the single tests and is stopped by a
 * GoogleTest environment after the last one.
 */
#include "support/shellfixture.h"

#include "app/startup.h"
#include "app/versioncheck.h"
#include "commandbar/yarsettings.h"
#include "commands/loadtype.h"
#include "core/emulmain.h"
#include "core/settings.h"
#include "core/timinglog.h"
#include "dashboard/taskedit.h"
#include "interaction/oper.h"
#include "interaction/yarhelp.h"
#include "link/kezlogin.h"
#include "link/quicklogin.h"
#include "link/session.h"
#include "platform/desktop/desktopshell.h"
#include "platform/uniobjects/uniobjects.h"
#include "shell/dataform.h"
#include "shell/kez.h"
#include "support/kezhost_process.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QRadioButton>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

// The static pointer makes later calls return at once, and the folder object is kept so that the
// path in SANE_CONFIG_DIR stays valid for the rest of the process.
void useSaneTestBackend() {
    static QTemporaryDir* dir = nullptr;
    if (dir) return;
    dir = new QTemporaryDir();
    QFile f(QDir(dir->path()).filePath(QStringLiteral("dll.conf")));
    if (f.open(QIODevice::WriteOnly)) f.write("test\n");
    f.close();
    qputenv("SANE_CONFIG_DIR", dir->path().toLocal8Bit());
}

void unloadAllWindows() {
    unloadLogo();
    unloadShellWindows();
    delete loadtypeFormIfLoaded();
    delete taskeditFormIfLoaded();
    delete operFormIfLoaded();
    delete yarHelpFormIfLoaded();
    unloadQuickLogin();
    unloadKezLogin();
    unloadYarSettings();
    takePendingTimingLines();
    // Objects released with deleteLater() wait for an event loop pass; delivering those events
    // here makes them go now instead of during the next test.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

namespace {
// Returns a reference to the one pointer, so sharedTestHost() can fill it and the environment's
// TearDown() can delete and clear it.
KezHostProcess*& sharedHost() {
    static KezHostProcess* host = nullptr;
    return host;
}

// Stops the shared test host when the test program's tests have run.
class SharedHostStopper : public ::testing::Environment {
public:
    void TearDown() override {
        delete sharedHost();
        sharedHost() = nullptr;
    }
};
// Runs during static initialisation, so the environment is registered before RUN_ALL_TESTS()
// starts. GoogleTest takes ownership of it, so it must not be deleted here.
const auto* stopper = ::testing::AddGlobalTestEnvironment(new SharedHostStopper);
}  // namespace

KezHostProcess* sharedTestHost(QString* why) {
    KezHostProcess*& host = sharedHost();
    if (!host) host = new KezHostProcess();
    // A host that still runs with both ports known is reused. One that has ended, or lacks a port,
    // goes through start() again on the same object, so a later test can recover from an earlier
    // failure.
    if (!host->running() || host->port(QStringLiteral("gateway")) == 0 || host->port(QStringLiteral("telnet")) == 0) {
        // A short idle limit as well, should this program be killed before it stops the host.
        if (!host->start({QStringLiteral("--idle-exit"), QStringLiteral("120")})) {
            if (why) *why = host->error();
            return nullptr;
        }
        if (host->port(QStringLiteral("gateway")) == 0 || host->port(QStringLiteral("telnet")) == 0) {
            if (why) *why = QStringLiteral("kezhost gave no gateway or telnet port");
            return nullptr;
        }
    }
    return host;
}

void ShellTest::SetUp() {
    useSaneTestBackend();
    QorbinTest::SetUp();
    QString why;
    KezHostProcess* host = sharedTestHost(&why);
    // The skip returns from SetUp() and the test body does not run, but TearDown() still does, so
    // it must cope with a half-finished set-up.
    if (!host) GTEST_SKIP() << "no test host: " << why.toStdString();
    // The ports are stored before connectionSettings(), which writes telnetPort as HostPort; the
    // other way round it would write the member's initial 0.
    telnetPort = host->port(QStringLiteral("telnet"));
    gatewayPort = host->port(QStringLiteral("gateway"));
    setDefaultGatewayPort(gatewayPort);
    setGatewayCaFile(host->gatewayCaFile());
    connectionSettings();
    EMULMAIN& e = emul();
    e.account = QStringLiteral("KEZ");
    e.odbcuser = QStringLiteral("kez");
    e.odbcpassword = QStringLiteral("kezpw");
    unloadAllWindows();
    resetMainGuard();
    resetStartupHooks();
    resetVersionCheckHooks();
    desktopshell::setOpener(nullptr);
    Dataform::leftButtonDown = [] { return false; };
    // Comes after unloadAllWindows(), which unloads the login form, and after
    // connectionSettings(), whose values it reads.
    loginFormFromSettings();
}

void ShellTest::TearDown() {
    // A link a test opened is dropped with it: the host's late answers (an "INVALID
    // LOGIN" to a login left half-way) must not reach the next test's windows.
    sessionTable().clear();
    unloadAllWindows();
    resetStartupHooks();
    resetVersionCheckHooks();
    desktopshell::setOpener(nullptr);
    QorbinTest::TearDown();
}

void ShellTest::connectionSettings() {
    setting(QStringLiteral("Hostname"), QStringLiteral("127.0.0.1"));
    setting(QStringLiteral("HostPort"), telnetPort);
    setting(QStringLiteral("Account"), QStringLiteral("KEZ"));
    setting(QStringLiteral("ODBCUser"), QStringLiteral("kez"));
    setting(QStringLiteral("ODBCPassword"), QStringLiteral("kezpw"));
    setting(QStringLiteral("Operator"), QStringLiteral("OP1"));
}

void ShellTest::loginFormFromSettings() {
    KezLogin& kl = kezLogin();
    kl.txthostname->setText(ReadConfigValue(QStringLiteral("Hostname")).toString());
    kl.txtaccount->setText(ReadConfigValue(QStringLiteral("Account")).toString());
    const QString style = ReadConfigValue(QStringLiteral("Login")).toString();
    kl.autologinnt->setChecked(style == QLatin1String("NT"));
    kl.autologinunix->setChecked(style == QLatin1String("UNIX"));
    kl.autologinnone->setChecked(style == QLatin1String("NONE"));
    const QString protocol = ReadConfigValue(QStringLiteral("HostProtocol")).toString();
    // An empty protocol counts as Telnet, so a profile without the key still gets a choice. "SSH"
    // gives false, true, false for the three buttons.
    kl.telnetprotocol->setChecked(protocol.isEmpty() || protocol == QLatin1String("Telnet"));
    kl.sshprotocol->setChecked(protocol == QLatin1String("SSH"));
    kl.sslprotocol->setChecked(protocol == QLatin1String("SSL"));
}

void ShellTest::setting(const QString& name, const QVariant& value) { WriteConfigValue(name, value); }
