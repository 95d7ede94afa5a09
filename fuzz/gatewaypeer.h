#pragma once
// An in-process host gateway for the fuzz programs and their replays: a thread on a
// loopback port that answers the database client's requests one at a time, either with
// bytes cut from an input (a hostile or broken gateway) or as a well-behaved gateway over
// the records and subroutine replies an input gives. It never keeps the client waiting:
// when it has nothing more to say it ends the connection.
#include "platform/uniobjects/gatewayproto.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QtEndian>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace fuzzgw {

// What a well-behaved gateway holds.
struct Account {
    // Records by host file and id ("FORM.ARCHIVE,REPORTS" -> "KEZ.ODBC.DSN" -> bytes).
    QHash<QByteArray, QHash<QByteArray, QByteArray>> files;
    // Catalogued subroutines: the arguments that change in the call, by index.
    QHash<QByteArray, QHash<int, QByteArray>> calls;
    // READBLK's block when the client leaves the size to the gateway.
    int blockSize = gatewayproto::DefaultBlock;
};

class Peer {
public:
    // The one peer of the process (its thread runs to the end of the process).
    static Peer& instance() {
        static Peer* peer = new Peer;
        return *peer;
    }
    quint16 port() const { return listenPort; }

    // The next connections get these bytes, one cut per request: a frame as its header
    // announces it (or what is left of the input), or everything left after a header
    // that is not one. The connection ends after the last cut.
    void serveRaw(const QByteArray& stream) {
        std::unique_lock<std::mutex> lock(mutex);
        idle.wait(lock, [this] { return !busy; });
        raw = true;
        bytes = stream;
        at = 0;
        account = Account();
    }
    // The next connections are served by a well-behaved gateway over account.
    void serveAccount(const Account& a) {
        std::unique_lock<std::mutex> lock(mutex);
        idle.wait(lock, [this] { return !busy; });
        raw = false;
        bytes.clear();
        at = 0;
        account = a;
    }

private:
    Peer() {
        listenFd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (listenFd < 0 || ::bind(listenFd, reinterpret_cast<sockaddr*>(&a), len) != 0 ||
            ::listen(listenFd, 8) != 0 || ::getsockname(listenFd, reinterpret_cast<sockaddr*>(&a), &len) != 0)
            std::abort();
        listenPort = ntohs(a.sin_port);
        std::thread([this] { run(); }).detach();
    }

    struct Request {
        quint8 kind = 0;
        QList<QByteArray> fields;
    };
    struct Handle {
        QByteArray file, id;
        qsizetype offset = 0;
    };

    void run() {
        for (;;) {
            const int fd = ::accept(listenFd, nullptr, nullptr);
            if (fd < 0) continue;
            {
                std::lock_guard<std::mutex> lock(mutex);
                busy = true;
            }
            serve(fd);
            ::close(fd);
            {
                std::lock_guard<std::mutex> lock(mutex);
                busy = false;
            }
            idle.notify_all();
        }
    }

