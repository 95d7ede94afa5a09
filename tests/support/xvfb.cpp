#include "support/xvfb.h"

#include "support/fixtures.h"

#include <QFileInfo>
#include <QStandardPaths>

Xvfb::~Xvfb() {
    if (proc.state() != QProcess::NotRunning) {
        proc.terminate();
        if (!proc.waitForFinished(3000)) proc.kill();
        proc.waitForFinished(2000);
    }
}

bool Xvfb::start(QString* why, const QString& size) {
    const QString bin = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (bin.isEmpty()) {
        *why = QStringLiteral("Xvfb is not installed");
        return false;
    }
    for (int n = 91; n < 140; ++n) {
        if (QFileInfo::exists(QStringLiteral("/tmp/.X%1-lock").arg(n)) ||
            QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n)))
            continue;
        proc.start(bin, {QStringLiteral(":%1").arg(n), QStringLiteral("-screen"), QStringLiteral("0"),
                         size + QStringLiteral("x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        if (!proc.waitForStarted(5000)) continue;
        const bool up = waitUntil(
            [&] {
                return QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n)) ||
                       proc.state() == QProcess::NotRunning;
            },
            10000);
        if (up && proc.state() == QProcess::Running) {
            display = QStringLiteral(":%1").arg(n);
            return true;
        }
        proc.kill();
        proc.waitForFinished(2000);
    }
    *why = QStringLiteral("Xvfb did not start: ") + QString::fromLocal8Bit(proc.readAllStandardError());
    return false;
}
