#pragma once
// A byte stream between kezhost and one client, whatever carries it: a TCP socket, a TLS
// socket, an SSH channel. The host dialogue (HostConnection) only sees this.

#include <QObject>

class QAbstractSocket;

namespace kezhost {

class ByteChannel : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // Sends bytes as they are.
    virtual void write(const QByteArray& bytes) = 0;
    // Ends the link (after pending output is flushed where the carrier can); closed() follows.
    virtual void close() = 0;
    // A short name for event lines: "telnet", "tls", "ssh".
    virtual QString kind() const = 0;

Q_SIGNALS:
    void dataReceived(const QByteArray& bytes);
    void closed();   // emitted once, when the peer or close() ended the link
};

// Any QAbstractSocket (QTcpSocket, QSslSocket after its handshake). Takes ownership.
class SocketChannel : public ByteChannel {
    Q_OBJECT
public:
    SocketChannel(QAbstractSocket* socket, QString kind, QObject* parent = nullptr);
    void write(const QByteArray& bytes) override;
    void close() override;
    QString kind() const override { return m_kind; }

private:
    void onReadyRead();
    void onDisconnected();

    QAbstractSocket* m_socket;
    QString m_kind;
    bool m_closed = false;
};

} // namespace kezhost
