/*
 * Runs X servers for tests in two ways: Xvfb keeps one as a child process for as long as the
 * object lives, while runUnderXvfb() starts this test program again below xvfb-run and reports how
 * that went. Both depend on time limits placed so that a hung process is ended and its server goes
 * with it. The child's environment comes from xvfbChildEnvironment(), which the caller passes in.
 */
#include "support/xvfb.h"

#include "support/fixtures.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>

Xvfb::~Xvfb() {
    if (proc.state() != QProcess::NotRunning) {
        proc.terminate();
        // A server that ignores the polite request for three seconds is killed. The wait that
        // follows collects it, and returns at once if it has already ended.
        if (!proc.waitForFinished(3000)) proc.kill();
        proc.waitForFinished(2000);
    }
}

bool Xvfb::start(QString* why, const QString& size) {
    const QString bin = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (bin.isEmpty()) {
        *why = QStringLiteral("Xvfb is not installed");
        return false;
    }
    for (int n = 91; n < 140; ++n) {
        // A lock file or a socket marks a display number as taken. With files for 91 and 92
        // present, the first attempt is :93.
        if (QFileInfo::exists(QStringLiteral("/tmp/.X%1-lock").arg(n)) ||
            QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n)))
            continue;
        proc.start(bin, {QStringLiteral(":%1").arg(n), QStringLiteral("-screen"), QStringLiteral("0"),
                         size + QStringLiteral("x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        if (!proc.waitForStarted(5000)) continue;
        const bool up = waitUntil(
            [&] {
                // The wait also ends when the process dies, for example because another server
                // took the number first, so the next number is tried without sitting out the ten
                // seconds.
                return QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n)) ||
                       proc.state() == QProcess::NotRunning;
            },
            10000);
        // The socket's presence alone proves nothing, as it may belong to another server; our
        // process must still be running too.
        if (up && proc.state() == QProcess::Running) {
            display = QStringLiteral(":%1").arg(n);
            return true;
        }
        proc.kill();
        // QProcess refuses to start while its previous process runs, so the old one has to be gone
        // before the next number is tried.
        proc.waitForFinished(2000);
    }
    *why = QStringLiteral("Xvfb did not start: ") + QString::fromLocal8Bit(proc.readAllStandardError());
    return false;
}

QString missingXvfbTool() {
    for (const char* tool : {"xvfb-run", "Xvfb", "xauth"})
        if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty()) return QLatin1String(tool);
    return {};
}

QProcessEnvironment xvfbChildEnvironment() {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Overrides the offscreen platform that the test program's main() puts in the environment;
    // main() leaves a value that is already set alone.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.remove(QStringLiteral("SESSION_MANAGER"));
    return env;
}

XvfbRun runUnderXvfb(const QProcessEnvironment& env, const QStringList& args, const QString& size, int seconds) {
    XvfbRun run;
    QProcess child;
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    // The limits are nested so the innermost acts first. With 200 seconds, timeout ends the test
    // program at 200 and kills it at 210, which leaves xvfb-run until 240 to stop its server
    // before the wait below gives up.
    child.start(QStandardPaths::findExecutable(QStringLiteral("xvfb-run")),
                QStringList{QStringLiteral("-a"), QStringLiteral("-s"),
                            QStringLiteral("-screen 0 %1x24 -nolisten tcp").arg(size), QStringLiteral("timeout"),
                            QStringLiteral("-k"), QStringLiteral("10"), QString::number(seconds),
                            QCoreApplication::applicationFilePath()} +
                    args);
    if (!child.waitForStarted(10000)) {
        run.output = "xvfb-run did not start: " + child.errorString().toUtf8();
        return run;
    }
    if (!child.waitForFinished((seconds + 40) * 1000)) {
        child.kill();
        child.waitForFinished(5000);
        run.output = "the child under Xvfb did not end\n" + child.readAll();
        return run;
    }
    run.output = child.readAll();
    // A filter that matches no test, or a test that skips itself, also exits with 0. GoogleTest
    // then reports 0 tests passed, so a filtered run must show the line for one passed test as
    // well.
    const bool filtered = std::any_of(args.begin(), args.end(),
                                      [](const QString& a) { return a.startsWith(QLatin1String("--gtest_filter=")); });
    run.ok = child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0 &&
             (!filtered || run.output.contains("[  PASSED  ] 1 test"));
    return run;
}
