// The host gateway protocol at both ends: the dynamic array, frames that break the
// protocol, lost links and time limits.
#include "hostdb_fixture.h"

#include "core/apperror.h"
#include "core/emulmain.h"
#include "hostdb/hostdb.h"
#include "hostdb/hostdb_internal.h"
#include "link/kezlogin.h"

#include <QDeadlineTimer>
#include <QLineEdit>
#include <QSemaphore>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QtEndian>

#include <atomic>
#include <malloc.h>

namespace {

// ---- frames as docs/host-gateway.md writes them (kept apart from the product's codec)

QByteArray frame(quint8 kind, const QList<QByteArray>& fields) {
    // Each field goes in as a four-byte big-endian length and its bytes. The header is "KG", a
    // byte 1, the kind and the payload length, eight bytes in all. frame(0x80, {"7"}) thus has a
    // payload of five bytes: 0, 0, 0, 1 and the character 7.
    QByteArray payload;
    for (const QByteArray& f : fields) {
        char n[4];
        qToBigEndian(quint32(f.size()), n);
        payload += QByteArray(n, 4) + f;
    }
    char n[4];
    qToBigEndian(quint32(payload.size()), n);
    return QByteArray("KG\x01", 3) + char(kind) + QByteArray(n, 4) + payload;
}

QByteArray readN(QTcpSocket& s, qint64 n, int ms = 5000) {
    QByteArray out;
    // TCP may deliver the bytes in pieces, so this reads until n are there. The time limit counts
    // for each wait and not for the whole, and on a timeout or a closed link the result is shorter
    // than n.
    while (out.size() < n) {
        if (s.bytesAvailable() == 0 && !s.waitForReadyRead(ms)) break;
        out += s.read(n - out.size());
    }
    return out;
}

struct Frame {
    quint8 kind = 0;
    QList<QByteArray> fields;
    // Stays false on each early return, so a cut-off header counts as a bad frame.
    bool ok = false;
};

Frame readFrame(QTcpSocket& s) {
    Frame f;
    const QByteArray h = readN(s, 8);
    // The size is checked first, because the lines below read the kind at byte 3 and the length
    // from byte 4.
    if (h.size() < 8 || !h.startsWith("KG\x01")) return f;
    f.kind = quint8(h[3]);
    const QByteArray p = readN(s, qFromBigEndian<quint32>(h.constData() + 4));
    qsizetype at = 0;
    while (at + 4 <= p.size()) {
        const quint32 len = qFromBigEndian<quint32>(p.constData() + at);
        f.fields << p.mid(at + 4, len);
        at += 4 + len;
    }
    // The fields must fill the payload exactly. A payload of three bytes never enters the loop and
    // leaves at on 0. A field that claims more bytes than there are moves at past the end. Both
    // give false.
    f.ok = at == p.size();
    return f;
}

bool closedByPeer(QTcpSocket& s) {
    if (s.state() != QAbstractSocket::ConnectedState) return true;
    s.waitForReadyRead(3000);
    // Unread bytes also give false, so the caller must have read the whole reply before it asks.
    return s.state() != QAbstractSocket::ConnectedState && s.bytesAvailable() == 0;
}

// ---- the dynamic array

TEST(UniDynArray, FieldsValuesAndSetting) {
    // Byte FE parts the fields and FD the values within a field. The literal is split because a
    // hex escape takes in as many hex digits as follow, and "\xfeB1" would be read as one number.
    // The fields are A, then B1 and B2 with a closing value mark, then an empty one, then D.
    UniDynArray a(QByteArrayLiteral("A\xfe" "B1\xfd" "B2\xfd\xfe\xfe" "D"));
    EXPECT_EQ(a.FieldCount(), 4);
    EXPECT_EQ(a.Field(2), QByteArray("B1\xfd" "B2\xfd"));
    // The closing value mark counts, which makes a third, empty value. An empty field, like field
    // 3 below, has no values at all.
    EXPECT_EQ(a.ValueCount(2), 3);
    EXPECT_EQ(a.Value(2, 2), QByteArray("B2"));
    EXPECT_EQ(a.Value(2, 3), QByteArray());
    EXPECT_EQ(a.Value(2, 9), QByteArray());
    EXPECT_EQ(a.ValueCount(3), 0);
    EXPECT_EQ(a.Field(0), QByteArray());
    EXPECT_EQ(a.Field(99), QByteArray());

    UniDynArray b;
    EXPECT_EQ(b.FieldCount(), 0);
    // Missing places are filled with marks: two field marks lead to field 3 and one value mark to
    // its second value.
    b.SetValue(3, 2, "x");
    EXPECT_EQ(b.Text(), QByteArray("\xfe\xfe\xfdx"));
    b.SetValue(3, 1, "w");
    b.SetValue(1, 1, "first");
    EXPECT_EQ(b.Text(), QByteArray("first\xfe\xfew\xfdx"));
    EXPECT_EQ(b.Value(3, 2), QByteArray("x"));
    // Fields count from 1, so a write to field 0 changes nothing.
    b.SetValue(0, 1, "ignored");
    EXPECT_EQ(b.Text(), QByteArray("first\xfe\xfew\xfdx"));
    UniDynArray c;
    c.SetText(b.Text());
    EXPECT_EQ(c.Value(1, 1), QByteArray("first"));
}

TEST(HostPaths, SplitAndRewrite) {
    struct Case {
        QString path, directory, name, folder;
    };
    // The directory is the last folder before the name, while folderPart is all that stands before
    // the last backslash. With a server and share in front, the directory is still just DOCS.
    const Case cases[] = {
        {"\\\\REPORTS\\KEZ.ODBC.DSN", "REPORTS", "KEZ.ODBC.DSN", "\\\\REPORTS"},
        {"\\KEZ.ODBC.DSN", "", "KEZ.ODBC.DSN", ""},
        {"SALES.rpt", "", "SALES.rpt", ""},  // a record name alone
        {"\\\\srv\\share\\DOCS\\A.PDF", "DOCS", "A.PDF", "\\\\srv\\share\\DOCS"},
    };
    for (const Case& c : cases) {
        const HostPath p = splitHostPath(c.path);
        EXPECT_EQ(p.directory, c.directory) << c.path.toStdString();
        EXPECT_EQ(p.name, c.name) << c.path.toStdString();
        EXPECT_EQ(p.folderPart, c.folder) << c.path.toStdString();
    }
    // Every split position of an occurrence is rewritten.
    const QByteArray text = "a DRIVER=IBM UniVerse b DRIVER=IBM UniVerse";
    // The text comes in two pieces, cut at each place in turn. With a cut inside "DRIVER=IBM
    // UniVerse" the rewriter must hold back the beginning until the next piece decides, and
    // finish() gives out what is still held.
    for (int cut = 0; cut <= text.size(); ++cut) {
        DriverRewriter r(true);
        QByteArray out = r.feed(text.left(cut));
        out += r.feed(text.mid(cut));
        out += r.finish();
        EXPECT_EQ(out, QByteArray("a DRIVER=UniVerse b DRIVER=UniVerse")) << cut;
    }
    // Switched off, it must pass the bytes through unchanged.
    DriverRewriter off(false);
    QByteArray same = off.feed(text);
    same += off.finish();
    EXPECT_EQ(same, text);
    EXPECT_TRUE(isOdbcConfigRecord(QStringLiteral("KEZ.ODBC.SHORT.DSN")));
    EXPECT_TRUE(isOdbcConfigRecord(QStringLiteral("uci.config.kez")));
    EXPECT_FALSE(isOdbcConfigRecord(QStringLiteral("REPORT.PDF")));
}

// ---- the gateway refuses bad frames

class GatewayFramesTest : public HostdbTest {
protected:
    // Without TLS the tests can write raw bytes to the gateway's port and read its frames
    // directly.
    QStringList hostArgs() const override { return {QStringLiteral("--gateway-tls"), QStringLiteral("off")}; }
    void open(QTcpSocket& s) {
        s.connectToHost(QHostAddress::LocalHost, host.port(QStringLiteral("gateway")));
        ASSERT_TRUE(s.waitForConnected(5000));
    }
    // An error reply has kind 0x81 and two fields, of which the first is the code written as text.
    static void expectError(QTcpSocket& s, const QByteArray& code) {
        const Frame f = readFrame(s);
        ASSERT_TRUE(f.ok);
        EXPECT_EQ(f.kind, 0x81);
        ASSERT_EQ(f.fields.size(), 2);
        EXPECT_EQ(f.fields[0], code);
    }
};

TEST_F(GatewayFramesTest, GarbageIsRefusedAndTheConnectionClosed) {
    QTcpSocket s;
    open(s);
    // The text does not begin with "KG", so the gateway can refuse it from the header alone.
    s.write("GET / HTTP/1.0\r\n\r\n");
    expectError(s, "1");
    EXPECT_TRUE(closedByPeer(s));
    EXPECT_FALSE(host.waitForEvent(QStringLiteral("malformed frame refused")).isEmpty());
}

TEST_F(GatewayFramesTest, OversizedFrameIsRefusedWithoutItsPayload) {
    QTcpSocket s;
    open(s);
    s.write(QByteArray("KG\x01\x02\xff\xff\xff\xff", 8));  // 4 GiB announced, nothing sent
    // The answer must come from the announced length alone. A gateway that waited for the payload
    // would leave this read to time out.
    expectError(s, "2");
    EXPECT_TRUE(closedByPeer(s));
}

TEST_F(GatewayFramesTest, FieldsThatDoNotFillThePayload) {
    QTcpSocket s;
    open(s);
    // Three payload bytes cannot hold even one four-byte field length. The size 11 is given
    // because the literal contains zero bytes, at which a plain string would end.
    s.write(QByteArray("KG\x01\x02\x00\x00\x00\x03\x00\x00\x00", 11));
    expectError(s, "1");
    EXPECT_TRUE(closedByPeer(s));
}

TEST_F(GatewayFramesTest, UnknownRequestAndRequestsBeforeConnect) {
    QTcpSocket s;
    open(s);
    // An unknown kind in a well-formed frame gets an error but does not close the link, unlike a
    // malformed one. The tests below go on over the same socket.
    s.write(frame(0x33, {}));
    expectError(s, "3");
    s.write(frame(0x02, {"OPERATOR"}));
    expectError(s, "4");
    // Still open: a proper connect works, the password never shows in the events.
    s.write(frame(0x01, {"1", "h", "kez", "kezpw", "KEZ", "1"}));
    const Frame ok = readFrame(s);
    EXPECT_EQ(ok.kind, 0x80);
    // No file has been opened yet, so 999 is not a handle the gateway gave out.
    s.write(frame(0x03, {"999", "OP1"}));
    expectError(s, "5");
    // A record id may hold "/": it names a record of its file, never a path out of it.
    s.write(frame(0x05, {"OPERATOR", "../../../etc/passwd", "0"}));
    expectError(s, "30");
    // In a file name the part after the comma names a folder, so ".." there is refused with its
    // own code.
    s.write(frame(0x05, {"FORM.ARCHIVE,..", "x", "1"}));
    expectError(s, "6");
    EXPECT_FALSE(host.events().join(QLatin1Char('\n')).contains(QStringLiteral("kezpw")));
}

// ---- the client refuses bad replies

// A peer that answers CONNECT properly and the next request the way a test asks.
class RoguePeer : public QThread {
public:
    // The two modes named AtConnect spoil the very first reply. The others accept the connect and
    // misbehave on a later request.
    enum Mode { Garbage, Oversized, BadFields, Close, Silent, GarbageAtConnect, ZeroCodeAtConnect, EmptyBlock, Claim };
    explicit RoguePeer(Mode m) : mode(m) {}
    // Blocks until the thread is listening. It takes the semaphore's one permit, so a second call
    // on the same peer would wait forever.
    quint16 port() {
        ready.acquire();
        return listenPort;
    }

protected:
    void run() override {
        // The server is made inside run() so that it and its socket belong to this thread.
        QTcpServer server;
        server.listen(QHostAddress::LocalHost, 0);
        // The port must be stored before the release, as port() reads it straight after.
        listenPort = server.serverPort();
        ready.release();
        if (!server.waitForNewConnection(10000)) return;
        std::unique_ptr<QTcpSocket> s(server.nextPendingConnection());
        Frame req = readFrame(*s);
        if (mode == GarbageAtConnect) {
            s->write("this is not a frame at all");
        } else if (mode == ZeroCodeAtConnect) {
            s->write(frame(0x81, {"0", "refused"}));
        } else {
            s->write(frame(0x80, {"rogue", "8192"}));
            // This thread runs no event loop, so written bytes go out only during such a wait.
            s->waitForBytesWritten(2000);
            req = readFrame(*s);
            switch (mode) {
            case Garbage: s->write(QByteArray("XY\x01garbage garbage")); break;
            // The announced length is 7FFFFFFF, close to 2 GiB, with no payload behind it.
            case Oversized: s->write(QByteArray("KG\x01\x80\x7f\xff\xff\xff", 8)); break;
            case BadFields: s->write(QByteArray("KG\x01\x80\x00\x00\x00\x02\x00\x00", 10)); break;
            case Close: s->close(); return;
            // Stays silent for 1500 ms, three times the limit of 500 ms that the test sets for the
            // client.
            case Silent: QThread::msleep(1500); return;
            case EmptyBlock:  // opens the record, then sends empty blocks that never end
                s->write(frame(0x80, {"7"}));
                s->waitForBytesWritten(2000);
                readFrame(*s);
                s->write(frame(0x80, {"", "0"}));
                break;
            case GarbageAtConnect:
            case ZeroCodeAtConnect: break;
            case Claim:  // a reply that claims the largest payload and sends one byte of it
                // The length is 01000000, which is 16 MiB. Eight header bytes and one payload byte
                // are sent.
                s->write(QByteArray("KG\x01\x80\x01\x00\x00\x00\x00", 9));
                s->waitForBytesWritten(2000);
                watchMemory(*s);
                return;
            }
        }
        s->waitForBytesWritten(2000);
        // Keeps the link open for a while after the reply, so the client judges the bad bytes and
        // not a lost link.
        s->waitForReadyRead(2000);
    }

public:
    // Claim: how far the process's allocated memory rose while the client waited for the
    // rest of the payload.
    std::atomic<qint64> largestRise{0};

private:
    static qint64 allocated() {
        // Large blocks are mapped separately from the heap and counted in hblkhd, so the heap
        // figure alone would miss a big buffer. Client and peer share one process, which is why
        // the peer can see the client's memory.
        const struct mallinfo2 m = mallinfo2();
        return qint64(m.uordblks + m.hblkhd);
    }
    // Until the client lets go (its time limit runs out).
    void watchMemory(QTcpSocket& s) {
        const qint64 base = allocated();
        QDeadlineTimer limit(10000);
        while (s.state() == QAbstractSocket::ConnectedState && !limit.hasExpired()) {
            largestRise = qMax<qint64>(largestRise, allocated() - base);
            // The short wait sets the pace of the sampling and also lets the socket notice that
            // the client has gone.
            s.waitForReadyRead(1);
        }
    }

