#pragma once
// Starts tools/kezhost for a test: on free ports, waits for its ready line, and stops it when
// the object goes away.
//
//   KezHostProcess host;
//   if (!host.start({"--demo"})) FAIL() << host.error();
//   socket.connectToHost("127.0.0.1", host.port("telnet"));
//
// Every "kezhost event ..." line the host prints is kept; waitForEvent() waits for one.

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>

class QProcess;

class KezHostProcess {
public:
    KezHostProcess();
    ~KezHostProcess();
    KezHostProcess(const KezHostProcess&) = delete;
    KezHostProcess& operator=(const KezHostProcess&) = delete;

    // The kezhost binary of this build.
    static QString binaryPath();
    // Copies the host's default data folder (users.txt, demo data, the account folder) into
    // dir, for a test that changes some of it and passes --data dir.
    static bool copyDefaultData(const QString& dir);

    // Starts kezhost with args (ports default to 0; --idle-exit 300 unless given) and waits up
    // to timeoutMs for its ready line (generous: a host generating large tables on a busy
    // machine is slow to come up). False with error() set when it did not come up.
    bool start(const QStringList& args = {}, int timeoutMs = 120000);
    // Ends the host (terminate, then kill) and returns its exit code (-1 if it crashed / was killed).
    int stop(int timeoutMs = 5000);
    // Waits for the host to end by itself; returns its exit code, or -2 on time out.
    int waitForExit(int timeoutMs = 15000);
    bool running() const;
    // The host's process id (0 when it is not running), e.g. to hold it still with SIGSTOP.
    qint64 processId() const;

    // Port of a service named in the ready line ("telnet", "tls", "ssh", "gateway"), 0 if none.
    quint16 port(const QString& service) const;
    QHash<QString, quint16> ports() const { return m_ports; }
    // The test certificate authority the gateway's TLS certificate was signed with ("" when
    // the gateway runs plain or with a certificate of its own).
    QString gatewayCaFile() const { return m_gatewayCa; }

    // Event lines so far (without the "kezhost event " prefix), e.g. "telnet#1 ttype \"wy60\"".
    QStringList events();
    // Waits until an event line contains text; returns that line or "" on time out.
    QString waitForEvent(const QString& text, int timeoutMs = 10000);
    // Everything the host wrote to stderr so far.
    QString errorOutput();
    QString error() const { return m_error; }

private:
    void readOutput();

    std::unique_ptr<QProcess> m_proc;
    QHash<QString, quint16> m_ports;
    QString m_gatewayCa;
    QByteArray m_stdoutPartial;
    QStringList m_events;
    QByteArray m_stderr;
    QString m_error;
    bool m_ready = false;
};
