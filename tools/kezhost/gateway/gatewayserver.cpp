/*
 * Answers framed requests on the loopback interface, over TLS when a certificate is configured,
 * giving clients access to accounts, files, records and subroutines. GatewayServer accepts sockets
 * up to a limit and gives each a GatewayConnection, which cuts the byte stream into frames and
 * hands the decoded fields to its own GatewaySession. The session returns a Reply, which the
 * connection encodes and sends before it takes the next frame. A successful connect request must
 * come before the other requests. Attempt counts per user are shared between connections; open
 * handles belong to one session.
 */
#include "gateway/gatewayserver.h"
#include "platform/uniobjects/gatewayproto.h"
#include "gateway/subroutines.h"
#include "service.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QPointer>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace kezhost::gateway {

using namespace gatewayproto;

namespace {

QByteArray num(qint64 n) { return QByteArray::number(n); }

// Accepts plain decimal digits only, with no sign or space. The limit of 12 digits keeps the value
// far below what would overflow a qint64. *out is untouched on false.
bool toInt(const QByteArray& text, qint64* out) {
    if (text.isEmpty() || text.size() > 12) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    *out = text.toLongLong();
    return true;
}

// One user line of the users file.
struct UserEntry {
    QByteArray password;
    int refusal = 0;         // refuse every connect with this code
    bool alternate = false;  // refuse only every other attempt (the 1st, 3rd, ...)
};

// Called at each connect request, so edits to the users file count without a restart. A file that
// cannot be opened gives no users, and every connect is then refused.
QHash<QByteArray, UserEntry> loadUsers(const QString& path) {
    QHash<QByteArray, UserEntry> users;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return users;
    for (const QByteArray& raw : f.readAll().split('\n')) {
        const QByteArray line = raw.trimmed();
        if (line.isEmpty() || line.startsWith('#')) continue;
        const QList<QByteArray> parts = line.simplified().split(' ');
        if (parts.size() < 2) continue;
        // Fields are split at white space, so "u p alternate:7" gives password "p", refusal 7 and
        // alternate true. A code that is not a number becomes 0, which means no refusal.
        UserEntry u{parts[1], 0, false};
        if (parts.size() > 2) {
            QByteArray code = parts[2];
            if (code.startsWith("alternate:")) {
                u.alternate = true;
                code = code.mid(10);
            }
            u.refusal = code.toInt();
        }
        // A later line for the same user replaces the earlier one.
        users.insert(parts[0], u);
    }
    return users;
}

// The folder that serves an account: its own, else the one its alias line names.
QString accountFolder(const GatewayConfig& cfg, const QByteArray& account) {
    const QDir accounts(cfg.accountsDir);
    const auto folder = [&](const QByteArray& name) {
        const QString path = validName(name) ? accounts.filePath(QString::fromLatin1(name)) : QString();
        return !path.isEmpty() && QFileInfo(path).isDir() ? path : QString();
    };
    if (const QString own = folder(account); !own.isEmpty()) return own;
    QFile f(cfg.aliasesFile);
    if (cfg.aliasesFile.isEmpty() || !f.open(QIODevice::ReadOnly)) return {};
    for (const QByteArray& raw : f.readAll().split('\n')) {
        const QByteArray line = raw.simplified();
        if (line.isEmpty() || line.startsWith('#')) continue;
        const QList<QByteArray> parts = line.split(' ');
        // The first line for the account decides, even when its target has no folder. The target
        // is looked up as a folder only, so an alias cannot lead to another alias.
        if (parts.size() == 2 && parts[0] == account) return folder(parts[1]);
    }
    return {};
}

// One record opened for sequential access. Reads come from the copy in data, taken at open, and
// writes go straight to disk, so a handle does not read back what it wrote.
struct SeqHandle {
    QString dir;
    QByteArray recordId;
    QByteArray data;  // the record as opened (reads)
    qint64 pos = 0;
    bool exists = false;
    bool written = false;  // a WRITEBLK has replaced the content
    qint64 writtenSize = 0;
};

// What a request produces. With close set, the connection ends after the reply has been sent.
struct Reply {
    quint8 kind = ReplyOk;
    QList<QByteArray> fields;
    bool close = false;
};

Reply ok(QList<QByteArray> fields = {}) { return Reply{ReplyOk, std::move(fields), false}; }
Reply err(int code, const QString& message, bool close = false) {
    return Reply{ReplyError, {num(code), message.toLatin1()}, close};
}

// The state of one client connection and what each request does to it.
class GatewaySession {
public:
    GatewaySession(const GatewayConfig& c, QHash<QByteArray, int>* attempts) : cfg(c), attempts(attempts) {}

