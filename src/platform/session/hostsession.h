#pragma once
// The link to the host: Telnet over TCP (protocol 0), Telnet over TLS (7) or an SSH
// shell (4). One object per session-table entry, used on the UI thread only.
//
// - connectToHost() waits for a usable link (for SSH: logged in, pty and shell open)
//   while the message loop runs, up to the connect time limit; failures throw AppError
//   with one of the numbers below and are also signalled through connected(code, text).
// - received() is always delivered through a queued call, never from inside the
//   socket's own notification; read() then takes the bytes.
// - send() takes host data: over Telnet and Telnet over TLS each byte 255 goes out as
//   IAC IAC (RFC 854), over SSH as it is. sendCommand() sends bytes exactly as given
//   (the Telnet negotiation's answers). No line-end translation either way.
// - Telnet and TLS sockets run with the low-delay option (no Nagle wait on small writes).
// - TLS: a client certificate set with setClientCertificate() is presented when the host
//   asks for one.
// - Host identity: SSH host keys are recorded in a known-hosts file at the first
//   connection to a host and must match afterwards; TLS certificates must verify
//   against the system CAs plus an optional CA file. Either failure refuses the link.
#include <QByteArray>
#include <QObject>
#include <QSslCertificate>
#include <QSslKey>
#include <QString>
#include <memory>

class HostTransport;
class QEventLoop;

class HostSession : public QObject {
    Q_OBJECT
public:
    enum Protocol { Telnet = 0, Ssh = 4, Ssl = 7 };
    // Error numbers raised by this object.
    enum Error {
        ConnectFailed = 30001,    // refused, unreachable, name not found
        LoginRefused = 30002,     // SSH user name or password refused
        TimedOut = 30003,         // no usable link within the time limit
        IdentityRefused = 30004,  // host key changed, certificate not trusted
        ProtocolFailed = 30005,   // TLS/SSH handshake or channel set-up failed
        Busy = 30006,             // connect called while a connect is running
        LinkLost = 30008,         // send on a link that is down
    };

    explicit HostSession(QObject* parent = nullptr);
    ~HostSession() override;

    void setProtocol(int protocol);  // 0, 4 or 7; other values are kept as given
    int protocol() const { return proto; }
    void setUserName(const QString& user) { userName = user; }
    void setPassword(const QString& password) { pass = password; }
    // Extra trusted CA certificates (PEM) for TLS; "" for the system CAs only.
    void setCaFile(const QString& path) { caFile = path; }
    // Where SSH host keys are recorded ("" uses defaultKnownHostsFile()).
    void setKnownHostsFile(const QString& path) { knownHosts = path; }
    void setTerminal(const QByteArray& type, int columns, int rows);
    void setConnectTimeout(int ms) { connectTimeoutMs = ms; }
    // Largest amount of host output kept here unread; beyond it the transport stops
    // reading and the peer is held back by flow control.
    void setReadLimit(qint64 bytes) { readLimit = bytes; }
    qint64 readBufferLimit() const { return readLimit; }

    void connectToHost(const QString& host, quint16 port);
    void disconnectFromHost();
    // 0 while not usable; 1 once connected (and logged in, for SSH).
    int state() const { return connectedFlag ? 1 : 0; }
    // The host name of the last connect ("" before).
    QString name() const { return hostName; }

    // A certificate and its private key presented to a TLS host that asks for one
    // (null ones: none).
    void setClientCertificate(const QSslCertificate& cert, const QSslKey& key);

    // Throws AppError(LinkLost) when the link is down or the write fails.
    void send(const QByteArray& bytes);
    void sendCommand(const QByteArray& bytes);
    // Whether the link's socket runs with the low-delay option (Telnet and TLS).
    bool lowDelay() const;
    qint64 bytesAvailable() const;
    // Takes up to maxBytes (all when negative) of the host output received so far.
    QByteArray read(qint64 maxBytes = -1);

    // <user data folder>/known_hosts; QORBIN_DATA_DIR, else QORBIN_CONFIG_DIR, overrides
    // the folder.
    static QString defaultKnownHostsFile();

Q_SIGNALS:
    void connected(int code, const QString& text);
    void disconnected();
    void received(qint64 count);

private:
    friend class HostTransport;
    // Called by the transport.
    void transportReady();
    void transportFailed(int code, const QString& text);
    void transportData();
    void transportClosed();

    void write(const QByteArray& bytes);
    void queueReceived();
    void queueDisconnected();

    int proto = Telnet;
    QString userName;
    QString pass;
    QString caFile;
    QSslCertificate clientCert;
    QSslKey clientKey;
    QString knownHosts;
    QByteArray termType = "wy60";
    int termColumns = 80;
    int termRows = 24;
    int connectTimeoutMs = 20000;
    qint64 readLimit = 1 << 20;

    QString hostName;
    std::unique_ptr<HostTransport> transport;
    bool connectedFlag = false;
    bool connecting = false;
    bool receivedQueued = false;
    int pendingCode = 0;
    QString pendingText;
    bool pendingDone = false;
    QEventLoop* waitLoop = nullptr;  // the running connect's wait
};
