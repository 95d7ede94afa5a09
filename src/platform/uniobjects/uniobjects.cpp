/*
 * Carries out the client side of the host gateway protocol, with blocking calls over one TCP or
 * TLS connection. UniSession opens the link and shares it with the files and subroutines it hands
 * out, which name their host objects by handle or by name. Each operation is one request followed
 * by one reply, so the users of a link have to take turns. A lost connection, a timeout or a
 * broken frame drops the link for all of them, and later requests then fail as not connected until
 * the session connects again and gives new objects.
 */
#include "platform/uniobjects/uniobjects.h"

#include "core/apperror.h"
#include "platform/uniobjects/gatewayproto.h"

#include <QDeadlineTimer>
#include <QHostAddress>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QStringList>
#include <QTcpSocket>

namespace gp = gatewayproto;

namespace {

// -1 means not settled yet; defaultGatewayPort() then looks at the environment.
int gatewayPort = -1;
int timeoutMs = 15000;
bool plainOnLoopback = false;
// Kept apart from the path because an empty path is a valid setting too.
bool caFileRead = false;
QString caFile;

[[noreturn]] void fail(int number, const QString& text) { throw AppError(number, text); }

// Host and port from "host", "host:port" or "[v6]:port".
void splitHost(const QString& hostName, QString* host, int* port) {
    *host = hostName.trimmed();
    *port = defaultGatewayPort();
    // "[::1]:5000" gives host ::1 and port 5000, and "[::1]" keeps the default port.
    if (host->startsWith(QLatin1Char('['))) {
        const qsizetype close = host->indexOf(QLatin1Char(']'));
        if (close > 0) {
            const QString rest = host->mid(close + 1);
            *host = host->mid(1, close - 1);
            if (rest.startsWith(QLatin1Char(':'))) *port = rest.mid(1).toInt();
        }
        return;
    }
    // Exactly one colon separates a port. A bare IPv6 address such as ::1 has more, so it stays
    // whole and gets the default port.
    if (host->count(QLatin1Char(':')) == 1) {
        const qsizetype colon = host->indexOf(QLatin1Char(':'));
        *port = host->mid(colon + 1).toInt();
        *host = host->left(colon);
    }
}

}  // namespace

// The TCP connection to the gateway shared by a session and the objects it gave.
class GatewayLink {
public:
    ~GatewayLink() { drop(); }

    // 0 when connected; else the code of the failed connect: 81011 when the gateway
    // cannot be reached in time, 81009 when its certificate is refused.
    int open(const QString& host, int port, const QStringList& caFiles) {
        // A port that was not a number has become 0 in splitHost() and ends here, before any
        // network use.
        if (host.isEmpty() || port <= 0 || port > 65535) return unierr::NoResponse;
        if (!gatewayUsesTls(host, plainOnLoopback)) {
            socket = std::make_unique<QTcpSocket>();
            socket->connectToHost(host, quint16(port));
            if (!socket->waitForConnected(timeoutMs)) {
                drop();
                return unierr::NoResponse;
            }
            // Each request waits for its reply, so small packets should leave at once and not be
            // held back to be joined with later ones.
            socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
            return 0;
        }
        if (!QSslSocket::supportsSsl()) return unierr::BadCertificate;
        // The system's authorities plus the site's own; the peer must prove the host name.
        QSslConfiguration conf = QSslConfiguration::defaultConfiguration();
        QList<QSslCertificate> cas = conf.caCertificates();
        for (const QString& file : caFiles) {
            // Both the client-wide file and the session's own are passed in, and either may be
            // unset.
            if (file.isEmpty()) continue;
            const QList<QSslCertificate> extra = QSslCertificate::fromPath(file, QSsl::Pem);
            if (extra.isEmpty()) return unierr::BadCertificate;  // a CA file that cannot be read
            cas += extra;
        }
        conf.setCaCertificates(cas);
        conf.setPeerVerifyMode(QSslSocket::VerifyPeer);
        auto* tls = new QSslSocket;
        // The member owns the socket from here on; tls only borrows it and is invalid after
        // drop().
        socket.reset(tls);
        tls->setSslConfiguration(conf);
        bool refused = false;
        // The slot only notes that there were errors. As nothing tells Qt to ignore them, the
        // handshake still fails.
        QObject::connect(tls, &QSslSocket::sslErrors, tls, [&refused](const QList<QSslError>&) { refused = true; });
        tls->connectToHostEncrypted(host, quint16(port));
        const bool ok = tls->waitForEncrypted(timeoutMs);
        // The slot refers to a local variable, so it must not outlive this call. On failure drop()
        // destroys the socket and the connection with it.
        if (ok) QObject::disconnect(tls, &QSslSocket::sslErrors, nullptr, nullptr);
        if (!ok) {
            // Has to be worked out before drop(), which deletes the socket that holds the error.
            const bool certificate = refused || tls->error() == QAbstractSocket::SslHandshakeFailedError;
            drop();
            return certificate ? unierr::BadCertificate : unierr::NoResponse;
        }
        tls->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        return 0;
    }