    static bool readExactly(int fd, char* out, size_t n) {
        while (n > 0) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 10000) <= 0) return false;
            const ssize_t got = ::recv(fd, out, n, 0);
            if (got <= 0) return false;
            out += got;
            n -= size_t(got);
        }
        return true;
    }

    static void writeAll(int fd, const QByteArray& b) {
        const char* p = b.constData();
        size_t n = size_t(b.size());
        while (n > 0) {
            const ssize_t put = ::send(fd, p, n, MSG_NOSIGNAL);
            if (put <= 0) return;
            p += put;
            n -= size_t(put);
        }
    }

    static bool readRequest(int fd, Request& r) {
        char header[gatewayproto::HeaderSize];
        if (!readExactly(fd, header, sizeof header)) return false;
        const quint32 length = qFromBigEndian<quint32>(header + 4);
        if (length > gatewayproto::MaxPayload) return false;
        QByteArray payload(qsizetype(length), Qt::Uninitialized);
        if (!readExactly(fd, payload.data(), length)) return false;
        r.kind = quint8(header[3]);
        return gatewayproto::decodeFields(payload, &r.fields);
    }

    // After the last answer: no more from this side, then whatever the client still sends
    // is read until it lets go.
    static void finish(int fd) {
        ::shutdown(fd, SHUT_WR);
        char sink[4096];
        for (;;) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 10000) <= 0 || ::recv(fd, sink, sizeof sink, 0) <= 0) return;
        }
    }

    void serve(int fd) {
        QHash<quint32, Handle> handles;
        quint32 nextHandle = 1;
        for (;;) {
            Request r;
            if (!readRequest(fd, r)) return;
            QByteArray reply;
            bool last = false;
            {
                std::lock_guard<std::mutex> lock(mutex);
                reply = raw ? nextCut(last) : answer(r, handles, nextHandle, last);
            }
            writeAll(fd, reply);
            if (last) {
                finish(fd);
                return;
            }
        }
    }

    QByteArray nextCut(bool& last) {
        const qsizetype left = bytes.size() - at;
        qsizetype n = left;
        if (left >= gatewayproto::HeaderSize && bytes.mid(at, 2) == "KG")
            n = qsizetype(qMin<qint64>(left, gatewayproto::HeaderSize +
                                                 qint64(qFromBigEndian<quint32>(bytes.constData() + at + 4))));
        const QByteArray cut = bytes.mid(at, n);
        at += n;
        last = at >= bytes.size();
        return cut;
    }

    static QByteArray ok(const QList<QByteArray>& fields) { return gatewayproto::encodeFrame(gatewayproto::ReplyOk, fields); }
    static QByteArray error(int code, const QByteArray& text) {
        return gatewayproto::encodeFrame(gatewayproto::ReplyError, {QByteArray::number(code), text});
    }

    QByteArray answer(const Request& r, QHash<quint32, Handle>& handles, quint32& nextHandle, bool& last) {
        namespace gp = gatewayproto;
        const QList<QByteArray>& f = r.fields;
        auto field = [&](int i) { return f.value(i); };
        switch (r.kind) {
        case gp::ReqConnect: return ok({"fuzz", "8192"});
        case gp::ReqOpenFile:
            if (!account.files.contains(field(0))) return error(gp::ErrNoFile, "File not found");
            handles.insert(nextHandle, Handle{field(0), {}, 0});
            return ok({QByteArray::number(nextHandle++)});
        case gp::ReqRead: {
            const auto h = handles.constFind(field(0).toUInt());
            if (h == handles.cend()) return error(gp::ErrBadHandle, "Bad handle");
            const auto& records = account.files.value(h->file);
            const auto rec = records.constFind(field(1));
            if (rec == records.cend()) return ok({"0", {}});
            return ok({"1", *rec});
        }
        case gp::ReqOpenSeq: {
            const auto& records = account.files.value(field(0));
            if (!records.contains(field(1)) && field(2) != "1") return error(gp::ErrNoRecord, "Record not found");
            handles.insert(nextHandle, Handle{field(0), field(1), 0});
            return ok({QByteArray::number(nextHandle++)});
        }
        case gp::ReqReadBlk: {
            auto h = handles.find(field(0).toUInt());
            if (h == handles.end()) return error(gp::ErrBadHandle, "Bad handle");
            const QByteArray record = account.files.value(h->file).value(h->id);
            const int size = field(1).toInt() > 0 ? field(1).toInt() : account.blockSize;
            const QByteArray block = record.mid(h->offset, size);
            h->offset += block.size();
            return ok({block, h->offset >= record.size() ? "1" : "0"});
        }
        case gp::ReqCloseFile:
        case gp::ReqCloseSeq:
        case gp::ReqWriteBlk: return ok({});
        case gp::ReqCall: {
            const auto call = account.calls.constFind(field(0));
            if (call == account.calls.cend()) return error(gp::ErrNotCatalogued, "Subroutine not catalogued");
            QList<QByteArray> args = f.mid(2);
            for (auto it = call->cbegin(); it != call->cend(); ++it)
                if (it.key() >= 0 && it.key() < args.size()) args[it.key()] = it.value();
            return ok(args);
        }
        case gp::ReqDisconnect: last = true; return ok({});
        default: return error(gp::ErrUnknownRequest, "Unknown request");
        }
    }

    int listenFd = -1;
    quint16 listenPort = 0;
    std::mutex mutex;
    std::condition_variable idle;
    bool busy = false;
    bool raw = true;
    QByteArray bytes;
    qsizetype at = 0;
    Account account;
};

}  // namespace fuzzgw
