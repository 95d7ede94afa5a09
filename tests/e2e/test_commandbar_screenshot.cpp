// The command bar under a real X server: the session of test_commandbar.cpp runs again in
// a child of this test program on its own Xvfb (xvfb-run) and photographs the main window
// with the SALES menu set's bar into tests/artifacts/commandbar.png (not part of the sources).
#include "support/fixtures.h"

#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>

class CommandBarScreenshot : public QorbinTest {};

TEST_F(CommandBarScreenshot, SalesBarUnderXvfb) {
    for (const char* tool : {"xvfb-run", "Xvfb", "xauth"})
        if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty())
            GTEST_SKIP() << tool << " is not installed: no screenshot of the command bar";

    const QString shot = QStringLiteral(QORBIN_SOURCE_DIR "/tests/artifacts/commandbar.png");
    QFile::remove(shot);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("QORBIN_COMMANDBAR_SHOT"), shot);
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.remove(QStringLiteral("SESSION_MANAGER"));
    QProcess child;
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QStandardPaths::findExecutable(QStringLiteral("xvfb-run")),
                {QStringLiteral("-a"), QStringLiteral("-s"), QStringLiteral("-screen 0 1280x1024x24 -nolisten tcp"),
                 QStringLiteral("timeout"), QStringLiteral("-k"), QStringLiteral("10"), QStringLiteral("200"),
                 QCoreApplication::applicationFilePath(),
                 QStringLiteral("--gtest_filter=CommandBarEndToEnd.SalesBarAgainstAHostMenuScreen")});
    ASSERT_TRUE(child.waitForStarted(10000));
    ASSERT_TRUE(child.waitForFinished(240000)) << "the session under Xvfb did not end";
    const QByteArray out = child.readAll();
    ASSERT_EQ(child.exitStatus(), QProcess::NormalExit) << out.toStdString();
    ASSERT_EQ(child.exitCode(), 0) << out.toStdString();
    ASSERT_TRUE(out.contains("[  PASSED  ] 1 test")) << out.toStdString();
    const QImage png(shot);
    ASSERT_FALSE(png.isNull()) << "no screenshot at " << shot.toStdString() << "\n" << out.toStdString();
    EXPECT_GE(png.width(), 600);
}
