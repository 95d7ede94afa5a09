/*
 * Starts a real cupsd as a child process and records what it prints by acting as the network
 * printer behind its queue. start() opens the printer port, writes the configuration, waits until
 * the scheduler accepts connections and only then creates the queue. Each connection to the
 * printer port becomes one entry in jobs, filled by socket signals, so the test must let the event
 * loop run for bytes to arrive. stop() ends the scheduler and takes CUPS_SERVER away again.
 */
#pragma once
// A private CUPS scheduler for printing tests: cupsd with its own configuration in a
// folder of the test, listening on a free loopback port, with one raw queue "qorbin" as
// the default printer. The queue prints through CUPS's socket backend to a TCP port of
// the test, which plays the printer and receives each job's bytes as the scheduler sent
// them. CUPS_SERVER points libcups at the scheduler while it runs.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <unistd.h>

#include "support/fixtures.h"

// The socket handlers capture this, so the object has to stay alive while the event loop can still
// deliver their signals.
class CupsScheduler {
public:
    ~CupsScheduler() { stop(); }

    // False with why() set when the scheduler cannot run here.
    bool start(const QString& folder) {
        if (geteuid() != 0) return fail(QStringLiteral("the scheduler needs root to run"));
        // The folders are named because these are administration tools, often outside an ordinary
        // PATH; with a list given, only those folders are searched.
        const QStringList sbin = {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")};
        const QString cupsd = QStandardPaths::findExecutable(QStringLiteral("cupsd"), sbin);
        lpadmin = QStandardPaths::findExecutable(QStringLiteral("lpadmin"), sbin);
        if (cupsd.isEmpty() || lpadmin.isEmpty()) return fail(QStringLiteral("cupsd or lpadmin is not installed"));
        // Port 0 lets the system choose. This must come before the queue is made, since the
        // queue's address contains printer.serverPort().
        if (!printer.listen(QHostAddress::LocalHost, 0)) return fail(QStringLiteral("no port for the printer"));
        QObject::connect(&printer, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* s = printer.nextPendingConnection()) {
                jobs.append(QByteArray());
                // The handlers keep an index, not a reference, because a later append may move the
                // list's contents. A second job arriving during the first gets index 1 and the
                // bytes stay apart.
                const qsizetype index = jobs.size() - 1;
                QObject::connect(s, &QTcpSocket::readyRead, [this, s, index] { jobs[index] += s->readAll(); });
                QObject::connect(s, &QTcpSocket::disconnected, [this, s, index] {
                    // Takes the bytes still buffered when the connection closes before counting
                    // the job, so a job counted as finished is complete in jobs.
                    jobs[index] += s->readAll();
                    ++finished;
                    s->deleteLater();
                });
            }
        });

        QDir base(folder);
        for (const char* d : {"conf", "cache", "state", "spool", "logs"}) base.mkpath(QString::fromLatin1(d));
        // The backend runs as lp and must reach the spool folder.
        for (QString p = base.absolutePath(); p != QLatin1String("/"); p = QFileInfo(p).path())
            QFile::setPermissions(p, QFile::permissions(p) | QFile::ExeOther | QFile::ExeGroup);
        QFile::setPermissions(base.filePath(QStringLiteral("logs")), QFileDevice::Permissions(0x7777));

        {
            // The probe finds a free port and releases it at the end of this block; cupsd could
            // not bind the port while the probe still listened on it.
            QTcpServer probe;
            if (!probe.listen(QHostAddress::LocalHost, 0)) return fail(QStringLiteral("no port for the scheduler"));
            port = probe.serverPort();
        }
        const QString conf = base.filePath(QStringLiteral("conf/cupsd.conf"));
        const QString files = base.filePath(QStringLiteral("conf/cups-files.conf"));
        writeFile(conf, QStringLiteral("Listen 127.0.0.1:%1\nLogLevel warn\nWebInterface No\nBrowsing Off\n"
                                       "DefaultAuthType None\n<Location />\n  Order allow,deny\n  Allow all\n"
                                       "</Location>\n<Policy default>\n  <Limit All>\n    Order deny,allow\n"
                                       "  </Limit>\n</Policy>\n")
                            .arg(port));
        // Each numbered place is replaced wherever it occurs: the spool folder serves both
        // RequestRoot and TempDir, and the logs folder holds all three log files.
        writeFile(files, QStringLiteral("ServerRoot %1\nCacheDir %2\nStateDir %3\nRequestRoot %4\nTempDir %4\n"
                                        "ErrorLog %5/error_log\nAccessLog %5/access_log\nPageLog %5/page_log\n"
                                        "User lp\nGroup lp\n")
                             .arg(base.filePath(QStringLiteral("conf")), base.filePath(QStringLiteral("cache")),
                                  base.filePath(QStringLiteral("state")), base.filePath(QStringLiteral("spool")),
                                  base.filePath(QStringLiteral("logs"))));
        // Set before cupsd starts, so that the failure messages below can include its error log.
        logs = base.filePath(QStringLiteral("logs"));

