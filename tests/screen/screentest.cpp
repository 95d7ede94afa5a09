#include "screentest.h"

#include "commands/commands.h"
#include "interaction/oper.h"
#include "interaction/yarlist.h"
#include "link/senddata.h"
#include "link/session.h"
#include "screen/screen.h"

void ScreenTest::SetUp() {
    QorbinTest::SetUp();
    EMULMAIN& e = emul();
    sessionTable().clear();
    e.loginstate = 5;
    e.guimode = 0;
    ASSERT_TRUE(hostServer.listen(QHostAddress::LocalHost, 0));
    createsession(1);
    setprotocol(QStringLiteral("Telnet"), 1);
    tconnect(1, QStringLiteral("127.0.0.1"), hostServer.serverPort());
    ASSERT_NE(checkstate(1), 0);
    ASSERT_TRUE(waitUntil([&] { return hostServer.hasPendingConnections(); }));
    hostSide = hostServer.nextPendingConnection();
    clearSent();
    e.guimode = 1;
    e.dashdefault = 0;
    e.termecho = 0;  // the terminal's echo is the terminal's to test
}

void ScreenTest::TearDown() {
    closeYarList();
    if (oper* o = operFormIfLoaded()) delete o;
    sessionTable().clear();
    QorbinTest::TearDown();
}

QByteArray ScreenTest::feed(const QByteArray& token) {
    emul().worktext = token;
    guiemulator();
    return emul().worktext;
}

QByteArray ScreenTest::command(const QByteArray& token) {
    emul().worktext = token;
    QPTEvaluations();
    return emul().worktext;
}

QByteArray ScreenTest::sent() {
    static int n = 0;
    const QByteArray marker = "\x1f<mark " + QByteArray::number(++n) + ">\x1f";
    senddata(marker);
    const bool seen = waitUntil([&] {
        if (hostSide) received += hostSide->readAll();
        return received.contains(marker);
    });
    EXPECT_TRUE(seen) << "the marker did not reach the host";
    const qsizetype p = received.indexOf(marker);
    const QByteArray out = p < 0 ? received : received.left(p);
    received = p < 0 ? QByteArray() : received.mid(p + marker.size());
    return out;
}

void ScreenTest::store(int mode, int row, int col, const QByteArray& text) {
    emul().videomode = mode;
    emul().cursorrow = row;
    emul().cursorcol = col;
    PositionText(text);
}
