#pragma once
// The host gateway protocol (docs/host-gateway.md): limits, request and error codes,
// and the frame codec. Both ends use this one file: the UniVerse client adapter and the
// test host's gateway.
#include <QByteArray>
#include <QList>

namespace gatewayproto {

constexpr quint32 MaxPayload = 16u * 1024u * 1024u;
constexpr int HeaderSize = 8;
constexpr int MaxFields = 70;
constexpr qint64 MaxRecord = 16000000;
constexpr int DefaultBlock = 8192;
constexpr int MaxBlock = 10000000;
constexpr int MaxArgs = 64;
constexpr int MaxName = 255;
constexpr quint8 Version = 1;

enum Request : quint8 {
    ReqConnect = 0x01,
    ReqOpenFile = 0x02,
    ReqRead = 0x03,
    ReqCloseFile = 0x04,
    ReqOpenSeq = 0x05,
    ReqReadBlk = 0x06,
    ReqWriteBlk = 0x07,
    ReqCloseSeq = 0x08,
    ReqCall = 0x09,
    ReqDisconnect = 0x0A,
};
constexpr quint8 ReplyOk = 0x80;
constexpr quint8 ReplyError = 0x81;

enum ErrorCode {
    ErrMalformed = 1,
    ErrTooLarge = 2,
    ErrUnknownRequest = 3,
    ErrNotConnected = 4,
    ErrBadHandle = 5,
    ErrBadName = 6,
    ErrNoFile = 14,
    ErrNoRecord = 30,
    ErrCannotWrite = 31,
    ErrRecordTooLarge = 32,
    ErrNotCatalogued = 40,
    ErrSubroutineFailed = 41,
    ErrArgCount = 42,
    ErrBadAccount = 39129,
    ErrBadUser = 81019,
};

// The payload size a frame of these fields needs.
qint64 payloadSize(const QList<QByteArray>& fields);
// A whole frame: header and payload of length-prefixed fields.
QByteArray encodeFrame(quint8 kind, const QList<QByteArray>& fields);
// The payload split into fields; false when the fields do not fill it exactly or there
// are too many.
bool decodeFields(const QByteArray& payload, QList<QByteArray>* fields);

struct FrameHeader {
    quint8 kind = 0;
    quint32 length = 0;
};
enum class HeaderCheck { Ok, Malformed, TooLarge };
// Checks the HeaderSize bytes at data (magic, version, payload limit).
HeaderCheck checkHeader(const char* data, FrameHeader* header);

}  // namespace gatewayproto
