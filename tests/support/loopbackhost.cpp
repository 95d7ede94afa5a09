/*
 * Accepts the program's own connection on a local server and measures what was sent by pushing a
 * marker through the same link and collecting bytes until that marker arrives. link() has to
 * succeed first, because sent() reads from the socket it accepted. Bytes that follow a marker stay
 * in received for the next call.
 */
#include "support/loopbackhost.h"

#include "core/emulmain.h"
#include "link/senddata.h"
#include "link/session.h"
#include "support/fixtures.h"

bool LoopbackHost::link() {
    sessionTable().clear();
    if (!server.isListening() && !server.listen(QHostAddress::LocalHost, 0)) return false;
    createsession(1);
    setprotocol(QStringLiteral("Telnet"), 1);
    tconnect(1, QStringLiteral("127.0.0.1"), server.serverPort());
    if (checkstate(1) == 0) return false;
    if (!waitUntil([&] { return server.hasPendingConnections(); })) return false;
    side = server.nextPendingConnection();
    received.clear();
    clearSent();
    return true;
}

QByteArray LoopbackHost::sent() {
    static int n = 0;
    // The running number keeps markers distinct: if call 2 times out, its late marker cannot end
    // the wait of call 3.
    const QByteArray marker = "\x1f<mark " + QByteArray::number(++n) + ">\x1f";
    // The marker is the test's own: the screen's answered state stays as it was.
    const QByteArray answered = emul().lastanswered;
    senddata(marker);
    emul().lastanswered = answered;
    const bool seen = waitUntil([&] {
        if (side) received += side->readAll();
        return received.contains(marker);
    });
    EXPECT_TRUE(seen) << "the marker did not reach the host";
    const qsizetype p = received.indexOf(marker);
    const QByteArray out = p < 0 ? received : received.left(p);
    received = p < 0 ? QByteArray() : received.mid(p + marker.size());
    return out;
}

void LoopbackHost::drop() {
    if (side) side->abort();
}