    Reply handle(quint8 kind, QList<QByteArray>& f) {
        if (kind == ReqConnect) return connect(f);
        // Tested before the connected flag, so an unknown kind gets the same error whether or not
        // the client has connected.
        if (kind < ReqConnect || kind > ReqDisconnect)
            return err(ErrUnknownRequest, QStringLiteral("unknown request %1").arg(kind));
        if (!connected) return err(ErrNotConnected, QStringLiteral("not connected"));
        switch (kind) {
        case ReqOpenFile: return openFile(f);
        case ReqRead: return read(f);
        case ReqCloseFile: return closeFile(f);
        case ReqOpenSeq: return openSeq(f);
        case ReqReadBlk: return readBlk(f);
        case ReqWriteBlk: return writeBlk(f);
        case ReqCloseSeq: return closeSeq(f);
        case ReqCall: return call(f);
        case ReqDisconnect: {
            Reply r = ok();
            r.close = true;
            kezhost::event(QStringLiteral("gateway"), QStringLiteral("disconnect"));
            return r;
        }
        default: return err(ErrUnknownRequest, QStringLiteral("unknown request %1").arg(kind));
        }
    }

private:
    // A wrong field count ends the connection, while errors such as a bad handle or a missing
    // record leave it open for further requests.
    static Reply badFields() { return err(ErrMalformed, QStringLiteral("wrong fields for the request"), true); }

    Reply connect(const QList<QByteArray>& f) {
        if (connected) return err(ErrNotConnected, QStringLiteral("already connected"));
        if (f.size() != 6) return badFields();
        if (f[0] != "1") return err(ErrMalformed, QStringLiteral("protocol version not supported"), true);
        const QByteArray user = f[2];
        const QByteArray account = f[4];
        const QHash<QByteArray, UserEntry> users = loadUsers(cfg.usersFile);
        const auto u = users.find(user);
        // This refusal does not close the connection, so the client may send another connect
        // request on it.
        if (u == users.end() || u->password != f[3]) {
            kezhost::event(QStringLiteral("gateway"), QStringLiteral("connect refused user=%1 (bad user or password)")
                                                 .arg(escapeBytes(user, 64)));
            return err(ErrBadUser, QStringLiteral("invalid user name or password"));
        }
        // Counted only after the password matched, and kept per user across connections. With
        // alternate set, attempt 1 is refused, 2 goes on, 3 is refused.
        const int attempt = ++(*attempts)[user];
        if (u->refusal != 0 && (!u->alternate || attempt % 2 == 1)) {
            kezhost::event(QStringLiteral("gateway"), QStringLiteral("connect refused user=%1 code=%2")
                                                 .arg(escapeBytes(user, 64)).arg(u->refusal));
            return err(u->refusal, QStringLiteral("connection refused by the site"));
        }
        const QString root = accountFolder(cfg, account);
        if (root.isEmpty()) {
            kezhost::event(QStringLiteral("gateway"), QStringLiteral("connect refused account=%1").arg(escapeBytes(account, 64)));
            return err(ErrBadAccount, QStringLiteral("invalid account name"));
        }
        // State changes only here, after every check has passed, so a refused connect leaves the
        // session as it was.
        acct = Account(root, cfg.templates);
        connected = true;
        kezhost::event(QStringLiteral("gateway"), QStringLiteral("connect user=%1 account=%2")
                                             .arg(escapeBytes(user, 64), escapeBytes(account, 64)));
        return ok({QByteArrayLiteral("kezhost gateway 1"), num(DefaultBlock)});
    }

