// Registers the host gateway as the kezhost service "gateway".
//   --gateway-tls on|off            TLS (the default) or plain TCP
//   --gateway-cert FILE --gateway-key FILE   the server certificate chain and key (PEM)
// With TLS and no certificate given, the host makes a test certificate authority and a
// certificate for 127.0.0.1 / localhost signed by it (openssl, at start) and prints
// "kezhost gateway-ca FILE" before its ready line: clients trust that file.
#include "gateway/gatewayserver.h"
#include "gateway/odbcdata.h"
#include "service.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

#include <memory>

namespace {

using namespace kezhost;

// Holds what one run of the gateway needs: the server and the temporary folders its files live in.
// listen() fills a GatewayConfig step by step, first the database, then TLS, and creates the
// server last, so a failed step leaves no new server behind. Each failing step sets *error and
// returns 0, the same result a failed GatewayServer::listen() gives.
class GatewayService : public HostService {
public:
    QString name() const override { return QStringLiteral("gateway"); }
    // These strings must match the ones listen() and addRows() pass to ctx.option(), written
    // without the leading dashes.
    QStringList optionNames() const override {
        return {QStringLiteral("gateway-db"), QStringLiteral("gateway-idle-seconds"), QStringLiteral("gateway-tls"),
                QStringLiteral("gateway-cert"), QStringLiteral("gateway-key"), QStringLiteral("lookup-rows")};
    }

    quint16 listen(const HostContext& ctx, quint16 wantedPort, QString* error) override {
        const QDir data(ctx.dataDir);
        gateway::GatewayConfig cfg;
        cfg.accountsDir = data.filePath(QStringLiteral("account"));
        cfg.aliasesFile = data.filePath(QStringLiteral("gateway/accounts.txt"));
        cfg.usersFile = data.filePath(QStringLiteral("gateway/users.txt"));
        cfg.maxConnections = ctx.maxConnections;
        bool ok = false;
        // Missing or non-numeric text clears ok, and zero or a negative number fails the second
        // test. In these cases cfg keeps the default of 120 seconds from GatewayConfig and no
        // error is reported.
        const int idle = ctx.option(QStringLiteral("gateway-idle-seconds")).toInt(&ok);
        if (ok && idle > 0) cfg.idleSeconds = idle;

        // The ODBC database: built afresh for this run unless --gateway-db names one to keep.
        QString db = ctx.option(QStringLiteral("gateway-db"));
        if (db.isEmpty()) {
            // Kept in a member because QTemporaryDir deletes its folder when destroyed; a local
            // object would take the database away as soon as listen() returned.
            dbDir = std::make_unique<QTemporaryDir>(QDir::temp().filePath(QStringLiteral("kezhost-db-XXXXXX")));
            if (!dbDir->isValid()) {
                *error = QStringLiteral("cannot make a folder for the database");
                return 0;
            }
            db = dbDir->filePath(QStringLiteral("kez.db"));
        }
        // A relative --gateway-db is resolved against the working directory here, once, so the
        // path stored in the templates no longer depends on it.
        db = QFileInfo(db).absoluteFilePath();
        // A file that already exists is used as it is: neither the script nor --lookup-rows
        // touches it. For a new file the short circuit runs addRows() only after buildDatabase()
        // has succeeded, since the rows need the tables.
        if (!QFileInfo::exists(db) &&
            (!gateway::buildDatabase(data.filePath(QStringLiteral("gateway/kez.sql")), db, error) ||
             !addRows(ctx, db, error)))
            return 0;
        cfg.templates.databasePath = db;
        cfg.templates.driverPath = gateway::sqliteOdbcDriver();

        const QString tls = ctx.option(QStringLiteral("gateway-tls"));
        // An empty value means the option was not given and counts as on; the test for "off" below
        // relies on that.
        if (!tls.isEmpty() && tls != QLatin1String("on") && tls != QLatin1String("off")) {
            *error = QStringLiteral("--gateway-tls takes on or off");
            return 0;
        }
        // With "off" both file names stay empty, which is how GatewayConfig asks for plain TCP.
        if (tls != QLatin1String("off")) {
            cfg.certFile = ctx.option(QStringLiteral("gateway-cert"));
            cfg.keyFile = ctx.option(QStringLiteral("gateway-key"));
            // The two flags differ only when exactly one of the files was given. Past this check
            // it is enough to test certFile to know about both.
            if (cfg.certFile.isEmpty() != cfg.keyFile.isEmpty()) {
                *error = QStringLiteral("--gateway-cert and --gateway-key go together");
                return 0;
            }
            if (cfg.certFile.isEmpty() && !makeTestCertificates(&cfg, error)) return 0;
        }

        server = std::make_unique<gateway::GatewayServer>(cfg);
        return server->listen(wantedPort, error);
    }

