// The terminal under a real X server: the demo session of test_terminal_demo.cpp runs
// again in a child of this test program on its own Xvfb (xvfb-run), where it checks the
// screen as before and photographs the terminal from the X server's screen into
// tests/artifacts/terminal.png (not part of the sources).
#include "support/fixtures.h"

#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>

class TerminalScreenshot : public QorbinTest {};

TEST_F(TerminalScreenshot, DemoSessionUnderXvfb) {
    for (const char* tool : {"xvfb-run", "Xvfb", "xauth"})
        if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty())
            GTEST_SKIP() << tool << " is not installed: no screenshot of the terminal";

    const QString shot = QStringLiteral(QORBIN_SOURCE_DIR "/tests/artifacts/terminal.png");
    QFile::remove(shot);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("QORBIN_TERMINAL_SHOT"), shot);
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.remove(QStringLiteral("SESSION_MANAGER"));
    QProcess child;
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    // The child ends by itself (timeout) so that xvfb-run always takes its server down.
    child.start(QStandardPaths::findExecutable(QStringLiteral("xvfb-run")),
                {QStringLiteral("-a"), QStringLiteral("-s"), QStringLiteral("-screen 0 1600x1200x24 -nolisten tcp"),
                 QStringLiteral("timeout"), QStringLiteral("-k"), QStringLiteral("10"), QStringLiteral("200"),
                 QCoreApplication::applicationFilePath(),
                 QStringLiteral("--gtest_filter=TerminalDemo.LogInDriveTheMenuAndTheInquiry")});
    ASSERT_TRUE(child.waitForStarted(10000));
    ASSERT_TRUE(child.waitForFinished(240000)) << "the session under Xvfb did not end";
    const QByteArray out = child.readAll();
    ASSERT_EQ(child.exitStatus(), QProcess::NormalExit) << out.toStdString();
    ASSERT_EQ(child.exitCode(), 0) << out.toStdString();
    ASSERT_TRUE(out.contains("[  PASSED  ] 1 test")) << out.toStdString();

    const QImage png(shot);
    ASSERT_FALSE(png.isNull()) << "no screenshot at " << shot.toStdString() << "\n" << out.toStdString();
    // 80 columns and 26 rows of a readable font.
    EXPECT_GE(png.width(), 80 * 6);
    EXPECT_GE(png.height(), 26 * 10);
}
