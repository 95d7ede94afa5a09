#pragma once
// The host gateway protocol on the client side (docs/host-gateway.md): limits, codes
// and the frame codec.
#include <QByteArray>
#include <QList>

namespace gatewayproto {

constexpr quint32 MaxPayload = 16u * 1024u * 1024u;
constexpr int HeaderSize = 8;
constexpr int MaxFields = 70;
constexpr int MaxBlock = 10000000;
constexpr int MaxArgs = 64;
constexpr quint8 Version = 1;

enum Request : quint8 {
    Connect = 0x01,
    OpenFile = 0x02,
    Read = 0x03,
    CloseFile = 0x04,
    OpenSeq = 0x05,
    ReadBlk = 0x06,
    WriteBlk = 0x07,
    CloseSeq = 0x08,
    Call = 0x09,
    Disconnect = 0x0A,
};
constexpr quint8 ReplyOk = 0x80;
constexpr quint8 ReplyError = 0x81;

// Gateway error codes the client tells apart.
enum GatewayError {
    ErrMalformed = 1,
    ErrTooLarge = 2,
    ErrUnknownRequest = 3,
    ErrBadName = 6,
    ErrNoFile = 14,
    ErrNoRecord = 30,
    ErrCannotWrite = 31,
    ErrNotCatalogued = 40,
};

// The payload size a frame of these fields needs.
qint64 payloadSize(const QList<QByteArray>& fields);
QByteArray encodeFrame(quint8 kind, const QList<QByteArray>& fields);
// False when the fields do not fill the payload exactly or are too many.
bool decodeFields(const QByteArray& payload, QList<QByteArray>* fields);

}  // namespace gatewayproto
