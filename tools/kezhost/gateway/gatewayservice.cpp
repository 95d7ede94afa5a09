// Registers the host gateway as the kezhost service "gateway".
#include "gateway/gatewayserver.h"
#include "gateway/odbcdata.h"
#include "service.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <memory>

namespace {

using namespace kezhost;

class GatewayService : public HostService {
public:
    QString name() const override { return QStringLiteral("gateway"); }
    QStringList optionNames() const override {
        return {QStringLiteral("gateway-db"), QStringLiteral("gateway-idle-seconds")};
    }

    quint16 listen(const HostContext& ctx, quint16 wantedPort, QString* error) override {
        const QDir data(ctx.dataDir);
        gateway::GatewayConfig cfg;
        cfg.accountsDir = data.filePath(QStringLiteral("account"));
        cfg.usersFile = data.filePath(QStringLiteral("gateway/users.txt"));
        cfg.maxConnections = ctx.maxConnections;
        bool ok = false;
        const int idle = ctx.option(QStringLiteral("gateway-idle-seconds")).toInt(&ok);
        if (ok && idle > 0) cfg.idleSeconds = idle;

        // The ODBC database: built afresh for this run unless --gateway-db names one to keep.
        QString db = ctx.option(QStringLiteral("gateway-db"));
        if (db.isEmpty()) {
            dbDir = std::make_unique<QTemporaryDir>(QDir::temp().filePath(QStringLiteral("kezhost-db-XXXXXX")));
            if (!dbDir->isValid()) {
                *error = QStringLiteral("cannot make a folder for the database");
                return 0;
            }
            db = dbDir->filePath(QStringLiteral("kez.db"));
        }
        db = QFileInfo(db).absoluteFilePath();
        if (!QFileInfo::exists(db) &&
            !gateway::buildDatabase(data.filePath(QStringLiteral("gateway/kez.sql")), db, error))
            return 0;
        cfg.templates.databasePath = db;
        cfg.templates.driverPath = gateway::sqliteOdbcDriver();

        server = std::make_unique<gateway::GatewayServer>(cfg);
        return server->listen(wantedPort, error);
    }

private:
    std::unique_ptr<QTemporaryDir> dbDir;
    std::unique_ptr<gateway::GatewayServer> server;
};

}  // namespace

KEZHOST_REGISTER_SERVICE(GatewayService)
