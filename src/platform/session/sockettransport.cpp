// Telnet over TCP and over TLS: the bytes of a QTcpSocket / QSslSocket, unchanged.
// The socket runs with the low-delay option once the link is up.
#include "platform/session/hosttransport.h"

#include <QFile>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTcpSocket>
#include <QTimer>

namespace {

// Bytes pass from the socket's own buffer into buf and from there to the session. The open flag
// tells the two halves of the link's life apart: before it is set, errors are connect failures;
// afterwards they are a lost link. The read limit applies to both buffers, so with the default of
// 1048576 a plain TCP link can hold about twice that unread.
class SocketTransport : public HostTransport {
public:
    SocketTransport(HostSession* owner, bool useTls) : HostTransport(owner), tls(useTls) {}
    ~SocketTransport() override { close(); }

    void start(const QString& host, quint16 port) override {
        if (tls) {
            if (!QSslSocket::supportsSsl()) {
                failed(HostSession::ProtocolFailed, QStringLiteral("TLS is not available on this computer"));
                return;
            }
            auto* s = new QSslSocket;
            QSslConfiguration conf = QSslConfiguration::defaultConfiguration();
            // Extra CAs are added to the default list rather than replacing it. A file that yields
            // no certificate fails the connect with IdentityRefused instead of falling back to the
            // system CAs alone.
            if (!caFile().isEmpty()) {
                const QList<QSslCertificate> extra = QSslCertificate::fromPath(caFile(), QSsl::Pem);
                if (extra.isEmpty()) {
                    // The socket is not yet owned by sock at this point, so it has to be deleted
                    // by hand.
                    delete s;
                    failed(HostSession::IdentityRefused,
                           QStringLiteral("The CA certificate file %1 could not be read").arg(caFile()));
                    return;
                }
                QList<QSslCertificate> cas = conf.caCertificates();
                cas += extra;
                conf.setCaCertificates(cas);
            }
            conf.setPeerVerifyMode(QSslSocket::VerifyPeer);
            // Both halves are needed to answer a certificate request, so a certificate without its
            // key is left out.
            if (!clientCertificate().isNull() && !clientKey().isNull()) {
                conf.setLocalCertificate(clientCertificate());
                conf.setPrivateKey(clientKey());
            }
            s->setSslConfiguration(conf);
            // Over TLS the link counts as up at encrypted(), not at the earlier TCP connected(),
            // so write() refuses data until the handshake is complete.
            QObject::connect(s, &QSslSocket::encrypted, s, [this] { linkUp(); });
            // Just records the reasons. Nothing tells the socket to ignore them, so the handshake
            // still fails, and socketError() uses the text to tell a refused certificate from
            // other TLS failures.
            QObject::connect(s, &QSslSocket::sslErrors, s, [this](const QList<QSslError>& errors) {
                QStringList texts;
                for (const QSslError& e : errors) texts << e.errorString();
                sslErrorText = texts.join(QStringLiteral("; "));
            });
            sock.reset(s);
        } else {
            sock.reset(new QTcpSocket);
            QObject::connect(sock.get(), &QTcpSocket::connected, sock.get(), [this] { linkUp(); });
        }
        // Without a cap Qt would keep reading into its own buffer while buf is full, and flow
        // control would never hold the host back.
        sock->setReadBufferSize(readLimit());
        QObject::connect(sock.get(), &QTcpSocket::readyRead, sock.get(), [this] { pump(); });
        QObject::connect(sock.get(), &QTcpSocket::disconnected, sock.get(), [this] { peerGone(); });
        QObject::connect(sock.get(), &QTcpSocket::errorOccurred, sock.get(),
                         [this](QAbstractSocket::SocketError e) { socketError(e); });
        if (tls)
            static_cast<QSslSocket*>(sock.get())->connectToHostEncrypted(host, port);
        else
            sock->connectToHost(host, port);
    }

