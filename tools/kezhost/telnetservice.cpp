// Telnet on 127.0.0.1: every client gets the host dialogue of HostConnection.

#include "channel.h"
#include "hostconnection.h"
#include "service.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

namespace kezhost {
namespace {

class TelnetService : public HostService {
public:
    QString name() const override { return QStringLiteral("telnet"); }

    // Takes no options of its own, so the context goes unused. A failed bind returns 0 with Qt's
    // error text.
    quint16 listen(const HostContext&, quint16 wantedPort, QString* error) override {
        m_server = std::make_unique<QTcpServer>();
        if (!m_server->listen(QHostAddress::LocalHost, wantedPort)) {
            *error = m_server->errorString();
            return 0;
        }
        // The server is also the context object, so the handler goes away with it. The loop takes
        // every waiting client, because several may have queued up by the time the signal is
        // handled.
        QObject::connect(m_server.get(), &QTcpServer::newConnection, m_server.get(), [this] {
            while (QTcpSocket* s = m_server->nextPendingConnection())
                HostConnection::serve(new SocketChannel(s, QStringLiteral("telnet")));
        });
        return m_server->serverPort();
    }

private:
    std::unique_ptr<QTcpServer> m_server;
};

} // namespace
} // namespace kezhost

using kezhost::TelnetService;
KEZHOST_REGISTER_SERVICE(TelnetService)
