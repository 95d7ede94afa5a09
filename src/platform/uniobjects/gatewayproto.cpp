/*
 * Packs fields into frames and takes them apart: an 8-byte header, then each field behind its own
 * 4-byte big-endian length. A reader checks the header first, then fetches that many payload bytes
 * and splits them.
 */
#include "platform/uniobjects/gatewayproto.h"

#include <QtEndian>

namespace gatewayproto {

qint64 payloadSize(const QList<QByteArray>& fields) {
    qint64 n = 0;
    // Fields of 1 and 2 bytes need 5 + 6 = 11 bytes, and their frame 19.
    for (const QByteArray& f : fields) n += 4 + f.size();
    return n;
}

QByteArray encodeFrame(quint8 kind, const QList<QByteArray>& fields) {
    QByteArray out;
    out.reserve(HeaderSize + payloadSize(fields));
    char len[4];
    out.append("KG", 2);
    out.append(char(Version));
    out.append(char(kind));
    qToBigEndian(quint32(payloadSize(fields)), len);
    out.append(len, 4);
    for (const QByteArray& f : fields) {
        qToBigEndian(quint32(f.size()), len);
        out.append(len, 4);
        out.append(f);
    }
    return out;
}

bool decodeFields(const QByteArray& payload, QList<QByteArray>* fields) {
    fields->clear();
    qsizetype at = 0;
    while (at < payload.size()) {
        if (payload.size() - at < 4 || fields->size() >= MaxFields) return false;
        const quint32 len = qFromBigEndian<quint32>(payload.constData() + at);
        at += 4;
        // Compared in 64 bits, so a length above the signed 32-bit range cannot turn negative and
        // pass.
        if (qint64(len) > qint64(payload.size() - at)) return false;
        fields->append(payload.mid(at, qsizetype(len)));
        at += qsizetype(len);
    }
    return true;
}

HeaderCheck checkHeader(const char* data, FrameHeader* header) {
    if (data[0] != 'K' || data[1] != 'G' || quint8(data[2]) != Version) return HeaderCheck::Malformed;
    header->kind = quint8(data[3]);
    header->length = qFromBigEndian<quint32>(data + 4);
    // Kind and length are already filled in here, whereas a malformed header leaves them
    // untouched.
    if (header->length > MaxPayload) return HeaderCheck::TooLarge;
    return HeaderCheck::Ok;
}

}  // namespace gatewayproto