    void close() override {
        if (!sock) return;
        // Cuts the callbacks first, so nothing the socket does while shutting down reaches the
        // session.
        QObject::disconnect(sock.get(), nullptr, nullptr, nullptr);
        // Ownership is given up because the socket may outlive this object while its last bytes
        // drain; from here on it deletes itself.
        QTcpSocket* s = sock.release();
        if (open && s->state() == QAbstractSocket::ConnectedState) {
            // What was sent last still goes out before the link closes.
            s->flush();
            QObject::connect(s, &QAbstractSocket::disconnected, s, &QObject::deleteLater);
            s->disconnectFromHost();
            // With nothing left to send, the disconnect can complete inside the call above. Asking
            // for deletion twice does no harm.
            if (s->state() == QAbstractSocket::UnconnectedState) {
                s->deleteLater();
            } else {
                // Bounds the drain at five seconds for a host that stops taking data. The socket
                // is the timer's context, so the call is dropped if the socket is deleted earlier.
                QTimer::singleShot(5000, s, [s] {
                    s->abort();
                    s->deleteLater();
                });
            }
        } else {
            s->abort();
            s->deleteLater();
        }
        open = false;
    }

    bool write(const QByteArray& bytes) override {
        if (!open || !sock || sock->state() != QAbstractSocket::ConnectedState) return false;
        if (sock->write(bytes) != bytes.size()) return false;
        // Pushes the bytes out now instead of leaving them for the next turn of the event loop.
        sock->flush();
        return true;
    }

    qint64 available() const override { return buf.size(); }

    bool lowDelay() const override {
        return sock && sock->socketOption(QAbstractSocket::LowDelayOption).toInt() != 0;
    }

    QByteArray take(qint64 maxBytes) override {
        const qint64 n = qMin<qint64>(maxBytes, buf.size());
        QByteArray out = buf.left(n);
        buf.remove(0, n);
        // Taking bytes makes room, and the socket may hold data it has already announced. With buf
        // full at 1048576, taking 4096 lets pump() move up to 4096 more; without this call they
        // could wait until the host sends again.
        pump();
        return out;
    }

private:
    void linkUp() {
        if (open) return;
        open = true;
        // Every keystroke and negotiation answer is a small write: send each at once
        // instead of waiting for the host's delayed acknowledgement.
        sock->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        // The outcome is reported before any data that arrived along with the end of the
        // handshake.
        ready();
        pump();
    }

    // Moves what the socket holds into our buffer, up to the read limit.
    void pump() {
        if (!sock) return;
        // This can be zero or negative, since peerGone() ignores the limit; the rest then stays in
        // the socket until take() calls again.
        const qint64 room = readLimit() - buf.size();
        const qint64 n = qMin(room, sock->bytesAvailable());
        if (n <= 0) return;
        buf += sock->read(n);
        dataArrived();
    }

    void peerGone() {
        if (!sock) return;
        // The socket is finished, so everything left is saved regardless of the read limit and can
        // still be read after the link is down.
        if (sock->bytesAvailable() > 0) {
            buf += sock->readAll();
            dataArrived();
        }
        if (!open) {
            failed(HostSession::ConnectFailed, QStringLiteral("The host closed the connection"));
            return;
        }
        open = false;
        closedByPeer();
    }

    void socketError(QAbstractSocket::SocketError e) {
        if (!sock) return;
        if (open) {
            if (e == QAbstractSocket::RemoteHostClosedError) return;  // disconnected() follows
            // Cleared before reporting. A disconnected() that follows makes peerGone() call
            // failed(), which the session ignores because its own connected flag is already down.
            open = false;
            closedByPeer();
            return;
        }
        int code = HostSession::ConnectFailed;
        QString text = sock->errorString();
        if (e == QAbstractSocket::SocketTimeoutError) code = HostSession::TimedOut;
        // A certificate that does not verify has left its reasons behind and gives 30004; a
        // handshake that breaks for another cause gives 30005.
        if (e == QAbstractSocket::SslHandshakeFailedError) {
            if (!sslErrorText.isEmpty()) {
                code = HostSession::IdentityRefused;
                text = QStringLiteral("The host's certificate is not trusted: ") + sslErrorText;
            } else {
                code = HostSession::ProtocolFailed;
            }
        } else if (e == QAbstractSocket::SslInternalError || e == QAbstractSocket::SslInvalidUserDataError) {
            code = HostSession::ProtocolFailed;
        }
        failed(code, text);
    }

    bool tls;
    bool open = false;
    std::unique_ptr<QTcpSocket> sock;
    QByteArray buf;
    QString sslErrorText;
};

}  // namespace

std::unique_ptr<HostTransport> makeSocketTransport(HostSession* owner, bool tls) {
    return std::make_unique<SocketTransport>(owner, tls);
}
