// The GUI demo under a real X server: the session of test_gui_demo.cpp runs again in a
// child of this test program on its own Xvfb (xvfb-run), where it photographs the customer
// inquiry with its invoice grid into tests/artifacts/gui_demo.png (not part of the sources).
#include "support/fixtures.h"
#include "support/xvfb.h"

#include <QFile>
#include <QImage>

class GuiDemoScreenshot : public QorbinTest {};

TEST_F(GuiDemoScreenshot, InquiryWithItsGridUnderXvfb) {
    if (const QString tool = missingXvfbTool(); !tool.isEmpty())
        GTEST_SKIP() << tool.toStdString() << " is not installed: no screenshot of the GUI demo";

    const QString shot = artifactPath(QStringLiteral("gui_demo.png"));
    QFile::remove(shot);
    QProcessEnvironment env = xvfbChildEnvironment();
    env.insert(QStringLiteral("QORBIN_GUI_DEMO_SHOT"), shot);
    const XvfbRun run = runUnderXvfb(env, {QStringLiteral("--gtest_filter=GuiDemo.OneRequestFromKeyToDrawnScreen")},
                                     QStringLiteral("1280x1024"));
    ASSERT_TRUE(run.ok) << run.output.toStdString();

    const QImage png(shot);
    ASSERT_FALSE(png.isNull()) << "no screenshot at " << shot.toStdString() << "\n" << run.output.toStdString();
    EXPECT_GE(png.width(), 80 * 6);
    EXPECT_GE(png.height(), 24 * 10);
}
