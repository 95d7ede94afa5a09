// Telnet option negotiation at the head of the receive buffer: the fixed answers, the
// terminal type "wy60", and every other command consumed so that host text behind it
// always gets through.
#include "link/receiveroad.h"
#include "link/senddata.h"

namespace {

using namespace telnet;

void answer(unsigned char verb, unsigned char option) {
    const char bytes[3] = {char(IAC), char(verb), char(option)};
    senddata(QByteArray(bytes, 3));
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

}  // namespace

bool telnetNegotiate(const QByteArray& b, ReceiveRoad& r) {
    const quint64 generation = r.generation;
    for (;;) {
        // An answer can end in a new session (lost link, reconnect), which empties the buffer.
        if (r.generation != generation) return true;
        const qsizetype n = b.size();
        const char* d = b.constData();
        if (r.pos >= n || r.literalHead || uchar(d[r.pos]) != IAC) return true;
        if (n - r.pos < 2) return false;
        const unsigned char cmd = uchar(d[r.pos + 1]);
        switch (cmd) {
        case IAC:
            // an escaped data byte 255: the second IAC is text
            r.pos += 1;
            r.literalHead = true;
            return true;
        case DO:
        case DONT:
        case WILL:
        case WONT: {
            if (n - r.pos < 3) return false;
            const unsigned char option = uchar(d[r.pos + 2]);
            r.pos += 3;
            if (cmd == DO) answerDo(option);
            if (cmd == WILL) answerWill(option);
            break;
        }
        case SB: {
            if (n - r.pos < 3) return false;
            const qsizetype end = subnegotiationEnd(b, r.pos);
            if (end < 0) {
                if (n - r.pos <= MaxSubnegotiation) return false;
                r.pos += 3;  // never ends: drop its head, the rest reads as text
                break;
            }
            const unsigned char option = uchar(d[r.pos + 2]);
            r.pos = end;
            if (option == TTYPE) {
                static const char reply[] = {char(IAC), char(SB), char(TTYPE), char(IS), 'w', 'y', '6', '0',
                                             char(IAC), char(SE)};
                senddata(QByteArray(reply, sizeof reply));
            }
            break;
        }
        default:
            r.pos += 2;  // NOP, GA, DM, a stray SE and the other two-byte commands
            break;
        }
    }
}
