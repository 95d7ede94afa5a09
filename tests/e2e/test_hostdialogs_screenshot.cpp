// The host's dialogs under a real X server: the dialogs' end-to-end run again in a
// child of this test program on its own Xvfb, which photographs the operator prompt,
// the pick list and the query dialog into tests/artifacts (not part of the sources).
#include "support/fixtures.h"
#include "support/xvfb.h"

#include <QFile>
#include <QImage>
#include "qorbin_sourcedir.h"

class HostDialogsScreenshot : public QorbinTest {};

TEST_F(HostDialogsScreenshot, DialogsUnderXvfb) {
    if (const QString tool = missingXvfbTool(); !tool.isEmpty())
        GTEST_SKIP() << tool.toStdString() << " is not installed: no pictures of the host's dialogs";

    const QString folder = QStringLiteral(QORBIN_SOURCE_DIR "/tests/artifacts");
    const QStringList names = {QStringLiteral("oper"), QStringLiteral("yarlist"), QStringLiteral("query")};
    for (const QString& n : names) QFile::remove(folder + u'/' + n + QStringLiteral(".png"));
    QProcessEnvironment env = xvfbChildEnvironment();
    env.insert(QStringLiteral("QORBIN_DIALOG_SHOTS"), folder);
    const XvfbRun run = runUnderXvfb(env, {QStringLiteral("--gtest_filter=HostClicksEndToEnd.AnswersToTheHostsDialogs")});
    ASSERT_TRUE(run.ok) << run.output.toStdString();
    for (const QString& n : names) {
        const QImage png(folder + u'/' + n + QStringLiteral(".png"));
        EXPECT_FALSE(png.isNull()) << "no picture of " << n.toStdString();
        EXPECT_GE(png.width(), 200) << n.toStdString();
    }
}
