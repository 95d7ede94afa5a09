#pragma once
// A socket on loopback that plays the host: session 1 is linked to it over Telnet, and
// sent() gives the bytes that reached it.
#include <QByteArray>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

class LoopbackHost {
public:
    // Listens on 127.0.0.1, creates session 1 and links it here (the session table is
    // cleared first); false when the link did not come up.
    bool link();
    // The bytes that reached the host since the last call (a marker sent after them
    // shows that everything before it has arrived).
    QByteArray sent();
    void clearSent() { sent(); }
    // Drops the host's side of the link.
    void drop();

    QTcpServer server;
    QPointer<QTcpSocket> side;

private:
    QByteArray received;
};
