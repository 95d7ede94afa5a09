// The host's dialogs under a real X server: the dialogs' end-to-end run again in a
// child of this test program on its own Xvfb, which photographs the host's windows and
// the image panel into tests/artifacts (not part of the sources).
#include "support/fixtures.h"

#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>

class HostDialogsScreenshot : public QorbinTest {};

TEST_F(HostDialogsScreenshot, DialogsUnderXvfb) {
    for (const char* tool : {"xvfb-run", "Xvfb", "xauth"})
        if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty())
            GTEST_SKIP() << tool << " is not installed: no pictures of the host's dialogs";

    const QString folder = QStringLiteral(QORBIN_SOURCE_DIR "/tests/artifacts");
    const QStringList names = {QStringLiteral("oper"),      QStringLiteral("yarlist"), QStringLiteral("query"),
                               QStringLiteral("textinput"), QStringLiteral("yarhelp"), QStringLiteral("imagepanel")};
    for (const QString& n : names) QFile::remove(folder + u'/' + n + QStringLiteral(".png"));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("QORBIN_DIALOG_SHOTS"), folder);
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.remove(QStringLiteral("SESSION_MANAGER"));
    QProcess child;
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QStandardPaths::findExecutable(QStringLiteral("xvfb-run")),
                {QStringLiteral("-a"), QStringLiteral("-s"), QStringLiteral("-screen 0 1600x1200x24 -nolisten tcp"),
                 QStringLiteral("timeout"), QStringLiteral("-k"), QStringLiteral("10"), QStringLiteral("200"),
                 QCoreApplication::applicationFilePath(),
                 QStringLiteral("--gtest_filter=HostClicksEndToEnd.*")});
    ASSERT_TRUE(child.waitForStarted(10000));
    ASSERT_TRUE(child.waitForFinished(240000)) << "the session under Xvfb did not end";
    const QByteArray out = child.readAll();
    ASSERT_EQ(child.exitStatus(), QProcess::NormalExit) << out.toStdString();
    ASSERT_EQ(child.exitCode(), 0) << out.toStdString();
    ASSERT_TRUE(out.contains("[  PASSED  ] 2 tests")) << out.toStdString();
    for (const QString& n : names) {
        const QImage png(folder + u'/' + n + QStringLiteral(".png"));
        EXPECT_FALSE(png.isNull()) << "no picture of " << n.toStdString();
        EXPECT_GE(png.width(), 200) << n.toStdString();
    }
}