    // Tells the state the socket last knew of; a request made right after a true answer can still
    // find the connection lost.
    bool isOpen() const { return socket && socket->state() == QAbstractSocket::ConnectedState; }

    void drop() {
        // May be called again at any time. abort() closes at once and discards data not yet sent.
        if (!socket) return;
        socket->abort();
        socket.reset();
    }

    // One request and its OK reply's fields. An ERROR reply comes back in *errorCode
    // and *errorText (the fields are then empty) when they are given, else throws.
    QList<QByteArray> request(quint8 kind, const QList<QByteArray>& fields, int* errorCode = nullptr,
                              QString* errorText = nullptr) {
        if (!isOpen()) fail(unierr::NotConnected, QStringLiteral("Not connected to the host gateway"));
        // Checked before anything is sent, so the link stays usable after this error.
        if (gp::payloadSize(fields) > qint64(gp::MaxPayload))
            fail(unierr::TooLarge, QStringLiteral("Request too large for the host gateway"));
        const QByteArray frame = gp::encodeFrame(kind, fields);
        // One deadline covers the whole exchange: with 15000 ms, a send that takes 4 seconds
        // leaves 11 for the reply.
        const QDeadlineTimer deadline(timeoutMs);
        qint64 sent = 0;
        while (sent < frame.size()) {
            const qint64 n = socket->write(frame.constData() + sent, frame.size() - sent);
            if (n < 0) lost();
            sent += n;
        }
        // write() only fills the socket's buffer; this loop waits until the bytes have been handed
        // to the system.
        while (socket->bytesToWrite() > 0) {
            if (deadline.hasExpired()) timedOut();
            // At least 1 ms is passed, because the deadline can run out between the test above and
            // this wait.
            if (!socket->waitForBytesWritten(int(qMax<qint64>(1, deadline.remainingTime()))))
                deadline.hasExpired() ? timedOut() : lost();
        }
        gp::FrameHeader header;
        switch (gp::checkHeader(readExactly(gp::HeaderSize, deadline).constData(), &header)) {
        case gp::HeaderCheck::Ok:
            break;
        // malformed() throws and never returns, so no case runs on into the next.
        case gp::HeaderCheck::Malformed:
            malformed(QStringLiteral("Malformed reply from host gateway"));
        case gp::HeaderCheck::TooLarge:
            malformed(QStringLiteral("Reply from host gateway too large"));
        }
        if (header.kind != gp::ReplyOk && header.kind != gp::ReplyError)
            malformed(QStringLiteral("Malformed reply from host gateway"));
        QList<QByteArray> reply;
        // The length has passed the payload limit in checkHeader(), which bounds what is read
        // here.
        if (!gp::decodeFields(readExactly(header.length, deadline), &reply))
            malformed(QStringLiteral("Malformed reply from host gateway"));
        // *errorCode is not touched on success, so callers set it to 0 beforehand.
        if (header.kind == gp::ReplyOk) return reply;
        // An ERROR carries an error code: a refusal never reads as success (code 0).
        bool numeric = false;
        // An ERROR has exactly two fields, the code as decimal text and a message. With any other
        // count numeric stays false and the reply is rejected below.
        const int code = reply.size() == 2 ? reply[0].toInt(&numeric) : 0;
        if (!numeric || code <= 0) malformed(QStringLiteral("Malformed reply from host gateway"));
        const QString text = QString::fromLatin1(reply[1]);
        if (code == gp::ErrMalformed || code == gp::ErrTooLarge) {
            drop();  // the gateway closes the connection after these
            fail(unierr::GatewayRefused, QStringLiteral("Host gateway refused the request: ") + text);
        }
        // For the remaining codes the link stays open. A caller that passed errorCode decides what
        // the code means; for the others it becomes an exception.
        if (!errorCode) fail(unierr::GatewayRefused, QStringLiteral("Host gateway: ") + text);
        *errorCode = code;
        if (errorText) *errorText = text;
        return {};
    }

private:
    [[noreturn]] void lost() {
        drop();
        fail(unierr::LinkLost, QStringLiteral("Connection to the host gateway lost"));
    }
    // The link cannot be kept after a timeout: the late reply would be read as the answer to the
    // next request.
    [[noreturn]] void timedOut() {
        drop();
        fail(unierr::Timeout, QStringLiteral("The host gateway did not answer in time"));
    }
    [[noreturn]] void malformed(const QString& text) {
        drop();
        fail(unierr::BadFrame, text);
    }

