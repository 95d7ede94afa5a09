// Telnet over TLS on 127.0.0.1: the TLS handshake, then the same host dialogue as Telnet.
//   --tls-cert FILE --tls-key FILE   the server certificate chain and key (PEM)
//   --tls-client-ca FILE             ask every client for a certificate signed by this CA
//                                    (PEM) and refuse one without; an accepted client is
//                                    reported as the event "tls client <subject CN>"
// Without them the host makes a self-signed certificate for "localhost" / 127.0.0.1 with
// the openssl command at the first connection (kept for the host's lifetime).

#include "channel.h"
#include "hostconnection.h"
#include "service.h"

#include <QFile>
#include <QHostAddress>
#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>
#include <QTemporaryDir>

namespace kezhost {
namespace {

// Passes on the raw descriptor so that accept() can put it into a QSslSocket; the base class would
// make a plain QTcpSocket. onIncoming must be set before listen().
class TlsServer : public QTcpServer {
public:
    std::function<void(qintptr)> onIncoming;

protected:
    void incomingConnection(qintptr fd) override { onIncoming(fd); }
};

// A connection goes from accept() through the handshake to HostConnection::serve(). The
// certificate and key sit in m_config, filled by load() either at start from the given files or at
// the first connection through makeOwn().
class TlsService : public HostService {
public:
    QString name() const override { return QStringLiteral("tls"); }
    QStringList optionNames() const override {
        return {QStringLiteral("tls-cert"), QStringLiteral("tls-key"), QStringLiteral("tls-client-ca")};
    }

    quint16 listen(const HostContext& ctx, quint16 wantedPort, QString* error) override {
        const QString cert = ctx.option(QStringLiteral("tls-cert"));
        const QString key = ctx.option(QStringLiteral("tls-key"));
        // True when just one of the two is given: a certificate without a key compares false with
        // true. With both empty, m_loaded stays false and accept() makes the certificate later.
        if (cert.isEmpty() != key.isEmpty()) {
            *error = QStringLiteral("--tls-cert and --tls-key go together");
            return 0;
        }
        if (!cert.isEmpty() && !load(cert, key, error)) return 0;
        const QString clientCa = ctx.option(QStringLiteral("tls-client-ca"));
        if (!clientCa.isEmpty()) {
            m_clientCas = QSslCertificate::fromPath(clientCa, QSsl::Pem);
            // An empty list means "no client check" in accept(), so a file that yields no
            // certificate has to stop the start here rather than switch the check off.
            if (m_clientCas.isEmpty()) {
                *error = QStringLiteral("cannot read the client CA %1").arg(clientCa);
                return 0;
            }
        }
        m_server = std::make_unique<TlsServer>();
        m_server->onIncoming = [this](qintptr fd) { accept(fd); };
        if (!m_server->listen(QHostAddress::LocalHost, wantedPort)) {
            *error = m_server->errorString();
            return 0;
        }
        return m_server->serverPort();
    }

private:
    bool load(const QString& certFile, const QString& keyFile, QString* error) {
        QList<QSslCertificate> chain = QSslCertificate::fromPath(certFile, QSsl::Pem);
        QFile kf(keyFile);
        if (chain.isEmpty() || !kf.open(QIODevice::ReadOnly)) {
            *error = QStringLiteral("cannot read the certificate %1 or key %2").arg(certFile, keyFile);
            return false;
        }
        const QByteArray pem = kf.readAll();
        // The PEM is tried as an EC key, the kind makeOwn() produces, then as RSA. QSslKey is null
        // when the type does not match; a key of another type, or one that needs a passphrase,
        // ends in the error below.
        QSslKey k(pem, QSsl::Ec, QSsl::Pem);
        if (k.isNull()) k = QSslKey(pem, QSsl::Rsa, QSsl::Pem);
        if (k.isNull()) {
            *error = QStringLiteral("cannot read the key %1").arg(keyFile);
            return false;
        }
        m_config = QSslConfiguration::defaultConfiguration();
        m_config.setLocalCertificateChain(chain);
        m_config.setPrivateKey(k);
        m_config.setPeerVerifyMode(QSslSocket::VerifyNone);
        // Set last, so after a failed makeOwn() the next connection tries again.
        m_loaded = true;
        return true;
    }

