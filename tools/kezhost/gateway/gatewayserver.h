#pragma once
// The host gateway of the test host: serves the account folders under accountsDir over
// the host gateway protocol (docs/host-gateway.md) on 127.0.0.1, over TLS when a
// certificate is given, else plain TCP.
#include "gateway/account.h"

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>

class QTcpServer;

namespace kezhost::gateway {

struct GatewayConfig {
    QString accountsDir;  // one folder per account
    QString aliasesFile;  // "NAME FOLDER" per line: account NAME is served by that folder
    QString usersFile;    // "user password [refusal code]" per line
    TemplateValues templates;
    int idleSeconds = 120;  // a connection that sends no complete frame for this long is closed
    int maxConnections = 16;
    QString certFile;  // server certificate chain (PEM); empty: plain TCP
    QString keyFile;   // its key (PEM)
};

class GatewayServer : public QObject {
    Q_OBJECT
public:
    explicit GatewayServer(GatewayConfig config, QObject* parent = nullptr);
    ~GatewayServer() override;
    // Listens on 127.0.0.1:port (0 = any). Returns the port, 0 with *error on failure.
    quint16 listen(quint16 port, QString* error);
    quint16 port() const;
    const GatewayConfig& config() const { return cfg; }

private:
    void onNewConnection();
    GatewayConfig cfg;
    QTcpServer* server = nullptr;
    int open = 0;
    QHash<QByteArray, int> attempts;  // connect attempts per user
};

} // namespace kezhost::gateway