    // The buffer grows with the bytes that come, never by what a header claims: a read
    // asks the socket for no more than it holds.
    QByteArray readExactly(qint64 n, const QDeadlineTimer& deadline) {
        QByteArray out;
        while (out.size() < n) {
            // Bytes already received are used before the state is looked at, so a reply sent just
            // before the peer closed is still read.
            if (socket->bytesAvailable() == 0) {
                if (socket->state() != QAbstractSocket::ConnectedState) lost();
                if (deadline.hasExpired()) timedOut();
                if (!socket->waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())))) {
                    // The wait can fail although data came in, for instance together with a close;
                    // that data is taken first.
                    if (socket->bytesAvailable() > 0) continue;
                    if (socket->error() == QAbstractSocket::SocketTimeoutError || deadline.hasExpired()) timedOut();
                    lost();
                }
            }
            out += socket->read(qMin(n - out.size(), socket->bytesAvailable()));
        }
        return out;
    }

    std::unique_ptr<QTcpSocket> socket;
};

namespace {

QByteArray num(qint64 n) { return QByteArray::number(n); }

// The frame has been read to its end by now, so the link is still in step and is not dropped.
void needFields(const QList<QByteArray>& f, qsizetype n) {
    if (f.size() != n) fail(unierr::BadFrame, QStringLiteral("Malformed reply from host gateway"));
}

}  // namespace

// ---- UniFile

UniFile::UniFile(std::shared_ptr<GatewayLink> l, quint32 h) : link(std::move(l)), handle(h) {}
UniFile::~UniFile() = default;

// A record that is not found is no exception: status is 0 when the first reply field is "1" and 1
// otherwise, and record is replaced in both cases.
void UniFile::Read() {
    const QList<QByteArray> f = link->request(gp::ReqRead, {num(handle), RecordId});
    needFields(f, 2);
    record = UniDynArray(f[1]);
    status = f[0] == "1" ? 0 : 1;
}

// ---- UniSequentialFile

UniSequentialFile::UniSequentialFile(std::shared_ptr<GatewayLink> l, quint32 h) : link(std::move(l)), handle(h) {}
UniSequentialFile::~UniSequentialFile() = default;

QByteArray UniSequentialFile::ReadBlk() {
    // ReadSize goes in as the size wanted and comes out as the size received. Zero or less is sent
    // as 0, and the reply is then not checked against a size.
    const int size = qBound(0, ReadSize, gp::MaxBlock);
    const QList<QByteArray> f = link->request(gp::ReqReadBlk, {num(handle), num(size)});
    needFields(f, 2);
    // More than asked for, or an empty block before the end, breaks the protocol (and
    // would keep a copy loop going for ever).
    if ((size > 0 && f[0].size() > size) || (f[0].isEmpty() && f[1] != "1")) {
        link->drop();
        fail(unierr::BadFrame, QStringLiteral("Malformed reply from host gateway"));
    }
    // After a block of 100 bytes in answer to 8192, the next call asks for 100 unless the caller
    // sets ReadSize again.
    ReadSize = int(f[0].size());
    // Status 1 marks the end, and the block that comes with it may still hold data, so use the
    // block before stopping.
    status = f[1] == "1" ? 1 : 0;
    return f[0];
}

