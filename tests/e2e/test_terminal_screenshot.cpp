// The terminal under a real X server: the demo session of test_terminal_demo.cpp runs
// again in a child of this test program on its own Xvfb (xvfb-run), where it checks the
// screen as before and photographs the terminal from the X server's screen into
// tests/artifacts/terminal.png (not part of the sources).
#include "support/fixtures.h"
#include "support/xvfb.h"

#include <QFile>
#include <QImage>

class TerminalScreenshot : public QorbinTest {};

TEST_F(TerminalScreenshot, DemoSessionUnderXvfb) {
    if (const QString tool = missingXvfbTool(); !tool.isEmpty())
        GTEST_SKIP() << tool.toStdString() << " is not installed: no screenshot of the terminal";

    const QString shot = artifactPath(QStringLiteral("terminal.png"));
    QFile::remove(shot);
    QProcessEnvironment env = xvfbChildEnvironment();
    env.insert(QStringLiteral("QORBIN_TERMINAL_SHOT"), shot);
    const XvfbRun run = runUnderXvfb(env, {QStringLiteral("--gtest_filter=TerminalDemo.LogInDriveTheMenuAndTheInquiry")}, QStringLiteral("1600x1200"));
    ASSERT_TRUE(run.ok) << run.output.toStdString();
    const QByteArray& out = run.output;

    const QImage png(shot);
    ASSERT_FALSE(png.isNull()) << "no screenshot at " << shot.toStdString() << "\n" << out.toStdString();
    // 80 columns and 26 rows of a readable font.
    EXPECT_GE(png.width(), 80 * 6);
    EXPECT_GE(png.height(), 26 * 10);
}
