/*
 * Reads and changes a dynamic array held as one byte string, with fields split by AM and the
 * values inside a field by VM. Positions count from 1; reading an absent one gives an empty
 * string, and writing it appends the separators needed. A value is changed by rewriting its whole
 * field.
 */
#include "platform/uniobjects/uniobjects.h"

namespace {
// Start and length of piece n (from 1) of text split at sep; start -1 when absent.
std::pair<qsizetype, qsizetype> piece(const QByteArray& text, char sep, int n, qsizetype from = 0,
                                      qsizetype end = -1) {
    if (end < 0)
        end = text.size();
    if (n < 1)
        return {-1, 0};
    qsizetype start = from;
    for (int i = 1; i < n; ++i) {
        const qsizetype at = text.indexOf(sep, start);
        if (at < 0 || at >= end)
            return {-1, 0};
        start = at + 1;
    }
    qsizetype stop = text.indexOf(sep, start);
    if (stop < 0 || stop > end)
        stop = end;
    return {start, stop - start};
}

QByteArray replacePiece(const QByteArray& text, char sep, int n, const QByteArray& value) {
    QByteArray out = text;
    int count = text.isEmpty() ? 1 : int(text.count(sep)) + 1;
    // Padding comes first so that piece() always finds position n: with a comma as separator,
    // setting piece 4 of "a,b" to "x" gives "a,b,,x".
    while (count < n) {
        out.append(sep);
        ++count;
    }
    const auto [start, len] = piece(out, sep, n);
    out.replace(start, len, value);
    return out;
}
}  // namespace

QByteArray UniDynArray::Field(int attr) const {
    const auto [start, len] = piece(data, AM, attr);
    return start < 0 ? QByteArray() : data.mid(start, len);
}

QByteArray UniDynArray::Value(int attr, int val) const {
    const QByteArray field = Field(attr);
    const auto [start, len] = piece(field, VM, val);
    return start < 0 ? QByteArray() : field.mid(start, len);
}

void UniDynArray::SetField(int attr, const QByteArray& value) {
    // replacePiece() needs a position of 1 or more; below that piece() has no start to give.
    if (attr < 1)
        return;
    data = replacePiece(data, AM, attr, value);
}

void UniDynArray::SetValue(int attr, int val, const QByteArray& value) {
    if (attr < 1 || val < 1)
        return;
    SetField(attr, replacePiece(Field(attr), VM, val, value));
}

int UniDynArray::ValueCount(int attr) const {
    const QByteArray field = Field(attr);
    // An empty field and an absent one both count 0 values.
    return field.isEmpty() ? 0 : int(field.count(VM)) + 1;
}

int UniDynArray::FieldCount() const {
    return data.isEmpty() ? 0 : int(data.count(AM)) + 1;
}
