// The file readers, the receive road and the readers of the host database's replies replay
// the fuzz seeds and every input a fuzz run once found (fuzz/corpus/<target>/,
// fuzz/regressions/<target>/): none may crash or hang them, nor break what the fuzz
// programs check (the road's limit, the password never shown, records read as they are).
#include "commands/wpform.h"
#include "fuzz/dashinputs.h"
#include "fuzz/hostinputs.h"
#include "fuzz/readerinputs.h"
#include "fuzz/receiveinputs.h"
#include "platform/browser/browser.h"
#include "platform/uniobjects/uniobjects.h"
#include "support/fixtures.h"
#include "support/shellfixture.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <cstdio>
#include <functional>
#include "qorbin_sourcedir.h"

namespace {

struct KeptInput {
    QString path;
    QByteArray bytes;
};

QList<KeptInput> keptInputs(const QString& target) {
    QList<KeptInput> inputs;
    for (const char* kind : {"corpus", "regressions"}) {
        const QString dir = QStringLiteral(QORBIN_SOURCE_DIR "/fuzz/%1/%2").arg(QLatin1String(kind), target);
        QDirIterator it(dir, QDir::Files);
        while (it.hasNext()) {
            QFile f(it.next());
            if (f.open(QIODevice::ReadOnly)) inputs.append({f.fileName(), f.readAll()});
        }
    }
    return inputs;
}

void replay(const QString& target, const std::function<void(const QByteArray&)>& run) {
    const QList<KeptInput> inputs = keptInputs(target);
    ASSERT_FALSE(inputs.isEmpty()) << "no seeds for " << target.toStdString();
    for (const KeptInput& in : inputs) {
        SCOPED_TRACE(in.path.toStdString());
        // the road aborts on a broken limit: name the input before it runs
        std::fprintf(stderr, "replaying %s\n", qPrintable(in.path));
        EXPECT_NO_THROW(run(in.bytes));
    }
}

}  // namespace

class FuzzRegressionTest : public QorbinTest {
protected:
    void SetUp() override {
        QorbinTest::SetUp();
        useSaneTestBackend();  // the data screen form lists scanners when it loads
    }
    // The road's own state (session table, terminal, scans) back to empty for the next test.
    void TearDown() override {
        receiveRoad().resetAll();
        sessionTable().clear();
        resetTermwind();
        QorbinTest::TearDown();
    }
};

TEST_F(FuzzRegressionTest, SettingsReader) {
    replay(QStringLiteral("settings"), [](const QByteArray& b) { fuzzSettingsInput(b); });
}

TEST_F(FuzzRegressionTest, AutoSetupReader) {
    replay(QStringLiteral("autosetup"), [](const QByteArray& b) { fuzzAutoSetupInput(b); });
}

TEST_F(FuzzRegressionTest, CommandBarLayoutReader) {
    replay(QStringLiteral("commandbar_layout"), [](const QByteArray& b) { fuzzCommandBarLayoutInput(b); });
}

TEST_F(FuzzRegressionTest, ReceiveRoadTerminalMode) {
    replay(QStringLiteral("receive_terminal"), [](const QByteArray& b) { fuzzReceiveInput(b, 0); });
}

TEST_F(FuzzRegressionTest, ReceiveRoadGuiMode) {
    // As the fuzz program runs them: the browser commands without a browser engine.
    Browser::setEngineAllowed(false);
    replay(QStringLiteral("receive_gui"), [](const QByteArray& b) { fuzzReceiveInput(b, 1); });
    Browser::setEngineAllowed(true);
}

TEST_F(FuzzRegressionTest, TelnetNegotiationAndCutter) {
    replay(QStringLiteral("telnet"), [](const QByteArray& b) { fuzzTelnetInput(b); });
}

// The inputs install an operator of their own (every box answered); the windows they open
// (the login form, Dataform, the document window) go with the test.
class HostReaderRegressionTest : public FuzzRegressionTest {
protected:
    void SetUp() override {
        FuzzRegressionTest::SetUp();
        gatewayTimeout = gatewayTimeoutMs();
    }
    void TearDown() override {
        setPrompter(&prompts);
        delete wpformIfLoaded();
        unloadAllWindows();
        // The inputs' gateway speaks plain text on loopback; the tests after these speak
        // to the test host's gateway over TLS.
        setGatewayPlainOnLoopback(false);
        setGatewayTimeoutMs(gatewayTimeout);
        FuzzRegressionTest::TearDown();
    }
    int gatewayTimeout = 0;
};

TEST_F(HostReaderRegressionTest, GatewayReplies) {
    replay(QStringLiteral("gateway"), [](const QByteArray& b) { fuzzGatewayInput(b); });
}

TEST_F(HostReaderRegressionTest, HostRecords) {
    replay(QStringLiteral("host_records"), [](const QByteArray& b) { fuzzHostRecordInput(b); });
}

TEST_F(HostReaderRegressionTest, LookupLayout) {
    replay(QStringLiteral("lookup_layout"), [](const QByteArray& b) { fuzzLookupLayoutInput(b); });
}

TEST_F(HostReaderRegressionTest, DashboardRows) {
    replay(QStringLiteral("dashboard_rows"), [](const QByteArray& b) { fuzzDashboardInput(b); });
}

TEST_F(HostReaderRegressionTest, FileDsn) {
    replay(QStringLiteral("file_dsn"), [](const QByteArray& b) { fuzzFileDsnInput(b); });
}

TEST_F(HostReaderRegressionTest, DocumentAndWordProcessorLines) {
    replay(QStringLiteral("document"), [](const QByteArray& b) { fuzzDocumentOrLinesInput(b); });
}
