/*
 * Makes an asynchronous transport look like a blocking connect with signals. connectToHost() picks
 * the transport by protocol and runs a nested event loop until a transport callback, a cancel or
 * the time limit settles the outcome kept in the pending fields. Once connected, writes go
 * straight to the transport, while received bytes stay in it until read() takes them. The
 * transport pulls its settings from this object, so they must be set before connecting.
 */
#include "platform/session/hostsession.h"

#include "core/apperror.h"
#include "platform/session/hosttransport.h"

#include <QDir>
#include <QEventLoop>
#include <QPointer>
#include <QStandardPaths>
#include <QTimer>

QString HostTransport::knownHostsFile() const {
    return session->knownHosts.isEmpty() ? HostSession::defaultKnownHostsFile() : session->knownHosts;
}

HostSession::HostSession(QObject* parent) : QObject(parent) {}

// Deletion can happen from a slot running inside the connect's wait. Quitting that loop lets
// connectToHost() resume and see through its QPointer that the object is gone.
HostSession::~HostSession() {
    if (waitLoop) waitLoop->quit();
    if (transport) transport->close();
}

void HostSession::setProtocol(int protocol) { proto = protocol; }

void HostSession::setTerminal(const QByteArray& type, int columns, int rows) {
    termType = type;
    termColumns = columns > 0 ? columns : 80;
    termRows = rows > 0 ? rows : 24;
}

QString HostSession::defaultKnownHostsFile() {
    QString dir = qEnvironmentVariable("QORBIN_DATA_DIR");
    if (dir.isEmpty()) dir = qEnvironmentVariable("QORBIN_CONFIG_DIR");
    if (dir.isEmpty()) dir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    return QDir(dir).absoluteFilePath(QStringLiteral("known_hosts"));
}

void HostSession::connectToHost(const QString& host, quint16 port) {
    // The nested loop below keeps dispatching events, so a second call can arrive while the first
    // still waits. It is refused before it touches any state.
    if (connecting) throw AppError(Busy, QStringLiteral("A connection is already being opened"));
    disconnectFromHost();
    hostName = host;
    switch (proto) {
    case Telnet: transport = makeSocketTransport(this, false); break;
    case Ssl: transport = makeSocketTransport(this, true); break;
    case Ssh: transport = makeSshTransport(this); break;
    default:
        throw AppError(ProtocolFailed, QStringLiteral("Protocol %1 is not supported").arg(proto));
    }

    // The outcome fields are reset before start(), because a transport may report failure from
    // inside it and the callbacks treat an outcome as a connect result only while connecting is
    // set.
    connecting = true;
    pendingDone = false;
    pendingCode = 0;
    pendingText.clear();
    QPointer<HostSession> self(this);
    transport->start(host, port);
    // A quit() issued before exec() has no effect, so the wait is skipped when start() has already
    // settled the outcome.
    if (!pendingDone) {
        QEventLoop wait;
        QTimer limit;
        limit.setSingleShot(true);
        QObject::connect(&limit, &QTimer::timeout, &wait, &QEventLoop::quit);
        limit.start(connectTimeoutMs > 0 ? connectTimeoutMs : 1);
        waitLoop = &wait;
        wait.exec();
        // The loop lives on this stack frame, so the pointer must not outlast it; with the session
        // deleted there is no member left to clear.
        if (self) waitLoop = nullptr;
    }
    if (!self) throw AppError(ConnectFailed, QStringLiteral("The session was closed while connecting"));
    connecting = false;
    if (!pendingDone) {
        pendingCode = TimedOut;
        pendingText = QStringLiteral("Timed out connecting to %1").arg(host);
    }
    if (pendingCode != 0) {
        if (transport) transport->close();
        transport.reset();
        // Copies are taken because a slot on connected() may start another connect, which
        // overwrites the pending fields. The transport is already gone by then, so that slot sees
        // state 0.
        const int code = pendingCode;
        const QString text = pendingText;
        Q_EMIT connected(code, text);
        throw AppError(code, text);
    }
    connectedFlag = true;
    Q_EMIT connected(0, QString());
}