void UniSequentialFile::WriteBlk(const QByteArray& text) {
    // No errorCode is passed, so a refusal by the host throws.
    link->request(gp::ReqWriteBlk, {num(handle), text});
}

void UniSequentialFile::CloseSeqFile() {
    if (closed) return;
    // Set before the request, so that a close that throws is not sent a second time.
    closed = true;
    link->request(gp::ReqCloseSeq, {num(handle)});
}

// ---- UniSubroutine

UniSubroutine::UniSubroutine(std::shared_ptr<GatewayLink> l, QByteArray n, int argc)
    : link(std::move(l)), name(std::move(n)), args(size_t(qBound(0, argc, gp::MaxArgs))) {}

void UniSubroutine::SetArg(int index, const QByteArray& value) {
    if (index < 0 || size_t(index) >= args.size())
        fail(unierr::BadArgument, QStringLiteral("Subroutine argument %1 out of range").arg(index));
    args[size_t(index)] = value;
}

// Numbers travel as decimal text, like every other argument.
void UniSubroutine::SetArg(int index, int value) { SetArg(index, QByteArray::number(value)); }

void UniSubroutine::Call() {
    // The request holds the name, the argument count and the arguments: at most 64 + 2 = 66
    // fields, within the limit of 70 that decodeFields() accepts.
    QList<QByteArray> fields{name, num(qint64(args.size()))};
    for (const QByteArray& a : args) fields.append(a);
    int code = 0;
    QString text;
    const QList<QByteArray> reply = link->request(gp::ReqCall, fields, &code, &text);
    if (code == gp::ErrNotCatalogued)
        fail(unierr::NoSubroutine, QStringLiteral("Subroutine %1 is not catalogued").arg(QString::fromLatin1(name)));
    if (code != 0) fail(unierr::GatewayRefused, QStringLiteral("Host gateway: ") + text);
    needFields(reply, qsizetype(args.size()));
    // The reply brings back every argument, changed or not, and replaces them in order. If the
    // call fails they keep the values set before.
    for (size_t i = 0; i < args.size(); ++i) args[i] = reply[qsizetype(i)];
}

// Gives the value from the last successful Call(), or the one given to SetArg() when that came
// later.
QByteArray UniSubroutine::GetArg(int index) const {
    if (index < 0 || size_t(index) >= args.size())
        fail(unierr::BadArgument, QStringLiteral("Subroutine argument %1 out of range").arg(index));
    return args[size_t(index)];
}

// ---- UniSession

UniSession::UniSession() = default;

UniSession::~UniSession() {
    // An exception that leaves a destructor ends the program, so everything is swallowed here.
    try {
        Disconnect();
    } catch (...) {
    }
}

// Connection failures are reported by false and a code in lastError, not by an exception. An
// active session is closed first, which makes its existing files and subroutines unusable.
bool UniSession::Connect() {
    if (IsActive()) Disconnect();
    QString host;
    int port = 0;
    splitHost(HostName, &host, &port);
    link = std::make_shared<GatewayLink>();
    if (const int failed = link->open(host, port, {gatewayCaFile(), CaFile})) {
        link.reset();
        lastError = failed;
        return false;
    }
    try {
        int code = 0;
        link->request(gp::ReqConnect,
                      {QByteArrayLiteral("1"), HostName.toLatin1(), username.toLatin1(), Password.toLatin1(),
                       AccountPath.toLatin1(), num(DatabaseType)},
                      &code);
        if (code != 0) {
            // Nobody else shares the new link yet, so letting it go closes the connection.
            link.reset();
            lastError = code;
            return false;
        }
    } catch (const AppError& e) {
        link.reset();
        // A peer that takes the connection but never answers counts as no response.
        lastError = (e.number == unierr::BadFrame || e.number == unierr::GatewayRefused) ? e.number
                                                                                          : unierr::NoResponse;
        return false;
    }
    lastError = 0;
    return true;
}

bool UniSession::IsActive() const { return link && link->isOpen(); }

void UniSession::Disconnect() {
    if (!link) return;
    // The member is emptied first, so the session counts as inactive whatever happens to the
    // request below.
    std::shared_ptr<GatewayLink> l = std::move(link);
    link.reset();
    if (l->isOpen()) {
        try {
            l->request(gp::ReqDisconnect, {});
        } catch (const AppError&) {
        }
    }
    // Explicit because files and subroutines may still share the link; otherwise the socket would
    // stay open until the last of them is gone.
    l->drop();
}

