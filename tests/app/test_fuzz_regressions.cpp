// The file readers replay the fuzz seeds and every input a fuzz run once found
// (fuzz/corpus/<target>/, fuzz/regressions/<target>/): none may crash or hang them.
#include "fuzz/readerinputs.h"
#include "support/fixtures.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <functional>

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
        EXPECT_NO_THROW(run(in.bytes));
    }
}

}  // namespace

class FuzzRegressionTest : public QorbinTest {};

TEST_F(FuzzRegressionTest, SettingsReader) {
    replay(QStringLiteral("settings"), [](const QByteArray& b) { fuzzSettingsInput(b); });
}

TEST_F(FuzzRegressionTest, AutoSetupReader) {
    replay(QStringLiteral("autosetup"), [](const QByteArray& b) { fuzzAutoSetupInput(b); });
}
