/*
 * Drives a Telnet peer over a blocking socket and gathers what arrives in one buffer, received.
 * Waiting adds to that buffer and take cuts from its front, so a wait is normally paired with a
 * take; otherwise the next wait for the same text succeeds at once on old bytes. negotiate chains
 * such pairs, answering each request only after it has arrived.
 */
#include "hostclient.h"

#include <QDeadlineTimer>

QByteArray iac(int cmd, int opt) {
    QByteArray b;
    b += char(255);
    b += char(cmd);
    b += char(opt);
    return b;
}

bool HostClient::connectTo(quint16 port) {
    socket.connectToHost(QStringLiteral("127.0.0.1"), port);
    return socket.waitForConnected(5000);
}

void HostClient::send(const QByteArray& bytes) {
    socket.write(bytes);
    socket.waitForBytesWritten(2000);
}

void HostClient::sendChars(const QByteArray& text) {
    for (char c : text) send(QByteArray(1, c));
}

bool HostClient::readUntil(const QByteArray& needle, int ms) {
    QDeadlineTimer deadline(ms);
    while (!received.contains(needle)) {
        if (deadline.hasExpired()) return false;
        // A failed wait means a timeout or a closed link; either way one last read picks up bytes
        // that came just before.
        if (socket.bytesAvailable() == 0 && !socket.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())))) {
            received += socket.readAll();
            return received.contains(needle);
        }
        received += socket.readAll();
    }
    return true;
}

QByteArray HostClient::readFor(int ms) {
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) {
        // A closed link leaves the loop early instead of spinning until the deadline.
        if (socket.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())))) received += socket.readAll();
        else if (socket.state() != QAbstractSocket::ConnectedState) break;
    }
    received += socket.readAll();
    return received;
}

QByteArray HostClient::take(const QByteArray& needle) {
    // An empty needle would match at 0 and take nothing, so it counts as absent. With "ab\rcd" and
    // "\r", at is 2, n is 3 and "cd" stays.
    const qsizetype at = needle.isEmpty() ? -1 : received.indexOf(needle);
    const qsizetype n = at < 0 ? received.size() : at + needle.size();
    const QByteArray out = received.left(n);
    received.remove(0, n);
    return out;
}

bool HostClient::negotiate(const QByteArray& terminalType) {
    if (!readUntil(iac(253, 24) + iac(251, 1) + iac(251, 3))) return false;
    take(iac(251, 3));
    send(iac(251, 24));
    QByteArray sbSend = iac(250, 24);
    sbSend += char(1);
    sbSend += char(255);
    sbSend += char(240);
    if (!readUntil(sbSend)) return false;
    take(sbSend);
    send(iac(253, 1));
    send(iac(253, 3));
    QByteArray is = iac(250, 24);
    is += char(0);
    is += terminalType;
    is += char(255);
    is += char(240);
    send(is);
    return true;
}

bool HostClient::waitClosed(int ms) {
    QDeadlineTimer deadline(ms);
    while (socket.state() == QAbstractSocket::ConnectedState && !deadline.hasExpired()) {
        if (socket.waitForReadyRead(50)) received += socket.readAll();
    }
    received += socket.readAll();
    return socket.state() != QAbstractSocket::ConnectedState;
}
