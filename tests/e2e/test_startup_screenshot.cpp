// The program starts under Xvfb with a test profile: the frame and the splash, then
// Dataform and the quick login. The test runs the start-up in a child of this test
// program on the X server (checking the named windows), then starts the qorbin binary
// itself there and saves a screenshot of it as tests/artifacts/startup.png.
#include "app/emulmain.h"
#include "app/settings.h"
#include "app/startup.h"
#include "link/quicklogin.h"
#include "shell/dataform.h"
#include "shell/kez.h"
#include "app/prompter.h"
#include "support/fixtures.h"
#include "support/kezhost_process.h"
#include "support/xvfb.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMdiSubWindow>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include "qorbin_sourcedir.h"

namespace {

constexpr const char* childModeVar = "QORBIN_E2E_CHILD";     // "program" or "observe"
constexpr const char* childResultVar = "QORBIN_E2E_RESULT";  // file the child writes its findings to
constexpr const char* childShotVar = "QORBIN_E2E_SHOT";      // where the observer saves the screenshot

bool shown(QWidget* w) {
    if (!w || !w->isVisible()) return false;
    if (auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget())) return sub->isVisible();
    return true;
}

void writeResult(const QStringList& lines) {
    QFile f(qEnvironmentVariable(childResultVar));
    if (f.open(QIODevice::WriteOnly)) f.write(lines.join(u'\n').toUtf8() + '\n');
}

// The child's work, run inside RUN_ALL_TESTS once the QApplication exists.
int runChild(const QString& mode) {
    QStringList found;
    if (mode == QLatin1String("observe")) {
        QThread::msleep(300);
        QScreen* s = QGuiApplication::primaryScreen();
        const QPixmap shot = s ? s->grabWindow(0) : QPixmap();
        const QString path = qEnvironmentVariable(childShotVar);
        QDir().mkpath(QFileInfo(path).absolutePath());
        found << QStringLiteral("shot=%1").arg(!shot.isNull() && shot.save(path) ? 1 : 0);
        writeResult(found);
        return 0;
    }
    // A box nobody answers would hang the run: every prompt is noted and cancelled.
    static ScriptedPrompter noted;
    QStringList asked;
    noted.onUnexpected = [&](const QString& what) { asked << what; };
    setPrompter(&noted);
    QTimer::singleShot(100000, [] { std::_Exit(3); });
    setCommandLine(QStringLiteral("e2e"));
    Logo& splash = logo();
    waitUntil([&] { return splash.isVisible(); }, 3000);
    found << QStringLiteral("Kez=%1").arg(shown(&kez()));
    found << QStringLiteral("Logo=%1").arg(shown(&splash));
    const bool done = waitUntil([] { return mainRunCount() > 0 && !logoLoaded(); }, 60000);
    waitUntil([] { return false; }, 300);
    found << QStringLiteral("MainDone=%1").arg(done);
    found << QStringLiteral("Dataform=%1").arg(dataformLoaded() && shown(&dataform()));
    found << QStringLiteral("QuickLogin=%1").arg(quickLoginLoaded() && quickLogin().isVisible());
    found << QStringLiteral("KezAfter=%1").arg(shown(&kez()));
    found << QStringLiteral("Prompts=%1").arg(asked.join(QStringLiteral(" | ")).replace(u'\n', u' '));
    writeResult(found);
    return 0;
}

class ChildSwitch : public ::testing::Environment {
public:
    void SetUp() override {
        const QString mode = qEnvironmentVariable(childModeVar);
        if (mode.isEmpty()) return;
        const int rc = runChild(mode);
        std::fflush(nullptr);
        std::_Exit(rc);
    }
};
const auto* childSwitch = ::testing::AddGlobalTestEnvironment(new ChildSwitch);

QMap<QString, QString> readResult(const QString& path) {
    QMap<QString, QString> out;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return out;
    for (const QByteArray& line : f.readAll().split('\n')) {
        const int eq = int(line.indexOf('='));
        if (eq > 0) out.insert(QString::fromUtf8(line.left(eq)), QString::fromUtf8(line.mid(eq + 1)));
    }
    return out;
}

QString findDebugLog(const QString& home) {
    QDirIterator it(home, {QStringLiteral("debug*e2e.txt")}, QDir::Files, QDirIterator::Subdirectories);
    return it.hasNext() ? it.next() : QString();
}

}  // namespace