    Mode mode;
    QSemaphore ready;
    std::atomic<quint16> listenPort{0};
};

// Rogue peers speak plain TCP on loopback, which the client allows only when told.
class ClientFramesTest : public QorbinTest {
protected:
    void SetUp() override {
        QorbinTest::SetUp();
        // A switch for the whole process, so TearDown sets it back for the tests that follow.
        setGatewayPlainOnLoopback(true);
    }
    void TearDown() override {
        setGatewayPlainOnLoopback(false);
        QorbinTest::TearDown();
    }
};

TEST_F(ClientFramesTest, BadRepliesRaiseClearErrors) {
    struct Case {
        RoguePeer::Mode mode;
        int number;
    };
    const Case cases[] = {{RoguePeer::Garbage, unierr::BadFrame},
                          {RoguePeer::Oversized, unierr::BadFrame},
                          {RoguePeer::BadFields, unierr::BadFrame},
                          {RoguePeer::Close, unierr::LinkLost},
                          {RoguePeer::Silent, unierr::Timeout}};
    const int oldTimeout = gatewayTimeoutMs();
    // The short limit keeps the silent case quick. The old value is put back at the end, since it
    // too holds for the whole process.
    setGatewayTimeoutMs(500);
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.mode));
        RoguePeer peer(c.mode);
        peer.start();
        UniSession s;
        s.HostName = QStringLiteral("127.0.0.1:%1").arg(peer.port());
        s.username = QStringLiteral("u");
        s.Password = QStringLiteral("p");
        s.AccountPath = QStringLiteral("KEZ");
        // The connect itself must succeed, as the peer spoils only the reply to OpenFile.
        ASSERT_TRUE(s.Connect());
        try {
            s.OpenFile("OPERATOR");
            ADD_FAILURE() << "no failure";
        } catch (const AppError& e) {
            EXPECT_EQ(e.number, c.number) << e.description.toStdString();
        }
        EXPECT_FALSE(s.IsActive());  // the link is dropped, not reused
        // A QThread must have finished before its object is destroyed at the end of the loop body.
        peer.wait();
    }
    setGatewayTimeoutMs(oldTimeout);
}

