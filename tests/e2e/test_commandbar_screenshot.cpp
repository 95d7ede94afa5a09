// The command bar under a real X server: the session of test_commandbar.cpp runs again in
// a child of this test program on its own Xvfb (xvfb-run) and photographs the main window
// with the SALES menu set's bar into tests/artifacts/commandbar.png (not part of the sources).
#include "support/fixtures.h"
#include "support/xvfb.h"

#include <QFile>
#include <QImage>

class CommandBarScreenshot : public QorbinTest {};

TEST_F(CommandBarScreenshot, SalesBarUnderXvfb) {
    if (const QString tool = missingXvfbTool(); !tool.isEmpty())
        GTEST_SKIP() << tool.toStdString() << " is not installed: no screenshot of the command bar";

    const QString shot = artifactPath(QStringLiteral("commandbar.png"));
    QFile::remove(shot);
    QProcessEnvironment env = xvfbChildEnvironment();
    env.insert(QStringLiteral("QORBIN_COMMANDBAR_SHOT"), shot);
    const XvfbRun run = runUnderXvfb(env, {QStringLiteral("--gtest_filter=CommandBarEndToEnd.SalesBarAgainstAHostMenuScreen")}, QStringLiteral("1280x1024"));
    ASSERT_TRUE(run.ok) << run.output.toStdString();
    const QByteArray& out = run.output;
    const QImage png(shot);
    ASSERT_FALSE(png.isNull()) << "no screenshot at " << shot.toStdString() << "\n" << out.toStdString();
    EXPECT_GE(png.width(), 600);
}