    bool handleOf(const QByteArray& text, quint32* h) const {
        qint64 v = 0;
        // Twelve digits can exceed 32 bits. Without the range check "4294967297" would be cut down
        // to 1 and hit another handle.
        if (!toInt(text, &v) || v > 0xFFFFFFFFLL) return false;
        *h = quint32(v);
        return true;
    }

    Reply openFile(const QList<QByteArray>& f) {
        if (f.size() != 1) return badFields();
        const QString path = acct.filePath(f[0]);
        if (path.isEmpty()) return err(ErrBadName, QStringLiteral("bad file name"));
        if (!QFileInfo(path).isDir()) return err(ErrNoFile, QStringLiteral("cannot open file"));
        // The handle stands for a folder path, not an open descriptor. Each later read opens the
        // record file anew and sees its current content.
        const quint32 h = nextHandle++;
        files.insert(h, path);
        return ok({num(h)});
    }

    Reply read(const QList<QByteArray>& f) {
        quint32 h = 0;
        if (f.size() != 2) return badFields();
        if (!handleOf(f[0], &h) || !files.contains(h)) return err(ErrBadHandle, QStringLiteral("bad handle"));
        // The empty id names no record: it reads as a missing one.
        if (f[1].isEmpty()) return ok({QByteArrayLiteral("0"), QByteArray()});
        if (!validRecordId(f[1])) return err(ErrBadName, QStringLiteral("bad record id"));
        QByteArray raw;
        bool tooLarge = false;
        // A record that is missing or cannot be read is a normal answer, "0" with empty data. Only
        // an oversized one is an error.
        if (!acct.readRaw(files.value(h), f[1], &raw, &tooLarge)) {
            if (tooLarge) return err(ErrRecordTooLarge, QStringLiteral("record too large"));
            return ok({QByteArrayLiteral("0"), QByteArray()});
        }
        return ok({QByteArrayLiteral("1"), Account::toDynamic(raw)});
    }

    Reply closeFile(const QList<QByteArray>& f) {
        quint32 h = 0;
        if (f.size() != 1) return badFields();
        if (!handleOf(f[0], &h) || !files.remove(h)) return err(ErrBadHandle, QStringLiteral("bad handle"));
        return ok();
    }

    // Opens a record for block reads and writes. With f[2] equal to "1" the record may be missing,
    // but nothing is created here: the file appears with the first writeBlk, so open and close
    // alone leave the disk unchanged.
    Reply openSeq(const QList<QByteArray>& f) {
        if (f.size() != 3) return badFields();
        const QString path = acct.filePath(f[0]);
        if (path.isEmpty()) return err(ErrBadName, QStringLiteral("bad file name"));
        if (!QFileInfo(path).isDir()) return err(ErrNoFile, QStringLiteral("cannot open file"));
        const bool create = f[2] == "1";
        // An empty id counts as a missing record when only opening, but as a bad name when
        // creating, through the next check.
        if (f[1].isEmpty() && !create) return err(ErrNoRecord, QStringLiteral("record not found"));
        if (!validRecordId(f[1])) return err(ErrBadName, QStringLiteral("bad record id"));
        SeqHandle s;
        s.dir = path;
        s.recordId = f[1];
        bool tooLarge = false;
        s.exists = acct.readRaw(path, f[1], &s.data, &tooLarge);
        // Has to come before the test of exists, because readRaw returns false for an oversized
        // record too.
        if (tooLarge) return err(ErrRecordTooLarge, QStringLiteral("record too large"));
        if (!s.exists && !create) return err(ErrNoRecord, QStringLiteral("record not found"));
        // The folder must be writable because writeRaw puts its temporary file there.
        if (create && !QFileInfo(path).isWritable()) return err(ErrCannotWrite, QStringLiteral("cannot write"));
        // Something has that name but could not be read, such as a directory or a file without
        // read permission. It must not pass for a new record.
        if (QFileInfo::exists(Account::recordPath(path, f[1])) && !s.exists)
            return err(ErrCannotWrite, QStringLiteral("record cannot be opened"));
        const quint32 h = nextHandle++;
        seqs.insert(h, s);
        return ok({num(h)});
    }