        scheduler.setProgram(cupsd);
        // With -f cupsd stays in the foreground. Otherwise it would detach, and the QProcess would
        // lose sight of the process that stop() has to end.
        scheduler.setArguments({QStringLiteral("-f"), QStringLiteral("-c"), conf, QStringLiteral("-s"), files});
        scheduler.setProcessChannelMode(QProcess::MergedChannels);
        scheduler.start();
        if (!scheduler.waitForStarted(5000)) return fail(QStringLiteral("cupsd did not start"));
        const bool up = waitUntil(
            [&] {
                // Ends the wait early when cupsd has exited, for instance over its configuration.
                // That also yields true, which is why the state is checked again afterwards.
                if (scheduler.state() != QProcess::Running) return true;
                QTcpSocket s;
                s.connectToHost(QHostAddress::LocalHost, port);
                return s.waitForConnected(200);
            },
            15000);
        if (!up || scheduler.state() != QProcess::Running)
            return fail(QStringLiteral("cupsd did not come up: ") + QString::fromLocal8Bit(scheduler.readAll()) +
                        errorLog());
        // Must be set before lpadmin runs: the child process inherits it and so talks to this
        // scheduler and not to one of the system's.
        qputenv("CUPS_SERVER", server().toLatin1());
        // The queue has to exist before -d can make it the default, and the second call is skipped
        // when the first fails. The -E after -p enables the queue and lets it accept jobs.
        if (!admin({QStringLiteral("-p"), QStringLiteral("qorbin"), QStringLiteral("-E"), QStringLiteral("-v"),
                    QStringLiteral("socket://127.0.0.1:%1").arg(printer.serverPort())}) ||
            !admin({QStringLiteral("-d"), QStringLiteral("qorbin")}))
            return fail(QStringLiteral("lpadmin failed: ") + adminOutput + errorLog());
        return true;
    }

    void stop() {
        // Covers a start() that failed half-way as well as a second call: a scheduler that is not
        // running is left alone.
        if (scheduler.state() != QProcess::NotRunning) {
            scheduler.terminate();
            if (!scheduler.waitForFinished(5000)) {
                scheduler.kill();
                scheduler.waitForFinished(2000);
            }
        }
        qunsetenv("CUPS_SERVER");
    }

    QString server() const { return QStringLiteral("127.0.0.1:%1").arg(port); }
    QString why() const { return reason; }
    // The jobs the printer received, in order; finishedJobs() counts those complete.
    QList<QByteArray> jobs;
    // A job is in jobs from the moment its connection opens, so jobs.size() can be 2 while this is
    // 1. Wait on this count before comparing bytes.
    int finishedJobs() const { return finished; }
    // Gives an empty string when the log cannot be opened, so it can be appended to a failure
    // message at any stage.
    QString errorLog() const {
        QFile f(logs + QStringLiteral("/error_log"));
        return f.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(f.readAll()) : QString();
    }

private:
    // Returns false so that start() can record the reason and leave in one statement.
    bool fail(const QString& r) {
        reason = r;
        return false;
    }
    static void writeFile(const QString& path, const QString& text) {
        QFile f(path);
        if (f.open(QIODevice::WriteOnly)) f.write(text.toUtf8());
    }
    bool admin(const QStringList& args) {
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(lpadmin, args);
        p.waitForFinished(15000);
        // Replaced by each call, so after a failure it holds the text of the lpadmin run that
        // failed.
        adminOutput = QString::fromLocal8Bit(p.readAll());
        return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }

    QProcess scheduler;
    QTcpServer printer;
    QString lpadmin;
    QString logs;
    QString reason;
    QString adminOutput;
    quint16 port = 0;
    int finished = 0;
};
