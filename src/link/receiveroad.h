#pragma once
// The receive road's own pieces: the hand-over limits, Picktext, the Telnet
// negotiation and the observers that tests and diagnostics attach.
#include "link/bytescan.h"

#include <QByteArray>
#include <bitset>
#include <functional>

// Largest text the road keeps waiting for its end: a held HOLDTEXT (waiting for ESC "ZZ"
// or for the end of a host command) or an unready rest of receivebuffer. At this size
// the text is handed on as it stands, so no host output can grow memory without bound.
inline constexpr qsizetype MaxHeldText = 1 << 20;
// Largest Telnet subnegotiation waited for; a longer one without IAC SE is dropped
// (its IAC SB and option) and what follows reads as text.
inline constexpr qsizetype MaxSubnegotiation = 4096;
// Largest unfinished Wyse sequence at the end of terminal-mode output kept back for the
// next read; a longer one is cut as it stands.
inline constexpr qsizetype MaxHeldSequence = 4096;

// Telnet bytes.
namespace telnet {
constexpr unsigned char IAC = 255, DONT = 254, DO = 253, WONT = 252, WILL = 251, SB = 250, SE = 240;
constexpr unsigned char IS = 0, TTYPE = 24;
}  // namespace telnet

// The Telnet options in force on the link, as far as our answers made them: options we
// said WILL to, options the host performs after our DO, and the requests we refused.
struct TelnetOptions {
    std::bitset<256> us, him, refusedUs, refusedHim;
    void reset();
};

// Cuts the next host token off the front of buffer into worktext and returns it.
// start: the position after which the next ESC and RS are looked for (callers pass 1);
// cut: set to the number of characters taken. An empty result means the buffer is not
// ready (GUI mode: a host command or cursor address not yet complete); it is then left
// unchanged.
QByteArray Picktext(int start, long& cut, QByteArray& buffer);

// Where the pipeline stands in receivebuffer. Between calls everything consumed has
// been dropped (pos is 0); within a call tokens are taken by moving pos.
struct ReceiveRoad {
    qsizetype pos = 0;
    // The bytes before dataTo are host data: Telnet commands have been taken out of
    // them and each IAC IAC made one byte 255, so an IAC there is never read again.
    qsizetype dataTo = 0;
    // Terminal mode: text at the end of the host's output that shows differently once
    // more follows (the character that reaches a row's end, reverse text on the label
    // rows) is kept back for the next read, and goes on when the release timer runs
    // (releaseText). heldText: the last call kept such text back. An unfinished Wyse
    // sequence always waits for its rest (bounded by MaxHeldSequence), never for a clock.
    bool releaseText = false;
    bool heldText = false;
    // Terminal mode: the last token handed to the interpreter ran to the end of the text
    // that had arrived, so text at the head of the next read belongs to it.
    bool tokenOpen = false;
    // Set by nextToken: the token it gave runs to the end of the text that has arrived.
    bool cutOpen = false;
    // The size of the buffer when its tail (from dataTo) was found to be a Telnet command
    // still arriving; -1 when none is known.
    qsizetype unfinishedTail = -1;
    TelnetOptions telnet;
    ForwardFind esc = ForwardFind::anyOf(27);
    ForwardFind escH = ForwardFind::text(QByteArrayLiteral("\x1bH"));
    ForwardFind eot = ForwardFind::anyOf(4);
    ForwardFind eotEtx = ForwardFind::anyOf(4, 3);
    ForwardFind sessionCmd = ForwardFind::text(QByteArrayLiteral("ENTERSESSIONCOMMAND:"), 19);  // from its ":"
    // What the last call left, to tell an appended buffer from a replaced one.
    qsizetype leftSize = -1;
    QByteArray leftHead;
    // Counts replacements of the buffer (a new session): a running call starts afresh.
    quint64 generation = 0;

    void resetScans();
    void resetAll();
    // At the start of a call: keeps the scans when buf is what was left plus new text.
    void sync(const QByteArray& buf);
    // At the end of a call: drops the consumed front of buf.
    void compact(QByteArray& buf);
};
ReceiveRoad& receiveRoad();

// The length of the next token at r.pos (start 1), or 0 when the buffer is not ready.
qsizetype pickLength(const QByteArray& buf, ReceiveRoad& r);

// The next token as the pipeline takes it: Telnet commands inside it are answered and
// taken out, IAC IAC becomes one byte 255 (not while transparent printing captures the
// raw bytes), and in terminal mode an unfinished Wyse sequence at the end of the text
// waits for the next read. 0 when nothing is to be taken now.
qsizetype nextToken(QByteArray& buf, ReceiveRoad& r);

// Whether buf[pos, end) is a Wyse sequence that the next bytes could still complete
// (a lone ESC, a cursor address without its two characters, a status line or label
// without its CR, ...).
bool unfinishedWyse(const QByteArray& buf, qsizetype pos, qsizetype end);

// Answers and consumes the Telnet commands at r.pos. Returns false when a command at
// the head is not complete yet (it stays in the buffer for the next call).
bool telnetNegotiate(const QByteArray& buf, ReceiveRoad& r);

// Takes the Telnet commands out of host text from q (buf[q] is IAC) on, in one pass over
// the rest of buf: each IAC IAC becomes one data byte 255, every other complete command is
// removed and answered. It stops before a command that has not all arrived and before a
// sequence that may start a transparent print capture (whose bytes are taken as they
// are); r.dataTo is set there. Returns the position of the unfinished command, or -1.
qsizetype telnetInText(QByteArray& buf, ReceiveRoad& r, qsizetype q);

// Takes off the front of typeahead what the host echoed: the token (as the interpreter
// left it) from its fifth character on.
void trimTypeahead(const QByteArray& token, QByteArray& typeahead);

// Observers (tests, diagnostics): each text moved from HOLDTEXT into receivebuffer, and
// each token as it is handed to the login and the interpreters.
std::function<void(const QByteArray&)>& linkHandoverTap();
std::function<void(const QByteArray&)>& linkTokenTap();