    Reply readBlk(const QList<QByteArray>& f) {
        quint32 h = 0;
        qint64 size = 0;
        if (f.size() != 2) return badFields();
        if (!handleOf(f[0], &h) || !seqs.contains(h)) return err(ErrBadHandle, QStringLiteral("bad handle"));
        if (!toInt(f[1], &size) || size > MaxBlock) return err(ErrMalformed, QStringLiteral("bad block size"), true);
        // Size 0 asks for the default block size.
        if (size == 0) size = DefaultBlock;
        SeqHandle& s = seqs[h];
        // Near the end mid returns fewer bytes, and the flag comes with the block that reaches the
        // end. A 10-byte record read in blocks of 4 gives 4, 4 and 2 bytes with flags 0, 0, 1; an
        // empty record gives an empty block with flag 1 at once.
        const QByteArray block = s.data.mid(s.pos, size);
        s.pos += block.size();
        return ok({block, s.pos >= s.data.size() ? QByteArrayLiteral("1") : QByteArrayLiteral("0")});
    }

    Reply writeBlk(const QList<QByteArray>& f) {
        quint32 h = 0;
        if (f.size() != 2) return badFields();
        if (!handleOf(f[0], &h) || !seqs.contains(h)) return err(ErrBadHandle, QStringLiteral("bad handle"));
        SeqHandle& s = seqs[h];
        // The old content does not count, since the first block replaces it: 100 bytes written to
        // a 5000-byte record give a total of 100. The limit is tested before the file is touched.
        const qint64 total = (s.written ? s.writtenSize : 0) + f[1].size();
        if (total > MaxRecord) return err(ErrRecordTooLarge, QStringLiteral("record too large"));
        // The first block replaces the record and later ones are appended. The flag is set only
        // after success, so a failed first block leaves the next one to replace the record again.
        const bool done = s.written ? acct.appendRaw(s.dir, s.recordId, f[1]) : acct.writeRaw(s.dir, s.recordId, f[1]);
        if (!done) return err(ErrCannotWrite, QStringLiteral("cannot write record"));
        s.written = true;
        s.writtenSize = total;
        return ok();
    }

    Reply closeSeq(const QList<QByteArray>& f) {
        quint32 h = 0;
        if (f.size() != 1) return badFields();
        if (!handleOf(f[0], &h) || !seqs.remove(h)) return err(ErrBadHandle, QStringLiteral("bad handle"));
        return ok();
    }

    Reply call(const QList<QByteArray>& f) {
        qint64 argc = 0;
        // The order matters: f[1] exists only once the size is known to be at least 2. The count
        // must match the arguments sent, so a call with "2" has exactly four fields.
        if (f.size() < 2 || !toInt(f[1], &argc) || argc > MaxArgs || f.size() != 2 + argc) return badFields();
        const QByteArray name = f[0];
        QList<QByteArray> args = f.mid(2);
        QString message;
        QString shown;
        for (qsizetype i = 0; i < args.size(); ++i)
            shown += QStringLiteral(" %1=%2").arg(i).arg(escapeBytes(args[i], 80));
        kezhost::event(QStringLiteral("gateway"), QStringLiteral("call %1%2").arg(escapeBytes(name, 64), shown));
        switch (callSubroutine(acct, name, args, &message)) {
        // The list that was handed to callSubroutine goes back whole, so the client gets one value
        // for each argument it sent.
        case CallResult::Ok: return ok(args);
        case CallResult::NotCatalogued:
            return err(ErrNotCatalogued, QStringLiteral("subroutine %1 is not catalogued").arg(QString::fromLatin1(name)));
        case CallResult::ArgCount: return err(ErrArgCount, QStringLiteral("wrong argument count"));
        case CallResult::Failed: return err(ErrSubroutineFailed, message);
        }
        return err(ErrSubroutineFailed, message);
    }

