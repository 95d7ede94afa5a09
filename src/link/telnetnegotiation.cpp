// Telnet option negotiation of host output, at the head of the receive buffer and
// inside host text: the fixed answers, the terminal type "wy60", IAC IAC as one data
// byte 255, and every other command consumed so that host text behind it always gets
// through. The answers go out as Telnet commands (their IAC bytes are not doubled).
#include "link/receiveroad.h"
#include "link/senddata.h"

namespace {

using namespace telnet;

void answer(unsigned char verb, unsigned char option) {
    const char bytes[3] = {char(IAC), char(verb), char(option)};
    sendTelnetCommand(QByteArray(bytes, 3));
}

void answerDo(unsigned char option) {
    switch (option) {
    case 37:  // AUTHENTICATION
    case 39:  // NEW-ENVIRON
    case 36:  // ENVIRON
    case 32:  // TERMINAL-SPEED
    case 38:  // ENCRYPT
    case 35:  // X-DISPLAY-LOCATION
    case 31:  // NAWS
        answer(WONT, option);
        break;
    case TTYPE: answer(WILL, TTYPE); break;
    case 1: answer(DO, 1); break;  // ECHO: the host's echo is wanted
    default: break;
    }
}

void answerWill(unsigned char option) {
    switch (option) {
    case 1:  // ECHO
    case 3:  // SUPPRESS-GO-AHEAD
    case 5:  // STATUS
        answer(DO, option);
        break;
    case 38: answer(DONT, 38); break;  // ENCRYPT
    default: break;
    }
}

// The end (one past IAC SE) of the subnegotiation starting at pos, -1 when it has not
// all arrived. IAC IAC inside it is an escaped data byte.
qsizetype subnegotiationEnd(const QByteArray& b, qsizetype pos) {
    const qsizetype n = b.size();
    const char* d = b.constData();
    for (qsizetype j = pos + 3; j < n; ++j) {
        if (uchar(d[j]) != IAC) continue;
        if (j + 1 >= n) return -1;
        if (uchar(d[j + 1]) == SE) return j + 2;
        ++j;  // IAC IAC or another command inside: skip its second byte
    }
    return -1;
}

// The length of the command at q (b[q] is IAC), 0 while it has not all arrived. A
// subnegotiation longer than MaxSubnegotiation without its IAC SE counts as its first
// three bytes (dropped; what follows reads as text).
qsizetype commandLength(const QByteArray& b, qsizetype q) {
    const qsizetype n = b.size();
    if (n - q < 2) return 0;
    switch (uchar(b.at(q + 1))) {
    case IAC: return 2;
    case DO:
    case DONT:
    case WILL:
    case WONT: return n - q < 3 ? 0 : 3;
    case SB: {
        if (n - q < 3) return 0;
        const qsizetype end = subnegotiationEnd(b, q);
        if (end >= 0) return end - q;
        return n - q > MaxSubnegotiation ? 3 : 0;
    }
    default: return 2;  // NOP, GA, DM, a stray SE and the other two-byte commands
    }
}

// Answers the complete command at q (its length len) by the table.
void answerCommand(const QByteArray& b, qsizetype q, qsizetype len) {
    const unsigned char cmd = uchar(b.at(q + 1));
    if (cmd == DO) answerDo(uchar(b.at(q + 2)));
    if (cmd == WILL) answerWill(uchar(b.at(q + 2)));
    if (cmd == SB && len > 3 && uchar(b.at(q + 2)) == TTYPE) {
        static const char reply[] = {char(IAC), char(SB), char(TTYPE), char(IS), 'w', 'y', '6', '0', char(IAC), char(SE)};
        sendTelnetCommand(QByteArray(reply, sizeof reply));
    }
}

}  // namespace

bool telnetNegotiate(const QByteArray& b, ReceiveRoad& r) {
    const quint64 generation = r.generation;
    for (;;) {
        // An answer can end in a new session (lost link, reconnect), which empties the buffer.
        if (r.generation != generation) return true;
        const char* d = b.constData();
        if (r.pos >= b.size() || r.pos < r.dataTo || uchar(d[r.pos]) != IAC) return true;
        const qsizetype len = commandLength(b, r.pos);
        if (len == 0) return false;
        if (uchar(d[r.pos + 1]) == IAC) {
            // an escaped data byte 255: the second IAC is text
            r.pos += 1;
            r.dataTo = r.pos + 1;
            return true;
        }
        const qsizetype at = r.pos;
        r.pos += len;
        answerCommand(b, at, len);
    }
}

bool telnetInText(QByteArray& b, ReceiveRoad& r, qsizetype q) {
    const qsizetype len = commandLength(b, q);
    if (len == 0) return false;
    if (uchar(b.at(q + 1)) == IAC) {
        b.remove(q, 1);
        r.dataTo = q + 1;
        return true;
    }
    // The command leaves the text before its answer goes out (an answer on a lost link
    // can start a new session, which empties the buffer).
    const QByteArray command = b.mid(q, len);
    b.remove(q, len);
    if (r.dataTo < q) r.dataTo = q;
    answerCommand(command, 0, len);
    return true;
}
