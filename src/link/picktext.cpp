// Picktext: the token cutter of the receive road.
#include "core/emulmain.h"
#include "link/receiveroad.h"
#include "terminal/terminal.h"

#include <cstring>

namespace {

constexpr char RS = 30;
constexpr char ESC = 27;
constexpr char STX = 2;
constexpr char CRc = 13;
constexpr char EOT = 4;
constexpr char ETX = 3;

bool isLabelKey(char k) { return (k >= '0' && k <= ';') || (k >= 'P' && k <= '['); }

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
    dataTo = 0;
    heldText = false;
    tokenOpen = false;
    cutOpen = false;
    unfinishedTail = -1;
    telnet.reset();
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
        dataTo = 0;
    }
    if (buf.size() != leftSize) unfinishedTail = -1;  // more text: the command may be whole now
}

void ReceiveRoad::compact(QByteArray& buf) {
    if (pos > buf.size()) pos = buf.size();
    const bool tailKnown = unfinishedTail == buf.size();
    if (pos > 0) {
        if (pos == buf.size())
            buf.clear();
        else
            buf.remove(0, pos);
        esc.shift(pos);
        escH.shift(pos);
        eot.shift(pos);
        eotEtx.shift(pos);
        sessionCmd.shift(pos);
        dataTo = qMax<qsizetype>(0, dataTo - pos);
        pos = 0;
    }
    leftSize = buf.size();
    leftHead = buf.left(16);
    unfinishedTail = tailKnown ? buf.size() : -1;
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

bool unfinishedWyse(const QByteArray& buf, qsizetype pos, qsizetype end) {
    const qsizetype n = end - pos;
    if (n <= 0 || buf.at(pos) != ESC) return false;
    if (n == 1) return true;
    const QByteArrayView t(buf.constData() + pos, n);
    // A proper prefix of a sequence that must arrive whole.
    const auto prefixOf = [&](QByteArrayView whole) { return n < whole.size() && whole.startsWith(t); };
    switch (t.at(1)) {
    case '=': return n < 4;
    case 'a': {
        const qsizetype r = t.indexOf('R', 2);
        return n < 4 || r < 0 || t.indexOf('C', r + 1) < 0;
    }
    case 'z':
        if (n == 2) return true;
        if (t.at(2) == ')') return n < 4;
        return isLabelKey(t.at(2)) && t.indexOf(CRc, 3) < 0;
    case 'F': return t.indexOf(CRc, 2) < 0;
    case 'H':
        if (n >= 3 && t.at(2) == EOT) {
            // a host command: complete with an EOT or ETX after its first EOT
            const QByteArrayView rest = t.sliced(3);
            return rest.indexOf(EOT) < 0 && rest.indexOf(ETX) < 0;
        }
        return n < 3;
    case 'G':
    case '`': return n < 3;
    case '+':
    case '*': return n < 5;
    case STX:
        // mouse reports and the path to open: the path runs to its CR
        return n == 2 || (t.at(2) == '<' && t.indexOf(CRc, 3) < 0);
    case '[':
        // the print sequences; ESC "[?5i" itself waits for a DC2 that may follow it
        return prefixOf("\x1b[?5i") || prefixOf("\x1b[?4i") || t == QByteArrayView("\x1b[?5i");
    case 'd': return n == 2 || t == QByteArrayView("\x1b" "d#");
    case 'A': return prefixOf("\x1b" "A14") || prefixOf("\x1b" "A3 ");
    default: return false;
    }
}

qsizetype nextToken(QByteArray& buf, ReceiveRoad& r) {
    const EMULMAIN& e = emul();
    const quint64 generation = r.generation;
    for (;;) {
        const qsizetype len = pickLength(buf, r);
        if (len <= 0) return 0;
        qsizetype end = r.pos + len;
        r.cutOpen = end == buf.size();
        const QByteArrayView token(buf.constData() + r.pos, len);
        // A transparent capture takes the host's bytes as they are, Telnet commands included.
        // (ESC can stand inside a token only behind ESC "A14".)
        const bool raw = e.printtransparent == 1 || token.startsWith("\x1b" "d#") || token.startsWith("\x1b[?5i") ||
                         (token.startsWith("\x1b" "A14") && token.contains("\x1b[?5i"));
        if (!raw && r.dataTo < end) {
            if (r.unfinishedTail == buf.size()) {
                // the text from dataTo on is a Telnet command still arriving: the token
                // stops before it and goes on after it
                end = r.dataTo;
                r.cutOpen = true;
                if (end <= r.pos) return 0;
            } else {
                const qsizetype from = qMax(r.pos, r.dataTo);
                const void* hit = std::memchr(buf.constData() + from, char(telnet::IAC), size_t(end - from));
                if (!hit) {
                    r.dataTo = end;
                } else {
                    // The commands come out of the rest of the text in one pass; the token
                    // is then cut again from the text as it stands.
                    const qsizetype q = static_cast<const char*>(hit) - buf.constData();
                    const bool unfinished = telnetInText(buf, r, q) >= 0;
                    if (r.generation != generation) return 0;  // a new session emptied the buffer
                    r.unfinishedTail = unfinished ? buf.size() : -1;
                    r.resetScans();
                    continue;
                }
            }
        }
        // Terminal mode: the network may have cut a sequence; its rest comes with the next read.
        if (e.guimode == 0 && r.cutOpen) {
            if (unfinishedWyse(buf, r.pos, end)) {
                if (end - r.pos <= MaxHeldSequence) return 0;
            } else if (!r.releaseText) {
                const char head = buf.at(r.pos);
                const bool continues = r.tokenOpen && head != ESC && head != RS;
                const qsizetype from = textHeldFrom(buf, r.pos, end, continues);
                if (from >= 0 && end - from <= MaxHeldSequence) {
                    r.heldText = true;
                    if (from == r.pos) return 0;
                    end = from;  // what comes before the piece goes now
                }
            }
        }
        return end - r.pos;
    }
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