std::unique_ptr<UniFile> UniSession::OpenFile(const QByteArray& fileName) {
    if (!IsActive()) fail(unierr::NotConnected, QStringLiteral("Not connected to the host gateway"));
    int code = 0;
    QString text;
    const QList<QByteArray> f = link->request(gp::ReqOpenFile, {fileName}, &code, &text);
    // A file that is absent or has a bad name is an expected outcome: null and a code in
    // lastError. Any other refusal throws.
    if (code == gp::ErrNoFile || code == gp::ErrBadName) {
        lastError = code;
        return nullptr;
    }
    if (code != 0) fail(unierr::GatewayRefused, QStringLiteral("Host gateway: ") + text);
    needFields(f, 1);
    // The file keeps its own share of the link and may outlive the session object, but its
    // requests fail once the session has disconnected.
    return std::unique_ptr<UniFile>(new UniFile(link, f[0].toUInt()));
}

std::unique_ptr<UniSequentialFile> UniSession::OpenSequential(const QByteArray& fileName, const QByteArray& recordId,
                                                              bool create) {
    if (!IsActive()) fail(unierr::NotConnected, QStringLiteral("Not connected to the host gateway"));
    // Reset at the start, so that 1 afterwards means this open was turned down by one of the codes
    // below.
    status = 0;
    int code = 0;
    QString text;
    const QList<QByteArray> f = link->request(gp::ReqOpenSeq, {fileName, recordId, create ? "1" : "0"}, &code, &text);
    if (code == gp::ErrNoFile || code == gp::ErrBadName || code == gp::ErrNoRecord || code == gp::ErrCannotWrite) {
        status = 1;
        lastError = code;
        return nullptr;
    }
    if (code != 0) fail(unierr::GatewayRefused, QStringLiteral("Host gateway: ") + text);
    needFields(f, 1);
    return std::unique_ptr<UniSequentialFile>(new UniSequentialFile(link, f[0].toUInt()));
}

std::unique_ptr<UniSubroutine> UniSession::Subroutine(const QByteArray& name, int argCount) {
    // Unlike the open calls, this gives null when there is no connection. The host is not asked
    // here, so an uncatalogued name shows up only in Call().
    if (!IsActive()) return nullptr;
    if (argCount < 0 || argCount > gp::MaxArgs)
        fail(unierr::BadArgument, QStringLiteral("Subroutine argument count %1 out of range").arg(argCount));
    return std::unique_ptr<UniSubroutine>(new UniSubroutine(link, name, argCount));
}

// ---- settings of the client

int defaultGatewayPort() {
    if (gatewayPort < 0) {
        bool ok = false;
        const int p = qEnvironmentVariableIntValue("QORBIN_GATEWAY_PORT", &ok);
        // An unset, non-numeric or out-of-range value, such as 70000, gives 31438. The result is
        // kept, so later changes to the environment have no effect.
        gatewayPort = ok && p > 0 && p < 65536 ? p : 31438;
    }
    return gatewayPort;
}

// Stored unchecked: a negative port makes the next defaultGatewayPort() read the environment
// again.
void setDefaultGatewayPort(int port) { gatewayPort = port; }

QString gatewayCaFile() {
    if (!caFileRead) {
        caFileRead = true;
        caFile = qEnvironmentVariable("QORBIN_GATEWAY_CA_FILE");
    }
    return caFile;
}

void setGatewayCaFile(const QString& path) {
    // Marks the path as settled, so the environment cannot replace it later, even when it is
    // empty.
    caFileRead = true;
    caFile = path;
}

void setGatewayPlainOnLoopback(bool on) { plainOnLoopback = on; }

bool gatewayUsesTls(const QString& host, bool plainAllowed) {
    if (!plainAllowed) return true;
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0) return false;
    const QHostAddress a(host);
    return a.isNull() || !a.isLoopback();
}
int gatewayTimeoutMs() { return timeoutMs; }
// Zero or less restores the default of 15 seconds. A request already under way keeps its deadline.
void setGatewayTimeoutMs(int ms) { timeoutMs = ms > 0 ? ms : 15000; }
