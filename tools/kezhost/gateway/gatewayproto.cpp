/*
 * Builds and parses length-prefixed frames: two letters, a version byte, a kind byte, a big-endian
 * payload length, then the fields. Each field has its own four-byte length, so "AB" adds 00 00 00
 * 02 41 42.
 */
#include "gateway/gatewayproto.h"

#include <QtEndian>

namespace kezhost::gateway {

QByteArray encodeFrame(quint8 kind, const QList<QByteArray>& fields) {
    QByteArray payload;
    for (const QByteArray& f : fields) {
        char len[4];
        qToBigEndian(quint32(f.size()), len);
        payload.append(len, 4);
        payload.append(f);
    }
    QByteArray out;
    out.reserve(kHeaderSize + payload.size());
    out.append('K');
    out.append('G');
    out.append(char(kVersion));
    out.append(char(kind));
    char len[4];
    qToBigEndian(quint32(payload.size()), len);
    out.append(len, 4);
    out.append(payload);
    return out;
}

bool decodeFields(const QByteArray& payload, QList<QByteArray>* fields) {
    fields->clear();
    qsizetype at = 0;
    while (at < payload.size()) {
        if (payload.size() - at < 4 || fields->size() >= kMaxFields) return false;
        const quint32 len = qFromBigEndian<quint32>(payload.constData() + at);
        at += 4;
        // Compared in 64 bits, so a huge length cannot turn negative. On false, fields keeps what
        // was parsed so far.
        if (qint64(len) > qint64(payload.size() - at)) return false;
        fields->append(payload.mid(at, qsizetype(len)));
        at += qsizetype(len);
    }
    return true;
}

// The caller must supply all eight header bytes, as no size is passed.
HeaderCheck checkHeader(const char* data, FrameHeader* header) {
    if (data[0] != 'K' || data[1] != 'G' || quint8(data[2]) != kVersion) return HeaderCheck::Malformed;
    header->kind = quint8(data[3]);
    header->length = qFromBigEndian<quint32>(data + 4);
    if (header->length > kMaxPayload) return HeaderCheck::TooLarge;
    return HeaderCheck::Ok;
}

} // namespace kezhost::gateway