    const GatewayConfig& cfg;
    QHash<QByteArray, int>* attempts;
    Account acct;
    bool connected = false;
    // Shared by files and seqs, so a number is never valid in both. If openFile gives 1 and
    // openSeq then gives 2, a read with 2 is a bad handle. Closing a handle does not free its
    // number for the next open.
    quint32 nextHandle = 1;
    QHash<quint32, QString> files;
    QHash<quint32, SeqHandle> seqs;
};

// Reads frames off one socket and answers them, one at a time.
class GatewayConnection : public QObject {
public:
    GatewayConnection(QTcpSocket* s, const GatewayConfig& cfg, QHash<QByteArray, int>* attempts, QObject* parent)
        : QObject(parent), socket(s), session(cfg, attempts) {
        // Ownership moves from the listening server to this object, so the socket goes away with
        // the connection.
        socket->setParent(this);
        // Limits what Qt holds for the socket. A larger payload still gets through, because
        // onReadyRead moves each part into buffer.
        socket->setReadBufferSize(1024 * 1024);
        idle.setSingleShot(true);
        idle.setInterval(cfg.idleSeconds * 1000);
        QObject::connect(&idle, &QTimer::timeout, this, [this] {
            kezhost::event(QStringLiteral("gateway"), QStringLiteral("idle connection closed"));
            socket->abort();
        });
        QObject::connect(socket, &QTcpSocket::readyRead, this, [this] { onReadyRead(); });
        // Deletion is deferred because the signal can arrive while one of this object's methods is
        // still running, for example when send closes the socket.
        QObject::connect(socket, &QTcpSocket::disconnected, this, [this] { deleteLater(); });
        idle.start();
    }

private:
    void send(const Reply& r) {
        socket->write(encodeFrame(r.kind, r.fields));
        if (r.close) {
            closing = true;
            // disconnectFromHost lets the queued reply go out first, where abort would drop it.
            socket->disconnectFromHost();
        }
    }

    void onReadyRead() {
        noteActivity();
        // One readyRead can bring several frames or only part of one. The loop runs until too few
        // bytes are left and keeps its place in buffer and haveHeader for the next call. Once
        // closing is set, further frames are not read.
        while (!closing) {
            if (!haveHeader) {
                // Reads no more than the rest of the header, so payload bytes stay in the socket
                // until their length has been checked.
                const qint64 want = HeaderSize - buffer.size();
                buffer += socket->read(want);
                if (buffer.size() < HeaderSize) return;
                switch (checkHeader(buffer.constData(), &header)) {
                case HeaderCheck::Malformed:
                    kezhost::event(QStringLiteral("gateway"), QStringLiteral("malformed frame refused"));
                    send(err(ErrMalformed, QStringLiteral("malformed frame"), true));
                    return;
                case HeaderCheck::TooLarge:
                    kezhost::event(QStringLiteral("gateway"), QStringLiteral("oversized frame refused"));
                    send(err(ErrTooLarge, QStringLiteral("frame too large"), true));
                    return;
                case HeaderCheck::Ok: break;
                }
                // Kinds from ReplyOk upwards are for replies. A client that sends one is cut off,
                // while an unknown kind below that gets an error from the session and stays
                // connected.
                if (header.kind >= ReplyOk) {
                    kezhost::event(QStringLiteral("gateway"), QStringLiteral("malformed frame refused"));
                    send(err(ErrMalformed, QStringLiteral("malformed frame"), true));
                    return;
                }
                haveHeader = true;
                // The same buffer collects the payload next; header keeps the parsed kind and
                // length.
                buffer.clear();
            }
            // Zero for a frame without fields, which then goes straight on to decoding and yields
            // an empty list.
            const qint64 want = qint64(header.length) - buffer.size();
            if (want > 0) buffer += socket->read(want);
            if (buffer.size() < qsizetype(header.length)) return;
            haveHeader = false;
            QList<QByteArray> fields;
            const bool good = decodeFields(buffer, &fields);
            buffer.clear();
            // Only a complete frame restarts the timer. A peer that sends single bytes without
            // finishing a frame is still dropped after the idle time.
            idle.start();
            if (!good) {
                kezhost::event(QStringLiteral("gateway"), QStringLiteral("malformed frame refused"));
                send(err(ErrMalformed, QStringLiteral("malformed frame"), true));
                return;
            }
            send(session.handle(header.kind, fields));
        }
    }