void HostSession::disconnectFromHost() {
    // During a running connect this records a cancellation and wakes the wait; connectToHost()
    // then signals and throws ConnectFailed.
    if (connecting && !pendingDone) {
        pendingDone = true;
        pendingCode = ConnectFailed;
        pendingText = QStringLiteral("The connection was cancelled");
        if (waitLoop) waitLoop->quit();
    }
    if (transport) {
        transport->close();
        transport.reset();
    }
    // Disarms a received() call already posted for the dropped link.
    receivedQueued = false;
    const bool was = connectedFlag;
    connectedFlag = false;
    if (was) Q_EMIT disconnected();
}

void HostSession::setClientCertificate(const QSslCertificate& cert, const QSslKey& key) {
    clientCert = cert;
    clientKey = key;
}

void HostSession::send(const QByteArray& bytes) {
    // The bytes 41 FF 42 leave as 41 FF FF 42, so the host does not take the data byte FF for the
    // start of a Telnet command.
    if ((proto == Telnet || proto == Ssl) && bytes.contains('\xff')) {
        QByteArray escaped = bytes;
        escaped.replace(QByteArrayLiteral("\xff"), QByteArrayLiteral("\xff\xff"));
        write(escaped);
        return;
    }
    write(bytes);
}

void HostSession::sendCommand(const QByteArray& bytes) { write(bytes); }

bool HostSession::lowDelay() const { return transport && transport->lowDelay(); }

void HostSession::write(const QByteArray& bytes) {
    if (!connectedFlag || !transport)
        throw AppError(LinkLost, QStringLiteral("The connection to the host has been lost"));
    if (bytes.isEmpty()) return;
    if (!transport->write(bytes)) {
        // The flag drops and disconnected() is queued before the throw, so the caller gets the
        // exception first. If the transport already reported the loss during the write, this call
        // finds the flag cleared and queues nothing more.
        transportClosed();
        throw AppError(LinkLost, QStringLiteral("The connection to the host has been lost"));
    }
}

// Still counts unread output after the host has closed the link, since the transport is kept until
// disconnectFromHost().
qint64 HostSession::bytesAvailable() const { return transport ? transport->available() : 0; }

QByteArray HostSession::read(qint64 maxBytes) {
    if (!transport) return {};
    return transport->take(maxBytes < 0 ? transport->available() : maxBytes);
}

void HostSession::transportReady() {
    if (!connecting || pendingDone) return;
    pendingDone = true;
    pendingCode = 0;
    if (waitLoop) waitLoop->quit();
}

// The first outcome of a connect wins. After the connect is over, a failure counts as a lost link
// and its code and text are dropped.
void HostSession::transportFailed(int code, const QString& text) {
    if (connecting) {
        if (pendingDone) return;
        pendingDone = true;
        pendingCode = code;
        pendingText = text;
        if (waitLoop) waitLoop->quit();
        return;
    }
    transportClosed();
}

void HostSession::transportData() { queueReceived(); }

void HostSession::transportClosed() {
    if (connecting) {
        transportFailed(ConnectFailed, QStringLiteral("The host closed the connection"));
        return;
    }
    if (!connectedFlag) return;
    connectedFlag = false;
    queueDisconnected();
}

// Merges arrivals: 100 bytes and then 50 before the queued call runs give one received(150), and
// none if the reader took them meanwhile. The flag is cleared before emitting so that data
// arriving during the slot posts a new call.
void HostSession::queueReceived() {
    if (receivedQueued) return;
    receivedQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (!receivedQueued) return;
            receivedQueued = false;
            const qint64 n = bytesAvailable();
            if (n > 0) Q_EMIT received(n);
        },
        Qt::QueuedConnection);
}

void HostSession::queueDisconnected() {
    QMetaObject::invokeMethod(this, [this] { Q_EMIT disconnected(); }, Qt::QueuedConnection);
}