class StartupScreenshot : public QorbinTest {
protected:
    QProcessEnvironment environmentFor(const QString& display) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), display);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("HOME"), home);
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        env.insert(QStringLiteral("SANE_CONFIG_DIR"), saneDir);
        env.insert(QStringLiteral("QORBIN_CONFIG_DIR"), configDir());
        env.insert(QStringLiteral("QORBIN_GATEWAY_PORT"), QString::number(host.port(QStringLiteral("gateway"))));
        env.insert(QStringLiteral("QORBIN_GATEWAY_CA_FILE"), host.gatewayCaFile());
        env.remove(QStringLiteral("SESSION_MANAGER"));
        return env;
    }
    void SetUp() override {
        QorbinTest::SetUp();
        const QDir t(tmp->path());
        home = t.filePath(QStringLiteral("home"));
        runtime = t.filePath(QStringLiteral("runtime"));
        saneDir = t.filePath(QStringLiteral("sane"));
        for (const QString& d : QStringList{home + QStringLiteral("/Documents"), home + QStringLiteral("/Downloads"), runtime, saneDir})
            QDir().mkpath(d);
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QFile dll(QDir(saneDir).filePath(QStringLiteral("dll.conf")));
        ASSERT_TRUE(dll.open(QIODevice::WriteOnly));
        dll.write("test\n");
        dll.close();
        // The test profile "e2e": the test host (no profile set-up), the quick login
        // shown, the debug log on so the binary's progress can be followed.
        if (!host.start({QStringLiteral("--idle-exit"), QStringLiteral("600")})) GTEST_SKIP() << host.error().toStdString();
        emul().profilename = QStringLiteral("e2e");
        WriteConfigValue(QStringLiteral("HOSTNAME"), QStringLiteral("127.0.0.1"));
        WriteConfigValue(QStringLiteral("HostPort"), host.port(QStringLiteral("telnet")));
        WriteConfigValue(QStringLiteral("Account"), QStringLiteral("KEZ"));
        WriteConfigValue(QStringLiteral("ODBCUser"), QStringLiteral("kez"));
        WriteConfigValue(QStringLiteral("ODBCPassword"), QStringLiteral("kezpw"));
        WriteConfigValue(QStringLiteral("Operator"), QStringLiteral("OP1"));
        WriteConfigValue(QStringLiteral("showlogin"), 1);
        WriteConfigValue(QStringLiteral("Login"), QStringLiteral("NT"));
        WriteConfigValue(QStringLiteral("DebuggingMode"), 1);
        emul().profilename.clear();
    }
    QString home, runtime, saneDir;
    KezHostProcess host;
};

TEST_F(StartupScreenshot, FrameSplashDataformAndQuickLoginUnderXvfb) {
    Xvfb x;
    QString why;
    if (!x.start(&why)) GTEST_SKIP() << why.toStdString();

    // 1. The start-up in a child of this program on the X server: named windows.
    const QString result = QDir(tmp->path()).filePath(QStringLiteral("program.txt"));
    QProcess child;
    QProcessEnvironment env = environmentFor(x.display);
    env.insert(QLatin1String(childModeVar), QStringLiteral("program"));
    env.insert(QLatin1String(childResultVar), result);
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {});
    ASSERT_TRUE(child.waitForStarted(10000));
    if (!child.waitForFinished(120000)) {
        child.kill();
        child.waitForFinished(5000);
        FAIL() << "start-up in the child did not end";
    }
    const QMap<QString, QString> seen = readResult(result);
    EXPECT_EQ(seen.value(QStringLiteral("Kez")), QStringLiteral("1"));
    EXPECT_EQ(seen.value(QStringLiteral("Logo")), QStringLiteral("1"));
    EXPECT_EQ(seen.value(QStringLiteral("MainDone")), QStringLiteral("1"));
    EXPECT_EQ(seen.value(QStringLiteral("Dataform")), QStringLiteral("1"));
    EXPECT_EQ(seen.value(QStringLiteral("QuickLogin")), QStringLiteral("1"));
    EXPECT_EQ(seen.value(QStringLiteral("KezAfter")), QStringLiteral("1"));
    EXPECT_EQ(seen.value(QStringLiteral("Prompts")), QString());

    // 2. The program itself: started with the profile, followed through its debug log,
    // photographed while it runs.
    const QString program = QStringLiteral(QORBIN_BINARY_DIR "/src/qorbin");
    ASSERT_TRUE(QFileInfo(program).isExecutable()) << program.toStdString();
    // The child's debug log would already hold the line the program is followed by.
    for (QString old = findDebugLog(home); !old.isEmpty() && QFile::remove(old); old = findDebugLog(home)) {
    }
    QProcess qorbin;
    qorbin.setProcessEnvironment(environmentFor(x.display));
    qorbin.setProcessChannelMode(QProcess::ForwardedChannels);
    qorbin.start(program, {QStringLiteral("e2e")});
    ASSERT_TRUE(qorbin.waitForStarted(10000));
    QString log;
    const bool through = waitUntil(
        [&] {
            log = findDebugLog(home);
            QFile f(log);
            return qorbin.state() != QProcess::Running ||
                   (f.open(QIODevice::ReadOnly) && f.readAll().contains(" now performing yarsetup and dashsetup ..."));
        },
        60000);
    EXPECT_TRUE(through) << "the program did not reach the display set-up";
    waitUntil([] { return false; }, 1500);  // the quick login comes up
    EXPECT_EQ(qorbin.state(), QProcess::Running) << "qorbin ended during start-up";

    const QString shot = QStringLiteral(QORBIN_SOURCE_DIR "/tests/artifacts/startup.png");
    QFile::remove(shot);
    const QString observed = QDir(tmp->path()).filePath(QStringLiteral("observe.txt"));
    QProcess observer;
    QProcessEnvironment oenv = environmentFor(x.display);
    oenv.insert(QLatin1String(childModeVar), QStringLiteral("observe"));
    oenv.insert(QLatin1String(childResultVar), observed);
    oenv.insert(QLatin1String(childShotVar), shot);
    observer.setProcessEnvironment(oenv);
    observer.start(QCoreApplication::applicationFilePath(), {});
    ASSERT_TRUE(observer.waitForFinished(60000));
    EXPECT_EQ(readResult(observed).value(QStringLiteral("shot")), QStringLiteral("1"));
    QPixmap png(shot);
    EXPECT_FALSE(png.isNull()) << shot.toStdString();

    qorbin.terminate();
    if (!qorbin.waitForFinished(5000)) qorbin.kill();
    qorbin.waitForFinished(2000);
}
