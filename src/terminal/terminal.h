#pragma once
// Terminal emulation: the Wyse 60 interpreter and the only ways the rest of the
// program writes and reads the terminal.
#include <QByteArray>
#include <functional>

class QUrl;
class TermWind;

// Where a token lies in the host's output as the reads cut it. continues: it is the
// rest of the last token (the output read before ended inside that one); open: it runs to
// the end of the output read so far, so the next read may bring its rest.
struct TokenReads {
    bool continues = false;
    bool open = false;
};
// Interprets the token in worktext and writes it to the terminal control. The rest of an
// open token is interpreted as the whole token is when it arrives in one read.
void wy60emulator(TokenReads reads = {});
// Writes text (with ANSI sequences) at the terminal's cursor.
void DisplayTerm(const QByteArray& text);
// The terminal's whole screen text, rows padded to full width and joined with CR LF.
void GetTerm(QByteArray& text);
QByteArray GetTerm();
// Sends the string of function key n (1..24).
void FunctionKeyPressed(int n);

// ---- the terminal control ---------------------------------------------------------

// The terminal control `termwind`: one instance, created on first use without a parent
// (Dataform places it in termwindbox); made anew if its owner deleted it.
TermWind* termwind();
// Deletes the control and forgets the interpreter's column mode (tests).
void resetTermwind();

// Piece of the screen text from row and column (0-based), length characters or -1 for
// the rest of the screen. Out-of-range arguments show a message and give "".
QByteArray readScreen(TermWind* display, int row, int column, int length);

// The video attribute of the ESC "G" sequence at the start of worktext: videomode and
// the terminal's colours from attrpalette.
void SetVideoDisplayStyle();

// Where text at the end of the host's output must wait for the next read because it
// would be shown differently once more of it follows: from its start for reverse-video
// text on the label rows (one label however it arrives), from its last character for
// text that ends exactly at the end of a row (the wrapping rule treats a text longer
// than the row apart). -1 when all of buf[pos, end) can be shown now. continues: the text
// is the rest of the last token (see TokenReads).
qsizetype textHeldFrom(const QByteArray& buf, qsizetype pos, qsizetype end, bool continues);

// The answer to the host's identity query ESC SP: "QPT" in GUI mode or with dashdefault
// 1, else "QPM"; "V" and the program's version when hostversion is 1 or more; CR.
QByteArray TerminalIdReply(bool guiMode = false);

// ---- events of termwind ---------------------------------------------------------------

void termwind_keydown(int keyCode, int shift);
void termwind_keypress(int charCode);
void termwind_mousedown(int button, int shift, int x, int y);
void termwind_mousemove(int button, int shift, int x, int y);
void termwind_mouseup(int button, int shift, int x, int y);
// The right-button selection: mode "Down" or "Move", pointer in pixels.
void drawselect(const QByteArray& mode, int x, int y);

// ---- pass-through printing ----------------------------------------------------------

// The most a capture holds: when it reaches this size what it holds goes to the printer
// as a job of its own and the capture goes on.
inline constexpr qsizetype printBufferLimit = 4 * 1024 * 1024;

// Prints printbuffer and a form feed as one raw job on the default printer.
void PrintSub();
// The capture steps of the receive pipeline for one token (ends, capture, starts).
// Returns true when the token is taken by a transparent capture and must not be
// interpreted; otherwise the token (possibly shortened) goes on.
bool PrintCapture(QByteArray& token);

// ---- opening what the host names ----------------------------------------------------

// Opens an http, https or mailto address, or an existing file that is neither
// executable nor a desktop launcher; anything else is refused (debug line). Returns
// whether the desktop shell took it.
bool ShellOpenHostPath(const QByteArray& path);
