// The host's windows under a real X server: the click and dialog end-to-end runs again
// in children of this test program on their own Xvfb, which photograph the host's
// windows and the image panel into tests/artifacts (not part of the sources).
#include "support/fixtures.h"
#include "support/xvfb.h"

#include <QFile>
#include <QImage>

class HostDialogsScreenshot : public QorbinTest {};

TEST_F(HostDialogsScreenshot, DialogsUnderXvfb) {
    if (const QString tool = missingXvfbTool(); !tool.isEmpty())
        GTEST_SKIP() << tool.toStdString() << " is not installed: no pictures of the host's windows";

    const QString folder = artifactPath();
    const QStringList names = {QStringLiteral("oper"),      QStringLiteral("yarlist"), QStringLiteral("query"),
                               QStringLiteral("textinput"), QStringLiteral("yarhelp"), QStringLiteral("imagepanel")};
    for (const QString& n : names) QFile::remove(folder + u'/' + n + QStringLiteral(".png"));
    QProcessEnvironment env = xvfbChildEnvironment();
    env.insert(QStringLiteral("QORBIN_DIALOG_SHOTS"), folder);
    for (const char* test : {"AnswersToTheHostsDialogs", "ClicksOnAHostScreen"}) {
        const XvfbRun run =
            runUnderXvfb(env, {QStringLiteral("--gtest_filter=HostClicksEndToEnd.") + QLatin1String(test)});
        ASSERT_TRUE(run.ok) << test << "\n" << run.output.toStdString();
    }
    for (const QString& n : names) {
        const QImage png(folder + u'/' + n + QStringLiteral(".png"));
        EXPECT_FALSE(png.isNull()) << "no picture of " << n.toStdString();
        EXPECT_GE(png.width(), 200) << n.toStdString();
    }
}