// A header's length is a claim: the client's buffer grows only with the bytes that come.
TEST_F(ClientFramesTest, ClaimedPayloadIsNotAllocatedBeforeItComes) {
    const int oldTimeout = gatewayTimeoutMs();
    setGatewayTimeoutMs(500);
    RoguePeer peer(RoguePeer::Claim);
    peer.start();
    UniSession s;
    s.HostName = QStringLiteral("127.0.0.1:%1").arg(peer.port());
    // No user or password is set, as the peer accepts a connect without looking at it.
    ASSERT_TRUE(s.Connect());
    try {
        s.OpenFile("OPERATOR");
        ADD_FAILURE() << "no failure";
    } catch (const AppError& e) {
        EXPECT_EQ(e.number, unierr::Timeout) << e.description.toStdString();
    }
    // The thread must have ended before its largest rise is read.
    peer.wait();
    // A buffer made for the full claim would add 16 MiB. The bound of 4 MiB leaves room for other
    // allocations and still catches that.
    EXPECT_LT(peer.largestRise.load(), 4 * 1024 * 1024);
    setGatewayTimeoutMs(oldTimeout);
}

// Garbage, or an ERROR whose code 0 would read as no error.
TEST_F(ClientFramesTest, BadReplyAtConnectIsAFailedConnect) {
    for (RoguePeer::Mode mode : {RoguePeer::GarbageAtConnect, RoguePeer::ZeroCodeAtConnect}) {
        SCOPED_TRACE(int(mode));
        RoguePeer peer(mode);
        peer.start();
        UniSession s;
        s.HostName = QStringLiteral("127.0.0.1:%1").arg(peer.port());
        EXPECT_FALSE(s.Connect());
        EXPECT_FALSE(s.IsActive());
        // The error must not be 0 even when the peer sends code 0, or a refused connect would look
        // like a good one.
        EXPECT_EQ(s.Error(), unierr::BadFrame);
        peer.wait();
    }
}

