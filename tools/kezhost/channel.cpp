/*
 * Joins a Qt socket to the signals of a byte channel: arriving bytes go out through
 * dataReceived(). A disconnect by the peer, an error that ends the connection and a local close()
 * all lead to onDisconnected(). Its m_closed flag lets closed() go out once and stops later reads
 * and writes.
 */
#include "channel.h"

#include <QAbstractSocket>

namespace kezhost {

SocketChannel::SocketChannel(QAbstractSocket* socket, QString kind, QObject* parent)
    : ByteChannel(parent), m_socket(socket), m_kind(std::move(kind)) {
    m_socket->setParent(this);
    connect(m_socket, &QIODevice::readyRead, this, &SocketChannel::onReadyRead);
    connect(m_socket, &QAbstractSocket::disconnected, this, &SocketChannel::onDisconnected);
    connect(m_socket, &QAbstractSocket::errorOccurred, this, [this](QAbstractSocket::SocketError e) {
        if (e == QAbstractSocket::RemoteHostClosedError || m_socket->state() == QAbstractSocket::UnconnectedState)
            onDisconnected();
    });
}

void SocketChannel::write(const QByteArray& bytes) {
    if (!m_closed) m_socket->write(bytes);
}

void SocketChannel::close() {
    if (m_closed) return;
    m_socket->flush();
    m_socket->disconnectFromHost();
    // A socket that was already unconnected emits no disconnected(), so closed() has to be raised
    // from here.
    if (m_socket->state() == QAbstractSocket::UnconnectedState) onDisconnected();
}

void SocketChannel::onReadyRead() {
    if (m_closed) return;
    const QByteArray bytes = m_socket->readAll();
    if (!bytes.isEmpty()) Q_EMIT dataReceived(bytes);
}

void SocketChannel::onDisconnected() {
    if (m_closed) return;
    m_closed = true;
    Q_EMIT closed();
}

} // namespace kezhost
