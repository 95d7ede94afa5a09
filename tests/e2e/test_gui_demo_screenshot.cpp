// The GUI demo under a real X server: the session of test_gui_demo.cpp runs again in a
// child of this test program on its own Xvfb (xvfb-run), where it photographs the customer
// inquiry with its invoice grid into tests/artifacts/gui_demo.png (not part of the sources).
#include "support/fixtures.h"

#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>

class GuiDemoScreenshot : public QorbinTest {};

TEST_F(GuiDemoScreenshot, InquiryWithItsGridUnderXvfb) {
    for (const char* tool : {"xvfb-run", "Xvfb", "xauth"})
        if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty())
            GTEST_SKIP() << tool << " is not installed: no screenshot of the GUI demo";

    const QString shot = QStringLiteral(QORBIN_SOURCE_DIR "/tests/artifacts/gui_demo.png");
    QFile::remove(shot);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("QORBIN_GUI_DEMO_SHOT"), shot);
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.remove(QStringLiteral("SESSION_MANAGER"));
    QProcess child;
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    // The child ends by itself (timeout) so that xvfb-run always takes its server down.
    child.start(QStandardPaths::findExecutable(QStringLiteral("xvfb-run")),
                {QStringLiteral("-a"), QStringLiteral("-s"), QStringLiteral("-screen 0 1280x1024x24 -nolisten tcp"),
                 QStringLiteral("timeout"), QStringLiteral("-k"), QStringLiteral("10"), QStringLiteral("200"),
                 QCoreApplication::applicationFilePath(),
                 QStringLiteral("--gtest_filter=GuiDemo.OneRequestFromKeyToDrawnScreen")});
    ASSERT_TRUE(child.waitForStarted(10000));
    ASSERT_TRUE(child.waitForFinished(240000)) << "the session under Xvfb did not end";
    const QByteArray out = child.readAll();
    ASSERT_EQ(child.exitStatus(), QProcess::NormalExit) << out.toStdString();
    ASSERT_EQ(child.exitCode(), 0) << out.toStdString();
    ASSERT_TRUE(out.contains("[  PASSED  ] 1 test")) << out.toStdString();

    const QImage png(shot);
    ASSERT_FALSE(png.isNull()) << "no screenshot at " << shot.toStdString() << "\n" << out.toStdString();
    EXPECT_GE(png.width(), 80 * 6);
    EXPECT_GE(png.height(), 24 * 10);
}
