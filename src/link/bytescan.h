#pragma once
// Forward searches over a growing byte buffer that remember where they got to, so a
// loop that asks again from a later position never scans the same bytes twice. The
// receive road asks "where is the next ESC / ESC H / EOT ..." once per token; with
// these the cost over a whole buffer stays linear.
#include <QByteArray>
#include <QByteArrayView>
#include <cstring>

// The first pat in hay at or after from, or -1. For the short patterns of the receive
// road (an escape sequence head) on short or long texts: it costs no set-up per call,
// unlike QByteArray::indexOf with a text pattern. The search runs from byte anchor of
// pat (choose a byte that is rare in host text).
inline qsizetype findText(QByteArrayView hay, QByteArrayView pat, qsizetype from = 0, qsizetype anchor = 0) {
    if (from < 0) from = 0;
    const qsizetype n = hay.size(), m = pat.size();
    if (m == 0) return from <= n ? from : -1;
    const char* d = hay.data();
    const char key = pat.at(anchor);
    for (qsizetype i = from + anchor; i + (m - anchor) <= n;) {
        const void* hit = std::memchr(d + i, key, size_t(n - (m - anchor) + 1 - i));
        if (!hit) return -1;
        i = static_cast<const char*>(hit) - d;
        if (std::memcmp(d + i - anchor, pat.data(), size_t(m)) == 0) return i - anchor;
        ++i;
    }
    return -1;
}

class ForwardFind {
public:
    // One of the bytes a, b (b < 0: only a).
    static ForwardFind anyOf(char a, int b = -1) {
        ForwardFind f;
        f.set[0] = a;
        f.set[1] = b < 0 ? a : char(b);
        return f;
    }
    // anchor: the byte of pattern that the search looks for first (see findText).
    static ForwardFind text(QByteArray pattern, qsizetype anchor = 0) {
        ForwardFind f;
        f.pat = std::move(pattern);
        f.anchor = anchor;
        return f;
    }

    // The first match at or after `from` in buf, or -1.
    qsizetype find(const QByteArray& buf, qsizetype from) {
        if (from < 0) from = 0;
        qsizetype start = from;
        if (lastFrom >= 0 && from >= lastFrom) {
            if (lastHit >= 0) {
                if (from <= lastHit) return lastHit;
            } else {
                // nothing in [lastFrom, scannedTo): go on where the last look ended
                start = qMax(from, scannedTo - qsizetype(pat.isEmpty() ? 0 : pat.size() - 1));
            }
        }
        lastFrom = from;
        lastHit = search(buf, start);
        scannedTo = buf.size();
        return lastHit;
    }

    // The buffer lost its first n bytes.
    void shift(qsizetype n) {
        if (lastFrom < n) {
            reset();
            return;
        }
        lastFrom -= n;
        if (lastHit >= 0) lastHit -= n;
        scannedTo -= n;
    }
    void reset() {
        lastFrom = -1;
        lastHit = -1;
        scannedTo = 0;
    }

private:
    qsizetype search(const QByteArray& buf, qsizetype start) const {
        if (start >= buf.size()) return -1;
        if (!pat.isEmpty()) return findText(buf, pat, start, anchor);
        const char* d = buf.constData();
        const qsizetype n = buf.size();
        if (set[0] == set[1]) {
            const void* p = std::memchr(d + start, set[0], size_t(n - start));
            return p ? static_cast<const char*>(p) - d : -1;
        }
        for (qsizetype i = start; i < n; ++i)
            if (d[i] == set[0] || d[i] == set[1]) return i;
        return -1;
    }

    char set[2] = {0, 0};
    QByteArray pat;
    qsizetype anchor = 0;
    qsizetype lastFrom = -1;
    qsizetype lastHit = -1;
    qsizetype scannedTo = 0;
};