TEST_F(ClientFramesTest, EmptyBlockBeforeTheEndIsRefused) {
    RoguePeer peer(RoguePeer::EmptyBlock);
    peer.start();
    UniSession s;
    s.HostName = QStringLiteral("127.0.0.1:%1").arg(peer.port());
    ASSERT_TRUE(s.Connect());
    auto seq = s.OpenSequential("FORM.ARCHIVE,DOCS", "A.TXT", false);
    ASSERT_TRUE(seq);
    try {
        // An empty block that is not marked as the last brings no progress, and a caller reading
        // to the end would loop without end.
        seq->ReadBlk();
        ADD_FAILURE() << "no failure";
    } catch (const AppError& e) {
        EXPECT_EQ(e.number, unierr::BadFrame);
    }
    peer.wait();
}

// Through an operation: the step runner's box, no crash, no hang.
TEST_F(ClientFramesTest, OperationReportsAMalformedReply) {
    RoguePeer peer(RoguePeer::Garbage);
    peer.start();
    // User, password and account are filled in as well, so the operation connects without prompts
    // and the bad reply meets its first request.
    kezLogin().txthostname->setText(QStringLiteral("127.0.0.1:%1").arg(peer.port()));
    emul().odbcuser = QStringLiteral("u");
    emul().odbcpassword = QStringLiteral("p");
    emul().account = QStringLiteral("KEZ");
    // The box is answered with Ignore, which skips the failed step and lets the operation run on
    // to its "NOFILE" result.
    prompts.expectMsg(QStringLiteral("ERROR 81004 Malformed reply from host gateway in readuvrecord"), vbIgnore);
    UniDynArray rec(QByteArrayLiteral("old"));
    // Passed over: the file counts as not opened.
    EXPECT_EQ(readuvrecord(QStringLiteral("OPERATOR"), QStringLiteral("OP1"), rec), QStringLiteral("NOFILE"));
    EXPECT_EQ(rec.Text(), QByteArray("old"));
    peer.wait();
    // This fixture's TearDown does not unload the login form, so the test that filled it does so
    // itself.
    unloadKezLogin();
}

}  // namespace
