/*
 * Gives each test its own settings folder, freshly reset program state and a prompter that turns
 * surprise prompts into failures, and supplies the wait loop that keeps Qt events running.
 */
#include "support/fixtures.h"

#include "core/emulmain.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QThread>

void QorbinTest::SetUp() {
    tmp = std::make_unique<QTemporaryDir>();
    ASSERT_TRUE(tmp->isValid());
    QDir(tmp->path()).mkpath(QStringLiteral("config"));
    qputenv("QORBIN_CONFIG_DIR", QDir(tmp->path()).filePath(QStringLiteral("config")).toLocal8Bit());
    resetEmul();
    InitSharedState();
    prompts.onUnexpected = [](const QString& what) { ADD_FAILURE() << what.toStdString(); };
    setPrompter(&prompts);
}

void QorbinTest::TearDown() {
    // The prompter is a member of this fixture, so the global pointer is cleared before the object
    // goes.
    setPrompter(nullptr);
    EXPECT_TRUE(prompts.allAnswered()) << "expected prompts were not shown";
    qunsetenv("QORBIN_CONFIG_DIR");
}

QString QorbinTest::configDir() const { return QDir(tmp->path()).filePath(QStringLiteral("config")); }

QString artifactPath(const QString& name) {
    const QString folder = QStringLiteral(QORBIN_BINARY_DIR "/tests/artifacts");
    QDir().mkpath(folder);
    return name.isEmpty() ? folder : folder + QLatin1Char('/') + name;
}

bool waitUntil(const std::function<bool()>& pred, int ms) {
    QDeadlineTimer deadline(ms);
    while (!pred()) {
        // A last look, so a condition met during the final pass still counts.
        if (deadline.hasExpired()) return pred();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(1);
    }
    return true;
}