    QTcpSocket* socket;
    GatewaySession session;
    QTimer idle;
    QByteArray buffer;
    FrameHeader header;
    bool haveHeader = false;
    bool closing = false;
};

// Takes each connection as a TLS server socket; the frames are read once it is encrypted.
class TlsServer : public QTcpServer {
public:
    explicit TlsServer(QSslConfiguration c, QObject* parent) : QTcpServer(parent), conf(std::move(c)) {}

protected:
    void incomingConnection(qintptr fd) override {
        auto* s = new QSslSocket(this);
        if (!s->setSocketDescriptor(fd)) {
            delete s;
            return;
        }
        // The certificate and key have to be set before startServerEncryption begins the
        // handshake.
        s->setSslConfiguration(conf);
        QObject::connect(s, &QSslSocket::sslErrors, s, [s](const QList<QSslError>& errors) {
            kezhost::event(QStringLiteral("gateway"),
                           QStringLiteral("handshake failed: %1").arg(errors.value(0).errorString()));
        });
        s->startServerEncryption();
        // Queued before the handshake has finished, so the connection already counts towards the
        // limit and its idle timer also ends a stalled handshake.
        addPendingConnection(s);
    }

private:
    QSslConfiguration conf;
};

}  // namespace

GatewayServer::GatewayServer(GatewayConfig config, QObject* parent) : QObject(parent), cfg(std::move(config)) {}

GatewayServer::~GatewayServer() = default;

// Returns the bound port, which matters when wanted is 0 and the system picks one. 0 means
// failure, with the reason in *error if given. An empty certFile selects plain TCP.
quint16 GatewayServer::listen(quint16 wanted, QString* error) {
    if (!cfg.certFile.isEmpty()) {
        const QList<QSslCertificate> chain = QSslCertificate::fromPath(cfg.certFile, QSsl::Pem);
        QFile kf(cfg.keyFile);
        const QByteArray pem = kf.open(QIODevice::ReadOnly) ? kf.readAll() : QByteArray();
        // QSslKey needs to be told the algorithm and is null when the PEM does not fit it, so EC
        // is tried first and then RSA. A key file that cannot be opened gives empty text and fails
        // both.
        QSslKey key(pem, QSsl::Ec, QSsl::Pem);
        if (key.isNull()) key = QSslKey(pem, QSsl::Rsa, QSsl::Pem);
        if (chain.isEmpty() || key.isNull()) {
            if (error) *error = QStringLiteral("cannot read the certificate %1 or key %2").arg(cfg.certFile, cfg.keyFile);
            return 0;
        }
        QSslConfiguration conf = QSslConfiguration::defaultConfiguration();
        conf.setLocalCertificateChain(chain);
        conf.setPrivateKey(key);
        conf.setPeerVerifyMode(QSslSocket::VerifyNone);
        server = new TlsServer(conf, this);
    } else {
        server = new QTcpServer(this);
    }
    if (!server->listen(QHostAddress::LocalHost, wanted)) {
        if (error) *error = server->errorString();
        return 0;
    }
    QObject::connect(server, &QTcpServer::newConnection, this, &GatewayServer::onNewConnection);
    return server->serverPort();
}

quint16 GatewayServer::port() const { return server ? server->serverPort() : 0; }

void GatewayServer::onNewConnection() {
    // One newConnection signal may stand for several waiting sockets, so the queue is emptied,
    // including those that are turned away.
    while (QTcpSocket* s = server->nextPendingConnection()) {
        if (open >= cfg.maxConnections) {
            s->abort();
            s->deleteLater();
            continue;
        }
        ++open;
        auto* c = new GatewayConnection(s, cfg, &attempts, this);
        // The place is freed when the connection object is destroyed, which is slightly after its
        // socket disconnects. Every increment is paired with exactly one decrement.
        QObject::connect(c, &QObject::destroyed, this, [this] { --open; });
    }
}

} // namespace kezhost::gateway
