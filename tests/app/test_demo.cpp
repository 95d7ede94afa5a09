// scripts/demo's profile takes the program to the host's login prompt without a question.
#include "app/emulmain.h"
#include "app/startup.h"
#include "link/kezlogin.h"
#include "platform/termctl/termwind.h"
#include "platform/uniobjects/uniobjects.h"
#include "shell/dataform.h"
#include "shell/kez.h"
#include "support/kezhost_process.h"
#include "support/shellfixture.h"

#include <QFile>
#include <QProcess>
#include "qorbin_sourcedir.h"

class DemoProfile : public ShellTest {};

TEST_F(DemoProfile, ReachesTheHostsLoginPromptWithoutAQuestion) {
    KezHostProcess host;
    if (!host.start({QStringLiteral("--demo"), QStringLiteral("--login"), QStringLiteral("NONE")}))
        GTEST_SKIP() << host.error().toStdString();
    // What the host printed, as scripts/demo keeps it.
    const QString out = tmp->filePath(QStringLiteral("host.out"));
    QFile f(out);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("kezhost gateway-ca " + QFile::encodeName(host.gatewayCaFile()) + "\nkezhost ready telnet=" +
            QByteArray::number(host.port(QStringLiteral("telnet"))) +
            " gateway=" + QByteArray::number(host.port(QStringLiteral("gateway"))) + "\n");
    f.close();
    QProcess script;
    script.setProcessChannelMode(QProcess::MergedChannels);
    script.start(QStringLiteral("bash"), {QStringLiteral(QORBIN_SOURCE_DIR "/scripts/demo-profile"), configDir(), out});
    ASSERT_TRUE(script.waitForFinished(30000));
    ASSERT_EQ(script.exitCode(), 0) << script.readAll().toStdString();
    // The program's environment from demo.env.
    QFile env(configDir() + QStringLiteral("/demo.env"));
    ASSERT_TRUE(env.open(QIODevice::ReadOnly));
    for (const QByteArray& line : env.readAll().split('\n')) {
        if (line.startsWith("QORBIN_GATEWAY_PORT=")) setDefaultGatewayPort(line.mid(20).toInt());
        if (line.startsWith("QORBIN_GATEWAY_CA_FILE=")) setGatewayCaFile(QFile::decodeName(line.mid(23)));
    }

    // The program started with the profile: every prompt fails the test.
    unloadAllWindows();
    resetEmul();
    InitSharedState();
    emul().profilename = QStringLiteral("demo");
    kez().show();
    Main();
    auto* t = qobject_cast<TermWind*>(dataform().termwind);
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(waitUntil([&] { return t->screenText().contains("ENTER ACCOUNT NAME"); }, 15000))
        << t->screenText().constData();
    EXPECT_TRUE(prompts.shown().empty());
    EXPECT_EQ(emul().odbcuser, QStringLiteral("kez"));
}
