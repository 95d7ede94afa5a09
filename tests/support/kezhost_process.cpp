/*
 * Runs one kezhost process and turns its printed lines into ports, a certificate path and events.
 * start() clears the previous run's data, launches the binary and polls until the ready line is
 * parsed. readOutput() is the single place that empties both pipes; events(), errorOutput() and
 * the waits call it, while port() and gatewayCaFile() report only what was parsed before.
 * waitForEvent() and waitForExit() also pump Qt events, so the test's own sockets keep working.
 * After stop() the process object stays, so its exit code can still be read.
 */
#include "support/kezhost_process.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

KezHostProcess::KezHostProcess() = default;

KezHostProcess::~KezHostProcess() {
    if (running()) stop();
}

QString KezHostProcess::binaryPath() { return QStringLiteral(QORBIN_BINARY_DIR "/tools/kezhost/kezhost"); }

bool KezHostProcess::copyDefaultData(const QString& dir) {
    const QDir from(QFileInfo(binaryPath()).absolutePath() + QStringLiteral("/data"));
    if (!from.exists()) return false;
    QDirIterator it(from.absolutePath(), QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString src = it.next();
        const QString dst = QDir(dir).absoluteFilePath(from.relativeFilePath(src));
        if (!QDir().mkpath(QFileInfo(dst).absolutePath())) return false;
        // QFile::copy does not overwrite, so an old copy is removed first and the call can be
        // repeated on one folder.
        QFile::remove(dst);
        if (!QFile::copy(src, dst)) return false;
        // The copy takes over the source's permissions; setting them makes files from a read-only
        // tree writable for the test.
        QFile(dst).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    return true;
}

bool KezHostProcess::running() const { return m_proc && m_proc->state() != QProcess::NotRunning; }

qint64 KezHostProcess::processId() const { return running() ? m_proc->processId() : 0; }

bool KezHostProcess::start(const QStringList& args, int timeoutMs) {
    if (running()) stop();
    m_ports.clear();
    m_gatewayCa.clear();
    m_events.clear();
    m_stdoutPartial.clear();
    m_stderr.clear();
    m_error.clear();
    m_ready = false;
    if (!QFileInfo(binaryPath()).isExecutable()) {
        m_error = QStringLiteral("kezhost is not built: %1").arg(binaryPath());
        return false;
    }
    QStringList all = args;
    // Only the exact argument is recognised, so a caller who sets a value passes the option and
    // its value as two list entries.
    if (!all.contains(QLatin1String("--idle-exit"))) all << QStringLiteral("--idle-exit") << QStringLiteral("300");
    m_proc = std::make_unique<QProcess>();
    m_proc->setProgram(binaryPath());
    m_proc->setArguments(all);
    m_proc->start();
    if (!m_proc->waitForStarted(timeoutMs)) {
        m_error = QStringLiteral("kezhost did not start: %1").arg(m_proc->errorString());
        return false;
    }
    QDeadlineTimer deadline(timeoutMs);
    while (!m_ready && !deadline.hasExpired()) {
        if (m_proc->state() == QProcess::NotRunning) break;
        m_proc->waitForReadyRead(50);
        readOutput();
    }
    if (!m_ready) {
        readOutput();
        // Composed before stop(), after which the state would read as ended even for a time out.
        m_error = QStringLiteral("kezhost gave no ready line (%1): %2")
                      .arg(m_proc->state() == QProcess::NotRunning ? QStringLiteral("it ended") : QStringLiteral("time out"),
                           QString::fromUtf8(m_stderr).trimmed());
        stop();
        return false;
    }
    return true;
}

void KezHostProcess::readOutput() {
    if (!m_proc) return;
    m_proc->waitForReadyRead(0);   // takes in what the pipes hold, without an event loop
    m_stderr += m_proc->readAllStandardError();
    // Output can arrive cut anywhere, so an unfinished line waits here for its rest: "kezhost ev"
    // stays until a later read brings the line break.
    m_stdoutPartial += m_proc->readAllStandardOutput();
    qsizetype nl;
    while ((nl = m_stdoutPartial.indexOf('\n')) >= 0) {
        const QString line = QString::fromUtf8(m_stdoutPartial.left(nl)).trimmed();
        m_stdoutPartial.remove(0, nl + 1);
        if (line.startsWith(QLatin1String("kezhost ready"))) {
            // The prefix is 13 characters; "kezhost ready telnet=4001 gateway=4002" leaves two
            // fields, which map telnet to 4001 and gateway to 4002.
            for (const QString& field : line.mid(13).split(u' ', Qt::SkipEmptyParts)) {
                const qsizetype eq = field.indexOf(u'=');
                if (eq > 0) m_ports.insert(field.left(eq), quint16(field.mid(eq + 1).toUInt()));
            }
            m_ready = true;
        } else if (line.startsWith(QLatin1String("kezhost gateway-ca "))) {
            m_gatewayCa = line.mid(19);
        } else if (line.startsWith(QLatin1String("kezhost event "))) {
            m_events << line.mid(14);
        }
    }
}

quint16 KezHostProcess::port(const QString& service) const { return m_ports.value(service, 0); }

QStringList KezHostProcess::events() {
    readOutput();
    return m_events;
}

QString KezHostProcess::waitForEvent(const QString& text, int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    // Starts at the first event of this run, so one that came before the call is returned at once;
    // repeated calls with the same text give the same line.
    int seen = 0;
    for (;;) {
        readOutput();
        for (; seen < m_events.size(); ++seen)
            if (m_events[seen].contains(text)) return m_events[seen];
        if (deadline.hasExpired() || !running()) {
            // A host that just ended may have left its last lines in the pipe, so they are read
            // before giving up.
            readOutput();
            for (; seen < m_events.size(); ++seen)
                if (m_events[seen].contains(text)) return m_events[seen];
            return QString();
        }
        // Let the caller's sockets work too: the host may be waiting for them.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        if (m_proc) m_proc->waitForReadyRead(20);
    }
}

QString KezHostProcess::errorOutput() {
    readOutput();
    return QString::fromUtf8(m_stderr);
}

int KezHostProcess::waitForExit(int timeoutMs) {
    // A host that was never started gives the same result as a time out.
    if (!m_proc) return -2;
    QDeadlineTimer deadline(timeoutMs);
    while (m_proc->state() != QProcess::NotRunning && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        m_proc->waitForFinished(20);
        readOutput();
    }
    readOutput();
    if (m_proc->state() != QProcess::NotRunning) return -2;
    return m_proc->exitStatus() == QProcess::NormalExit ? m_proc->exitCode() : -1;
}

int KezHostProcess::stop(int timeoutMs) {
    if (!m_proc) return -1;
    if (m_proc->state() != QProcess::NotRunning) {
        m_proc->terminate();
        if (!m_proc->waitForFinished(timeoutMs)) {
            m_proc->kill();
            m_proc->waitForFinished(timeoutMs);
        }
    }
    readOutput();
    return m_proc->exitStatus() == QProcess::NormalExit ? m_proc->exitCode() : -1;
}
