#pragma once
// A plain Telnet client for driving kezhost byte by byte (blocking QTcpSocket).

#include <QByteArray>
#include <QTcpSocket>

class HostClient {
public:
    bool connectTo(quint16 port);
    void send(const QByteArray& bytes);
    // Sends each character in its own write, as the front end sends typed answers.
    void sendChars(const QByteArray& text);
    // Reads until needle has arrived (true) or ms pass / the host closes (false).
    bool readUntil(const QByteArray& needle, int ms = 5000);
    // Reads whatever arrives within ms.
    QByteArray readFor(int ms);
    // Takes everything read so far up to and including needle (all of it when absent).
    QByteArray take(const QByteArray& needle = {});
    // Answers the host's negotiation as the front end does (WILL TTYPE, DO ECHO, DO SGA, "wy60").
    bool negotiate(const QByteArray& terminalType = "wy60");
    bool waitClosed(int ms = 5000);

    QByteArray received;   // read, not yet taken
    QTcpSocket socket;
};

QByteArray iac(int cmd, int opt);
