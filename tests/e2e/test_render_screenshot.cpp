// A host screen under a real X server: the end-to-end run of test_render.cpp again in a
// child of this test program on its own Xvfb, which photographs the application window
// into tests/artifacts/render.png (not part of the sources).
#include "support/fixtures.h"
#include "support/xvfb.h"

#include <QFile>
#include <QImage>

class RenderScreenshot : public QorbinTest {};

TEST_F(RenderScreenshot, DataScreenUnderXvfb) {
    if (const QString tool = missingXvfbTool(); !tool.isEmpty())
        GTEST_SKIP() << tool.toStdString() << " is not installed: no screenshot of the host screen";

    const QString shot = artifactPath(QStringLiteral("render.png"));
    QFile::remove(shot);
    QProcessEnvironment env = xvfbChildEnvironment();
    env.insert(QStringLiteral("QORBIN_RENDER_SHOT"), shot);
    const XvfbRun run = runUnderXvfb(env, {QStringLiteral("--gtest_filter=RenderEndToEnd.DataScreenUpdatePopupAndFieldKinds")}, QStringLiteral("1600x1200"));
    ASSERT_TRUE(run.ok) << run.output.toStdString();
    const QByteArray& out = run.output;

    const QImage png(shot);
    ASSERT_FALSE(png.isNull()) << "no screenshot at " << shot.toStdString() << "\n" << out.toStdString();
    EXPECT_GE(png.width(), 84 * 6);
    EXPECT_GE(png.height(), 26 * 10);
}