    // A self-signed certificate made now, for a host started without one.
    bool makeOwn(QString* error) {
        // The directory and the key file in it are removed when m_dir is destroyed or replaced;
        // load() has read both files into memory by then.
        m_dir = std::make_unique<QTemporaryDir>();
        const QString key = m_dir->filePath(QStringLiteral("key.pem"));
        const QString cert = m_dir->filePath(QStringLiteral("cert.pem"));
        QProcess p;
        // Merged so that what openssl writes to stderr shows up in the error text below.
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(QStringLiteral("openssl"),
                {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("ec"),
                 QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
                 QStringLiteral("-keyout"), key, QStringLiteral("-out"), cert, QStringLiteral("-days"),
                 QStringLiteral("2"), QStringLiteral("-subj"), QStringLiteral("/CN=localhost"), QStringLiteral("-addext"),
                 QStringLiteral("subjectAltName=DNS:localhost,IP:127.0.0.1")});
        // waitForFinished() also returns false when openssl cannot be started, so a missing
        // command takes this path too.
        if (!p.waitForFinished(30000) || p.exitCode() != 0) {
            *error = QStringLiteral("openssl could not make a certificate: ") + QString::fromLocal8Bit(p.readAll());
            return false;
        }
        return load(cert, key, error);
    }

    void accept(qintptr fd) {
        noteActivity();
        QString error;
        if (!m_loaded && !makeOwn(&error)) {
            hostEvent(QStringLiteral("tls"), QStringLiteral("refused: %1").arg(error));
            // The descriptor is ours to close once incomingConnection() is overridden; a socket
            // takes it over just so that abort() closes it.
            QTcpSocket drop;
            drop.setSocketDescriptor(fd);
            drop.abort();
            return;
        }
        auto* s = new QSslSocket;
        if (!s->setSocketDescriptor(fd)) {
            delete s;
            return;
        }
        // A copy, so the client check is added per connection and m_config stays as loaded.
        // setCaCertificates() replaces the default list, so only the CAs from --tls-client-ca
        // count. VerifyPeer makes a missing or unaccepted client certificate fail the handshake.
        QSslConfiguration conf = m_config;
        if (!m_clientCas.isEmpty()) {
            conf.setCaCertificates(m_clientCas);
            conf.setPeerVerifyMode(QSslSocket::VerifyPeer);
        }
        s->setSslConfiguration(conf);
        QObject::connect(s, &QSslSocket::encrypted, s, [s] {
            if (!s->peerCertificate().isNull())
                hostEvent(QStringLiteral("tls"),
                          QStringLiteral("client ") + s->peerCertificate().subjectInfo(QSslCertificate::CommonName).join(u','));
            // The error handler below is for the handshake only. Left connected, it would report a
            // later network error as a failed handshake and delete the socket while the
            // SocketChannel uses it.
            QObject::disconnect(s, &QAbstractSocket::errorOccurred, s, nullptr);
            HostConnection::serve(new SocketChannel(s, QStringLiteral("tls")));
        });
        QObject::connect(s, &QAbstractSocket::errorOccurred, s, [s](QAbstractSocket::SocketError) {
            hostEvent(QStringLiteral("tls"), QStringLiteral("handshake failed: %1").arg(s->errorString()));
            s->deleteLater();
        });
        // Comes last: the configuration and both handlers must be in place before the handshake
        // starts.
        s->startServerEncryption();
    }

    std::unique_ptr<TlsServer> m_server;
    QSslConfiguration m_config;
    QList<QSslCertificate> m_clientCas;
    bool m_loaded = false;
    std::unique_ptr<QTemporaryDir> m_dir;
};

} // namespace
} // namespace kezhost

using kezhost::TlsService;
KEZHOST_REGISTER_SERVICE(TlsService)
