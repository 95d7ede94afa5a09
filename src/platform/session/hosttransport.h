#pragma once
// The byte pipes behind HostSession (private to this folder).
#include "platform/session/hostsession.h"

class HostTransport {
public:
    explicit HostTransport(HostSession* owner) : session(owner) {}
    virtual ~HostTransport() = default;

    // Starts connecting; the outcome comes back through ready() or failed().
    virtual void start(const QString& host, quint16 port) = 0;
    // Drops the link; no callback follows.
    virtual void close() = 0;
    // Queues bytes for the host; false when the link is down.
    virtual bool write(const QByteArray& bytes) = 0;
    virtual qint64 available() const = 0;
    virtual bool lowDelay() const { return false; }
    virtual QByteArray take(qint64 maxBytes) = 0;

protected:
    void ready() { session->transportReady(); }
    void failed(int code, const QString& text) { session->transportFailed(code, text); }
    void dataArrived() { session->transportData(); }
    void closedByPeer() { session->transportClosed(); }

    const QString& userName() const { return session->userName; }
    const QString& password() const { return session->pass; }
    const QString& caFile() const { return session->caFile; }
    const QSslCertificate& clientCertificate() const { return session->clientCert; }
    const QSslKey& clientKey() const { return session->clientKey; }
    QString knownHostsFile() const;
    const QByteArray& termType() const { return session->termType; }
    int termColumns() const { return session->termColumns; }
    int termRows() const { return session->termRows; }
    int connectTimeoutMs() const { return session->connectTimeoutMs; }
    qint64 readLimit() const { return session->readLimit; }

    HostSession* session;
};

std::unique_ptr<HostTransport> makeSocketTransport(HostSession* owner, bool tls);
std::unique_ptr<HostTransport> makeSshTransport(HostSession* owner);
