// Picktext: the token cutter of the receive road.
#include "app/emulmain.h"
#include "link/receiveroad.h"

#include <cstring>

namespace {

constexpr char RS = 30;

// Whether the text from pos may be cut now. In GUI mode a host command (ESC "H" ...)
// is left until it is complete and a cursor address until it has its two characters.
bool bufferReady(const QByteArray& b, qsizetype pos, ReceiveRoad& r) {
    const EMULMAIN& e = emul();
    if ((e.DATAON || e.MENUSON) && e.CHECKZZ == 1) return true;
    if (e.guimode == 0) return true;  // terminal mode cuts whatever steps 2 to 4 find
    const qsizetype rest = b.size() - pos;
    if (rest > MaxHeldText) return true;  // never waits beyond the limit
    if (r.esc.find(b, pos) < 0) return true;
    bool ready = true;
    const qsizetype h = r.escH.find(b, pos);
    if (h >= 0) {
        const qsizetype after = h + 2;
        if (b.size() - after <= 1) {
            ready = false;
        } else {
            const qsizetype firstEot = r.eot.find(b, after);
            const qsizetype from = firstEot >= 0 ? firstEot + 1 : after;
            ready = r.eotEtx.find(b, from) >= 0;
        }
    }
    if (ready && rest < 4 && QByteArrayView(b.constData() + pos, rest).contains("\x1b=")) ready = false;
    return ready;
}

qsizetype cutLength(const QByteArray& b, qsizetype pos, int start, ForwardFind& esc) {
    const qsizetype n = b.size();
    const qsizetype from = pos + start;
    const qsizetype e1 = from < n ? esc.find(b, from) : -1;
    qsizetype end = e1 >= 0 ? e1 : n;
    const char* d = b.constData();
    if (end - pos >= 4 && d[pos + 1] == 'A' && d[pos + 2] == '1' && d[pos + 3] == '4') {
        // ESC "A14" runs on to one character before the ESC after the next one
        const qsizetype e2 = e1 >= 0 && e1 + 1 < n ? esc.find(b, e1 + 1) : -1;
        end = (e2 >= 0 ? e2 : n) - 1;
    }
    if (from < end) {
        const void* rs = std::memchr(d + from, RS, size_t(end - from));
        if (rs) end = static_cast<const char*>(rs) - d;
    }
    if (end <= pos) end = pos + 1;
    return end - pos;
}

}  // namespace

void ReceiveRoad::resetScans() {
    esc.reset();
    escH.reset();
    eot.reset();
    eotEtx.reset();
    sessionCmd.reset();
}

void ReceiveRoad::resetAll() {
    resetScans();
    pos = 0;
    literalHead = false;
    leftSize = -1;
    leftHead.clear();
    ++generation;
}

void ReceiveRoad::sync(const QByteArray& buf) {
    pos = 0;
    const bool same = leftSize >= 0 && buf.size() >= leftSize &&
                      QByteArrayView(buf.constData(), leftHead.size()) == QByteArrayView(leftHead);
    if (!same) {
        resetScans();
        literalHead = false;
    }
}

void ReceiveRoad::compact(QByteArray& buf) {
    if (pos > buf.size()) pos = buf.size();
    if (pos > 0) {
        buf.remove(0, pos);
        esc.shift(pos);
        escH.shift(pos);
        eot.shift(pos);
        eotEtx.shift(pos);
        sessionCmd.shift(pos);
        pos = 0;
    }
    leftSize = buf.size();
    leftHead = buf.left(16);
}

ReceiveRoad& receiveRoad() {
    static ReceiveRoad road;
    return road;
}

qsizetype pickLength(const QByteArray& buf, ReceiveRoad& r) {
    if (r.pos >= buf.size()) return 0;
    if (!bufferReady(buf, r.pos, r)) return 0;
    return cutLength(buf, r.pos, 1, r.esc);
}

QByteArray Picktext(int start, long& cut, QByteArray& buffer) {
    emul().worktext.clear();
    cut = 0;
    if (buffer.isEmpty()) return {};
    ReceiveRoad local;
    if (!bufferReady(buffer, 0, local)) return {};
    const qsizetype len = cutLength(buffer, 0, qMax(1, start), local.esc);
    emul().worktext = buffer.left(len);
    buffer.remove(0, len);
    cut = long(len);
    return emul().worktext;
}
