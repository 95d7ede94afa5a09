// The program starts under Xvfb with a test profile: the frame and the splash, then
// Dataform and the quick login. The test runs the start-up in a child of this test
// program on the X server (checking the named windows), then starts the qorbin binary
// itself there and saves a screenshot of it as tests/artifacts/startup.png.
#include "app/startup.h"
#include "core/emulmain.h"
#include "core/prompter.h"
#include "core/settings.h"
#include "link/quicklogin.h"
#include "shell/dataform.h"
#include "shell/kez.h"
#include "support/hostscenario.h"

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
#include <optional>
#include <cstdlib>

namespace {

constexpr const char* childModeVar = "QORBIN_E2E_CHILD";  // "program" or "observe"
constexpr const char* childShotVar = "QORBIN_E2E_SHOT";   // where the observer saves the screenshot

bool shown(QWidget* w) {
    if (!w || !w->isVisible()) return false;
    if (auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget())) return sub->isVisible();
    return true;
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
        writeChildFindings(found);
        return 0;
    }
    // A box nobody answers would hang the run: every prompt is noted and cancelled.
    const QStringList& asked = noteEveryPrompt();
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
    writeChildFindings(found);
    return 0;
}

const auto* childRun = runAsChildWhen(childModeVar, runChild);

QString findDebugLog(const QString& home) {
    QDirIterator it(home, {QStringLiteral("debug*e2e.txt")}, QDir::Files, QDirIterator::Subdirectories);
    return it.hasNext() ? it.next() : QString();
}

}  // namespace

class StartupScreenshot : public QorbinTest {
protected:
    QProcessEnvironment environmentFor(const QString& display) {
        QProcessEnvironment env = programEnvironment(*home, configDir(), host);
        env.insert(QStringLiteral("DISPLAY"), display);
        env.insert(QStringLiteral("SANE_CONFIG_DIR"), saneDir);
        return env;
    }
    void SetUp() override {
        QorbinTest::SetUp();
        home.emplace(tmp->path());
        saneDir = QDir(tmp->path()).filePath(QStringLiteral("sane"));
        QDir().mkpath(saneDir);
        QFile dll(QDir(saneDir).filePath(QStringLiteral("dll.conf")));
        ASSERT_TRUE(dll.open(QIODevice::WriteOnly));
        dll.write("test\n");
        dll.close();
        // The test profile "e2e": the test host (no profile set-up), the quick login
        // shown, the debug log on so the binary's progress can be followed.
        if (!host.start({QStringLiteral("--idle-exit"), QStringLiteral("600")})) GTEST_SKIP() << host.error().toStdString();
        writeProfile(QStringLiteral("e2e"), {{"HOSTNAME", QStringLiteral("127.0.0.1")},
                                             {"HostPort", host.port(QStringLiteral("telnet"))},
                                             {"Account", QStringLiteral("KEZ")},
                                             {"ODBCUser", QStringLiteral("kez")},
                                             {"ODBCPassword", QStringLiteral("kezpw")},
                                             {"Operator", QStringLiteral("OP1")},
                                             {"showlogin", 1},
                                             {"Login", QStringLiteral("NT")},
                                             {"DebuggingMode", 1}});
    }
    std::optional<ProgramHome> home;
    QString saneDir;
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
    env.insert(QLatin1String(childFindingsVar), result);
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {});
    ASSERT_TRUE(child.waitForStarted(10000));
    if (!child.waitForFinished(120000)) {
        child.kill();
        child.waitForFinished(5000);
        FAIL() << "start-up in the child did not end";
    }
    const QMap<QString, QString> seen = readChildFindings(result);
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
    for (QString old = findDebugLog(home->home); !old.isEmpty() && QFile::remove(old); old = findDebugLog(home->home)) {
    }
    QProcess qorbin;
    qorbin.setProcessEnvironment(environmentFor(x.display));
    qorbin.setProcessChannelMode(QProcess::ForwardedChannels);
    qorbin.start(program, {QStringLiteral("e2e")});
    ASSERT_TRUE(qorbin.waitForStarted(10000));
    QString log;
    const bool through = waitUntil(
        [&] {
            log = findDebugLog(home->home);
            QFile f(log);
            return qorbin.state() != QProcess::Running ||
                   (f.open(QIODevice::ReadOnly) && f.readAll().contains(" now performing yarsetup and dashsetup ..."));
        },
        60000);
    EXPECT_TRUE(through) << "the program did not reach the display set-up";
    waitUntil([] { return false; }, 1500);  // the quick login comes up
    EXPECT_EQ(qorbin.state(), QProcess::Running) << "qorbin ended during start-up";

    const QString shot = artifactPath(QStringLiteral("startup.png"));
    QFile::remove(shot);
    const QString observed = QDir(tmp->path()).filePath(QStringLiteral("observe.txt"));
    QProcess observer;
    QProcessEnvironment oenv = environmentFor(x.display);
    oenv.insert(QLatin1String(childModeVar), QStringLiteral("observe"));
    oenv.insert(QLatin1String(childFindingsVar), observed);
    oenv.insert(QLatin1String(childShotVar), shot);
    observer.setProcessEnvironment(oenv);
    observer.start(QCoreApplication::applicationFilePath(), {});
    ASSERT_TRUE(observer.waitForFinished(60000));
    EXPECT_EQ(readChildFindings(observed).value(QStringLiteral("shot")), QStringLiteral("1"));
    QPixmap png(shot);
    EXPECT_FALSE(png.isNull()) << shot.toStdString();

    qorbin.terminate();
    if (!qorbin.waitForFinished(5000)) qorbin.kill();
    qorbin.waitForFinished(2000);
}
