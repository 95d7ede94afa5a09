// Telnet option negotiation of host output, at the head of the receive buffer and
// inside host text: the fixed answers, the terminal type "wy60", IAC IAC as one data
// byte 255, and every other command consumed so that host text behind it always gets
// through. The answers go out as Telnet commands (their IAC bytes are not doubled).
//
// Every first request gets the fixed answer. A request that only confirms what is
// already in force (a WILL for an option the host already performs with our DO, a DO
// for one we already said WILL to, a request we already refused) gets none: answering
// it would let a host that acknowledges every answer negotiate forever (the loop rule
// of RFC 854 and RFC 1143).
#include "link/receiveroad.h"
#include "link/senddata.h"

#include <cstring>
#include <vector>

namespace {

using namespace telnet;

void send(unsigned char verb, unsigned char option) {
    const char bytes[3] = {char(IAC), char(verb), char(option)};
    sendTelnetCommand(QByteArray(bytes, 3));
}

// The fixed answer to DO option (0: none).
unsigned char answerToDo(unsigned char option) {
    switch (option) {
    case 37:  // AUTHENTICATION
    case 39:  // NEW-ENVIRON
    case 36:  // ENVIRON
    case 32:  // TERMINAL-SPEED
    case 38:  // ENCRYPT
    case 35:  // X-DISPLAY-LOCATION
    case 31:  // NAWS
        return WONT;
    case TTYPE: return WILL;
    case 1: return DO;  // ECHO: the host's echo is wanted
    default: return 0;
    }
}

// The fixed answer to WILL option (0: none).
unsigned char answerToWill(unsigned char option) {
    switch (option) {
    case 1:  // ECHO
    case 3:  // SUPPRESS-GO-AHEAD
    case 5:  // STATUS
        return DO;
    case 38: return DONT;  // ENCRYPT
    default: return 0;
    }
}

// Sends answer for option unless it would only repeat the state in force.
void answer(TelnetOptions& o, unsigned char answer, unsigned char option) {
    switch (answer) {
    case WILL:
        if (o.us.test(option)) return;
        o.us.set(option);
        break;
    case DO:
        if (o.him.test(option)) return;
        o.him.set(option);
        break;
    case WONT:
        if (o.refusedUs.test(option)) return;
        o.refusedUs.set(option);
        break;
    case DONT:
        if (o.refusedHim.test(option)) return;
        o.refusedHim.set(option);
        break;
    default: return;
    }
    send(answer, option);
}

// The end (one past IAC SE) of the subnegotiation starting at pos, -1 when it has not
// all arrived within MaxSubnegotiation bytes. IAC IAC inside it is an escaped data byte.
qsizetype subnegotiationEnd(const QByteArray& b, qsizetype pos) {
    const qsizetype n = qMin(b.size(), pos + MaxSubnegotiation);
    const char* d = b.constData();
    for (qsizetype j = pos + 3; j < n; ++j) {
        const void* hit = std::memchr(d + j, char(IAC), size_t(n - j));
        if (!hit) return -1;
        j = static_cast<const char*>(hit) - d;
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

// What a complete command asks of us: its verb, its option, and whether it is the
// host's terminal-type request (IAC SB 24 ... IAC SE).
struct Request {
    unsigned char verb = 0;
    unsigned char option = 0;
    bool ttype = false;
};

bool requestOf(const QByteArray& b, qsizetype q, qsizetype len, Request& r) {
    const unsigned char cmd = uchar(b.at(q + 1));
    if (cmd == DO || cmd == WILL || cmd == DONT || cmd == WONT) {
        r = {cmd, uchar(b.at(q + 2)), false};
        return true;
    }
    if (cmd == SB && len > 3 && uchar(b.at(q + 2)) == TTYPE) {
        r = {SB, TTYPE, true};
        return true;
    }
    return false;
}

void answerRequest(TelnetOptions& o, const Request& r) {
    switch (r.verb) {
    case DO: answer(o, answerToDo(r.option), r.option); break;
    case WILL: answer(o, answerToWill(r.option), r.option); break;
    // The host stops an option: the next request for it is a first one again. (A
    // refusal stays given: asking again after it gets no second one.)
    case DONT: o.us.reset(r.option); break;
    case WONT: o.him.reset(r.option); break;
    case SB:
        if (r.ttype) {
            static const char reply[] = {char(IAC), char(SB), char(TTYPE), char(IS), 'w', 'y', '6', '0', char(IAC), char(SE)};
            sendTelnetCommand(QByteArray(reply, sizeof reply));
        }
        break;
    default: break;
    }
}

}  // namespace

void TelnetOptions::reset() { *this = TelnetOptions(); }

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
        Request req;
        const bool asks = requestOf(b, r.pos, len, req);
        r.pos += len;
        if (asks) answerRequest(r.telnet, req);
    }
}

qsizetype telnetInText(QByteArray& b, ReceiveRoad& r, qsizetype q) {
    // A transparent print capture takes the host's bytes as they are: the text is cleaned
    // up to the first sequence that may start one.
    const auto captureFrom = [&b](qsizetype from) {
        qsizetype at = findText(b, "\x1b[?5i", from);
        const qsizetype d = findText(b, "\x1b" "d#", from);
        if (d >= 0 && (at < 0 || d < at)) at = d;
        return at < 0 ? b.size() : at;
    };
    qsizetype limit = captureFrom(q);
    std::vector<Request> requests;
    char* d = b.data();
    qsizetype in = q, out = q, unfinished = -1;
    while (in < limit) {
        // the data bytes up to the next IAC move down over the commands taken out so far
        const void* hit = std::memchr(d + in, char(IAC), size_t(limit - in));
        const qsizetype next = hit ? static_cast<const char*>(hit) - d : limit;
        if (out != in) std::memmove(d + out, d + in, size_t(next - in));
        out += next - in;
        in = next;
        if (in >= limit) break;
        const qsizetype len = commandLength(b, in);
        if (len == 0) {
            unfinished = in;
            break;
        }
        if (uchar(d[in + 1]) == IAC) {
            d[out++] = char(IAC);
        } else {
            Request req;
            if (requestOf(b, in, len, req)) requests.push_back(req);
        }
        in += len;
        if (in > limit) limit = captureFrom(in);  // a subnegotiation ran over the capture's start
    }
    b.remove(out, in - out);
    r.dataTo = out;
    // The answers go out once the text is whole (an answer on a lost link can start a new
    // session, which empties the buffer).
    const quint64 generation = r.generation;
    for (const Request& req : requests) {
        answerRequest(r.telnet, req);
        if (r.generation != generation) break;
    }
    return unfinished >= 0 ? out : -1;
}