    // --lookup-rows N: N generated rows in the lookup tables.
    static bool addRows(const HostContext& ctx, const QString& db, QString* error) {
        // No option means no rows and success. "0" also succeeds, but still goes through
        // addLookupRows(), which prepares its statements and inserts nothing.
        const QString n = ctx.option(QStringLiteral("lookup-rows"));
        if (n.isEmpty()) return true;
        bool ok = false;
        const int rows = n.toInt(&ok);
        if (!ok || rows < 0) {
            *error = QStringLiteral("--lookup-rows needs a number");
            return false;
        }
        return gateway::addLookupRows(db, rows, error);
    }

private:
    // A test certificate authority and a server certificate it signed, in a private folder.
    bool makeTestCertificates(gateway::GatewayConfig* cfg, QString* error) {
        // Also a member for its lifetime: the paths put into cfg point into this folder, so it has
        // to outlive this call.
        certDir = std::make_unique<QTemporaryDir>(QDir::temp().filePath(QStringLiteral("kezhost-ca-XXXXXX")));
        if (!certDir->isValid()) {
            *error = QStringLiteral("cannot make a folder for the test certificates");
            return false;
        }
        const auto path = [&](const char* name) { return certDir->filePath(QLatin1String(name)); };
        // Shared by both "req" calls, so the authority and the server each get a new P-256 key.
        // -nodes leaves the keys unencrypted; otherwise openssl would ask for a passphrase.
        const QStringList ec{QStringLiteral("-newkey"), QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                             QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes")};
        QFile ext(path("server.ext"));
        if (!ext.open(QIODevice::WriteOnly)) {
            *error = QStringLiteral("cannot write the certificate extensions");
            return false;
        }
        // Clients compare the host they dialled with these names. The address stands there both as
        // a DNS name and as an IP entry, so it matches whichever kind a client looks up.
        ext.write("subjectAltName=DNS:localhost,DNS:127.0.0.1,IP:127.0.0.1\n"
                  "basicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n");
        // QFile buffers its writes, so the file has to be closed before openssl, a separate
        // process, reads it.
        ext.close();
        // The order matters: the first step writes ca.key and ca.pem, the second key.pem and
        // server.csr, and the third signs the request with the authority's files. The extensions
        // are passed in the signing step because openssl x509 does not copy them from a request by
        // default.
        const QList<QStringList> steps{
            QStringList{QStringLiteral("req"), QStringLiteral("-x509")} + ec +
                QStringList{QStringLiteral("-keyout"), path("ca.key"), QStringLiteral("-out"), path("ca.pem"),
                            QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
                            QStringLiteral("/CN=kezhost test CA"), QStringLiteral("-addext"),
                            QStringLiteral("basicConstraints=critical,CA:TRUE"), QStringLiteral("-addext"),
                            QStringLiteral("keyUsage=critical,keyCertSign,cRLSign")},
            QStringList{QStringLiteral("req")} + ec +
                QStringList{QStringLiteral("-keyout"), path("key.pem"), QStringLiteral("-out"), path("server.csr"),
                            QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1")},
            QStringList{QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"), path("server.csr"),
                        QStringLiteral("-CA"), path("ca.pem"), QStringLiteral("-CAkey"), path("ca.key"),
                        QStringLiteral("-set_serial"), QStringLiteral("1"), QStringLiteral("-days"),
                        QStringLiteral("2"), QStringLiteral("-extfile"), path("server.ext"), QStringLiteral("-out"),
                        path("cert.pem")},
        };
        for (const QStringList& args : steps) {
            QProcess p;
            // openssl reports its errors on stderr; merging the channels lets readAll() below pick
            // them up for *error.
            p.setProcessChannelMode(QProcess::MergedChannels);
            p.start(QStringLiteral("openssl"), args);
            // waitForFinished() is false both when openssl could not be started and when a step
            // takes over 30 seconds. The other two tests catch a crash and an ordinary non-zero
            // exit.
            if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
                *error = QStringLiteral("openssl could not make the test certificates: ") +
                         QString::fromLocal8Bit(p.readAll()).trimmed() + p.errorString();
                return false;
            }
        }
        cfg->certFile = path("cert.pem");
        cfg->keyFile = path("key.pem");
        const QByteArray line = "kezhost gateway-ca " + QFile::encodeName(path("ca.pem")) + '\n';
        std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
        // stdout is usually fully buffered when it is a pipe, so without the flush a program
        // waiting for this line might not see it yet.
        std::fflush(stdout);
        return true;
    }

    // Members are destroyed in reverse order: the server goes first, then the database folder,
    // then the certificates. Keep server last so that its files outlive it.
    std::unique_ptr<QTemporaryDir> certDir;
    std::unique_ptr<QTemporaryDir> dbDir;
    std::unique_ptr<gateway::GatewayServer> server;
};

}  // namespace

KEZHOST_REGISTER_SERVICE(GatewayService)
