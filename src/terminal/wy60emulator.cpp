// wy60emulator: the terminal-mode interpreter of host output. The token in worktext is
// processed in passes; each pass runs the steps below in order on what is left of it.
#include "commandbar/commandchecks.h"
#include "commands/commands.h"
#include "core/debuglog.h"
#include "core/emulmain.h"
#include "core/errors.h"
#include "core/ui.h"
#include "core/vb.h"
#include "link/bytescan.h"
#include "link/linkui.h"
#include "link/senddata.h"
#include "link/session.h"
#include "platform/commandbars/commandbars.h"
#include "platform/termctl/termwind.h"
#include "screen/screen.h"
#include "terminal/terminal.h"
#include "terminal/terminal_p.h"

#include <QFontMetricsF>
#include <QWidget>
#include <cmath>

namespace {

constexpr char ESC = 27;
constexpr char STX = 2;
constexpr char ETX = 3;
constexpr char BS = 8;
constexpr char LFc = 10;
constexpr char VT = 11;
constexpr char FF = 12;
constexpr char CRc = 13;
constexpr char DC2 = 18;
constexpr char DC4 = 20;
constexpr char SUB = 26;
constexpr char RS = 30;

const QByteArray clearEol = QByteArrayLiteral("\x1b[K");
const QByteArray clearScreen = QByteArrayLiteral("\x1b[2J");

// ESC and one of these: the sequence is dropped with the whole token.
bool dropsWholeToken(char c) {
    return c == 'c' || c == '0' || c == '1' || c == 'O' || c == 'e' || c == '\'' || c == CRc;
}

bool isLabelKey(char k) { return (k >= '0' && k <= ';') || (k >= 'P' && k <= '['); }

// The Wyse graphics characters of linedrawtable turned into their PC codes, pair 1
// first; with shifted, also the shifted forms (code + 64).
void translateGraphics(QByteArray& w, bool shifted) {
    if (w.isEmpty()) return;
    const auto& t = emul().linedrawtable;
    for (int c = 1; c <= 11; ++c) {
        const char pc = char(t[1][c]);
        const char wy = char(t[2][c]);
        if (wy == 0) continue;
        w.replace(wy, pc);
        if (shifted) w.replace(char(wy + 64), pc);
    }
}

// Check marks of the mouse-report commands 1067 and 1068 on FKEYBAR's menu.
void markMouseReport(bool on) {
    setCommandChecked(1067, on);
    setCommandChecked(1068, !on);
}

// Cursor addressing: row and column outside 0..count (the count included) become 0.
void setAddressedCursor(int row, int column) {
    TermWind* t = termwind();
    if (column < 0 || column > t->Columns()) column = 0;
    if (row < 0 || row > t->Rows()) row = 0;
    t->screen().setCursor(row, column);
}

// The graphics translation a pass applied to its text: none, the plain Wyse characters
// only (after ESC "H" STX in the pass), or the plain and the shifted ones (graphics on
// when the pass began).
enum class Translation { None, Plain, Shifted };

// The last token, when the host's output read so far ended inside it: how its last pass
// left it, so that text at the head of the next read is taken as the rest of that pass,
// as it is when the whole token arrives in one read.
struct OpenToken {
    bool valid = false;
    // Text: the last pass went through text output; Dropped: its sequence dropped the
    // whole token, so the rest is dropped too.
    enum class End { Text, Dropped, Other } end = End::Other;
    bool midPass = false;     // the pass began with text before the rest (its start steps are past)
    bool escHead = false;     // the pass began with ESC (no cut before a CR)
    Translation translation = Translation::None;
    bool wroteText = false;   // the pass wrote text: an LF that follows is inside it
    bool rowTakenWhole = false;  // its text went to a row begun by wrapping, which is filled to its end
    // The token as it arrived, when it may be interpreted again: a SUB in its rest
    // clears the screen before anything of the token is shown. Empty otherwise.
    QByteArray raw;
    int graphicsBefore = 0;   // graphicsmode when the token began
};

OpenToken& openToken() {
    static OpenToken o;
    return o;
}

// Longest token kept to be interpreted again with its rest.
constexpr qsizetype MaxReplayedToken = 4096;

// Whether a token may be interpreted again from its start once a SUB has cleared the
// screen: it changes nothing but the screen and the terminal's own state (no replies,
// print controls, host commands, paths or column changes) and holds no control that
// acts on the token as a whole.
bool replayable(QByteArrayView t) {
    if (t.size() > MaxReplayedToken) return false;
    if (t.startsWith(ESC)) {
        if (t.size() < 2) return false;
        switch (t.at(1)) {
        case '=': case 'a': case 'G': case '(': case ')': case 'T': case 't': case 'Y':
        case 'E': case 'R': case 'W': case ';': case '+': case '*': case 'r': break;
        case 'H':
            if (t.size() < 3 || (t.at(2) != STX && t.at(2) != ETX)) return false;
            break;
        default: return false;
        }
    }
    for (const char c : t)
        if (c == DC2 || c == DC4 || c == SUB || c == BS || c == RS) return false;
    return true;
}

class Interpreter {
public:
    // continuing: the token is the rest of the open token (its first pass goes on where
    // that token's last pass stood).
    explicit Interpreter(const OpenToken* continuing = nullptr)
        : e(emul()), w(emul().worktext), t(termwind()), continuing(continuing) {}
    // False when the call was abandoned (Abort).
    bool run();
    // How the token's last pass ended, for the next read.
    OpenToken openState() const;

private:
    enum class Next { Pass, TextOutput, End };

    Next pass();
    bool scrollLines();
    Next dispatch();
    Next textOutput();
    // Cuts the token before position pos; what is cut goes in front of resttext.
    void hold(qsizetype pos) {
        if (pos >= w.size()) return;
        if (rest.isEmpty()) {
            // Only the front part is copied; the tail keeps its buffer.
            rest = std::move(w);
            w = rest.left(pos);
            rest.remove(0, pos);
        } else {
            rest.prepend(w.mid(pos));
            w.truncate(pos);
            forgetProbes();  // the joined text may hold what neither part held
        }
    }

    // What a pass looks for anywhere in the token. The token only loses characters from
    // pass to pass, so a search that found nothing is not made again, and a long token is
    // not read through once per line. Anything that may rewrite the token (host
    // commands, the graphics translation, steps that let the message loop run) forgets
    // what was learnt.
    enum Probe { Nul, BsSpBs, Dc2, Dc4, Rs, Sub, Ff, Cr, Lf, GuiSwitch, Account, ProbeCount };
    quint32 absent = 0;
    void forgetProbes() { absent = 0; }
    static qsizetype search(const QByteArray& t, Probe p, qsizetype from) {
        switch (p) {
        case Nul: return t.indexOf('\0', from);
        case BsSpBs: return findText(t, "\b \b", from);
        case Dc2: return t.indexOf(DC2, from);
        case Dc4: return t.indexOf(DC4, from);
        case Rs: return t.indexOf(RS, from);
        case Sub: return t.indexOf(SUB, from);
        case Ff: return t.indexOf(FF, from);
        case Cr: return t.indexOf(CRc, from);
        case Lf: return t.indexOf(LFc, from);
        case GuiSwitch: return findText(t, "\x1bH\x04G1", from);
        case Account: return findText(t, "Account:", from);
        case ProbeCount: break;
        }
        return -1;
    }
    // Like indexOf on the token. Absence is remembered only when the text held back
    // (which later passes read) lacks it too.
    qsizetype find(Probe p, qsizetype from = 0) {
        const quint32 bit = 1u << p;
        if (absent & bit) return -1;
        const qsizetype at = search(w, p, from);
        if (at < 0 && from == 0 && (rest.isEmpty() || search(rest, p, 0) < 0)) absent |= bit;
        return at;
    }
    void setCol(int c) { t->setCursorColumn(c); }
    void setRow(int r) { t->setCursorRow(r); }
    void setCursor(int r, int c) { t->screen().setCursor(r, c); }

    // The handlers of the screen editing sequences and the host's own sequences.
    void hostCommands(bool& stop);
    void accountCapture();
    void printControls();
    void startTransparent(int seqLength);
    void statusLine(bool& handled);
    Next labelSequence();
    void labelRow();
    void identityReply();
    void insertLine();
    void deleteLine();
    void deleteCharacter();
    void clearToEndOfScreen();
    void columnMode();
    void mouseAndOpen();

    EMULMAIN& e;
    QByteArray& w;
    TermWind* t;
    QByteArray rest;

    // The pass now running, as OpenToken describes it.
    const OpenToken* continuing;
    bool firstPass = true;
    bool passMid = false;
    bool passEscHead = false;
    bool passWroteBefore = false;
    bool passWrote = false;
    bool passDropped = false;
    bool passRowWhole = false;
    Translation passTranslation = Translation::None;
    OpenToken::End ended = OpenToken::End::Other;
};

OpenToken Interpreter::openState() const {
    OpenToken o;
    o.valid = true;
    o.end = ended;
    o.midPass = passMid;
    o.escHead = passEscHead;
    o.translation = passTranslation;
    o.wroteText = passWrote;
    o.rowTakenWhole = passRowWhole;
    return o;
}

bool Interpreter::run() {
    Operation op(QStringLiteral("wy60emulator"));
    for (;;) {
        Next n = Next::End;
        bool failed = false;
        const bool goOn = op.quickStep([&] {
            failed = true;
            n = pass();
            if (n == Next::TextOutput) n = textOutput();
            failed = false;
        });
        if (!goOn) return !op.aborted();
        if (failed) {
            // Ignored failure: go on with what was held back.
            if (rest.isEmpty()) return true;
            w = rest;
            rest.clear();
            forgetProbes();
            continue;
        }
        if (n == Next::End) return true;
    }
}

Interpreter::Next Interpreter::pass() {
    // The rest of an open token: its first pass goes on where the token's last pass stood,
    // so the steps that look at the start of a pass do not apply to it.
    const OpenToken* cont = firstPass ? continuing : nullptr;
    firstPass = false;
    passMid = cont ? cont->midPass || !w.isEmpty() : !w.isEmpty();
    passEscHead = cont ? cont->escHead : w.startsWith(ESC);
    passWroteBefore = cont && cont->end == OpenToken::End::Text && cont->wroteText;
    passWrote = false;
    passDropped = false;
    passRowWhole = cont && cont->end == OpenToken::End::Text && cont->rowTakenWhole;
    passTranslation = cont ? cont->translation : Translation::None;
    ended = OpenToken::End::Other;
    const bool atStart = !(cont && cont->midPass);

    // 1. NULs
    if (find(Nul) >= 0) w.replace(QByteArray(1, '\0'), QByteArray());

    // 2. host commands, drops and the account
    bool stop = false;
    hostCommands(stop);
    if (stop) {
        if (passDropped) ended = OpenToken::End::Dropped;
        return Next::End;
    }

    // 3. BS SP BS at column 0
    if (t->cursorColumn() == 0) {
        const qsizetype p = find(BsSpBs);
        if (p >= 0) {
            w.remove(p, 3);
            const int row = t->cursorRow();
            setCursor(row > 0 ? row - 1 : 0, 79);
            DisplayTerm(" ");
            setCol(79);
        }
    }

    // 4. print controls
    printControls();

    // 5. RS
    if (const qsizetype p = find(Rs); p >= 0) {
        w.remove(p, 1);
        setCursor(0, 0);
    }

    // 6. SUB: clear screen
    if (const qsizetype p = find(Sub); p >= 0) {
        w.remove(p, 1);
        DisplayTerm(clearScreen);
        setCursor(0, 0);
    }

    // 7. BS at the start
    if (atStart && w.startsWith(BS)) {
        w.remove(0, 1);
        const int c = t->cursorColumn() - 1;
        setCol(c <= 0 ? 0 : c);
        DisplayTerm(QByteArray());
        return Next::Pass;
    }

    // 8. VT at the start
    if (atStart && w.startsWith(VT)) {
        w.remove(0, 1);
        const int r = t->cursorRow() - 1;
        setRow(r <= 0 ? 0 : r);
        DisplayTerm(QByteArray());
        return Next::Pass;
    }

    // 9. FF
    if (!atStart && w.startsWith(FF)) {
        hold(0);  // an FF behind earlier text: the token is cut before it
    } else if (w.startsWith(FF)) {
        w.remove(0, 1);
        const int c = t->cursorColumn();
        if (c < 79) setCol(c + 1);
        DisplayTerm(QByteArray());
        hold(0);
    } else if (const qsizetype p = find(Ff); p > 0) {
        hold(p);
    }

    // 10. CR LF at the start
    if (atStart && w.startsWith("\r\n")) {
        if (scrollLines()) return Next::Pass;
        DisplayTerm(QByteArray(1, LFc));
        setCol(0);
        w.remove(0, 2);
        return Next::Pass;
    }

    // 11. CR at the start
    if (atStart && w.startsWith(CRc)) {
        setCol(0);
        w.remove(0, 1);
        return Next::Pass;
    }

    // 12. CR later in the token
    if (!passEscHead) {
        if (const qsizetype p = find(Cr); p > (atStart ? 0 : -1)) hold(p);
    }

    // 13. graphics translation (the rest of a pass gets the translation of its pass)
    if (cont ? cont->translation != Translation::None : e.graphicsmode == 1) {
        translateGraphics(w, !cont || cont->translation == Translation::Shifted);
        forgetProbes();
        if (!cont) passTranslation = Translation::Shifted;
    }

    // The rest of a token whose sequence dropped it whole is dropped with it.
    if (cont && cont->end == OpenToken::End::Dropped) {
        w.clear();
        passDropped = true;
        return Next::TextOutput;
    }

    // 14. embedded GUI switch
    if (find(GuiSwitch) >= 0) {
        e.guimode = 1;
        e.DATAON = true;
        senddata("K\r");
        forgetProbes();
    }

    // 15. plain text
    if (!w.startsWith(ESC)) return Next::TextOutput;

    // 16. escape dispatch
    return dispatch();
}

// A run of whole lines of plain text (CR LF, the line, and the CR of the next) from the
// bottom row of a screen that scrolls whole: each line would take the passes above one
// by one (a line feed, column 0, the text written), and the screen takes them at once,
// drawing only the lines that stay on it. Not when anything in the token acts on the
// token as a whole or on the label rows, nor with the graphics translation on.
bool Interpreter::scrollLines() {
    TermScreen& screen = t->screen();
    const int columns = screen.columns();
    if (screen.rows() < 2 || screen.cursorRow() != screen.rows() - 1 || !screen.scrollsWholeScreen()) return false;
    if (e.videomode == 3 || e.graphicsmode == 1) return false;
    const char* d = w.constData();
    const qsizetype n = w.size();
    // How many lines there are, checked cheaply before the searches of the whole token.
    qsizetype count = 0, p = 0;
    while (p + 1 < n && d[p] == CRc && d[p + 1] == LFc) {
        qsizetype q = p + 2;
        while (q < n && uchar(d[q]) >= 32 && d[q] != 127) ++q;
        if (q >= n || d[q] != CRc || q - (p + 2) >= columns) break;
        ++count;
        p = q;
    }
    if (count < 2) return false;
    if (find(Nul) >= 0 || find(BsSpBs) >= 0 || find(Dc2) >= 0 || find(Dc4) >= 0 || find(Rs) >= 0 ||
        find(Sub) >= 0 || find(GuiSwitch) >= 0 || find(Account) >= 0)
        return false;
    // Only the last lines can show or reach the history.
    std::vector<QByteArrayView> last(size_t(std::min<qsizetype>(count, screen.linesKept())));
    for (qsizetype end = p, i = qsizetype(last.size()) - 1; i >= 0; --i) {
        const qsizetype start = w.lastIndexOf(LFc, end - 1) + 1;
        last[size_t(i)] = QByteArrayView(d + start, end - start);
        end = start - 2;
    }
    screen.scrollInLines(count, last);
    w.remove(0, p);
    return true;
}

void Interpreter::hostCommands(bool& stop) {
    if (w.startsWith("\x1bH\x04G")) {
        QPTEvaluations();
        forgetProbes();
    }
    if (w.startsWith("\x1bH\x04V")) {
        QPTEvaluations();
        forgetProbes();
    }
    if (w == "\x1bZZ") {
        w.clear();
        stop = true;
        return;
    }
    if (w.startsWith("\x1bH\x04") && !e.DATAON && !e.MENUSON) {
        w.clear();
        stop = true;
        passDropped = rest.isEmpty();
        return;
    }
    accountCapture();
}

void Interpreter::accountCapture() {
    const qsizetype p = find(Account);
    if (p < 0) return;
    QByteArray a = w.mid(p + 8);
    if (const qsizetype b = a.indexOf(' '); b >= 0) a.truncate(b);
    if (const qsizetype b = a.indexOf('~'); b >= 0) a.truncate(b);
    e.account = QString::fromLatin1(a).toUpper();
    linkui::setSessionCaption({e.hostsession});
}

void Interpreter::printControls() {
    bool copyStarted = false;
    if (const qsizetype p = find(Dc2);
        p >= 0 && !w.contains("\x1b[?5i\x12") && !w.contains("\x1b" "d#\x12")) {
        w.remove(p, 1);
        // The capture holds the token up to a DC4 that ends it in the same token.
        const qsizetype end = w.indexOf(DC4, p);
        e.printing = 1;
        e.printbuffer = end >= 0 ? w.left(end) : w;
        copyStarted = true;
    }
    if (const qsizetype p = find(Dc4); p >= 0) {
        e.printing = 0;
        e.printtransparent = 0;
        if (!copyStarted) e.printbuffer += w.left(p);
        PrintSub();
        w.remove(p, 1);
        forgetProbes();
    }
}

void Interpreter::startTransparent(int seqLength) {
    e.printing = 1;
    e.printtransparent = 1;
    w.remove(0, seqLength);
    if (w.startsWith(DC2)) w.remove(0, 1);
    e.printbuffer = w;
    w.clear();
}

Interpreter::Next Interpreter::dispatch() {
    const char c = w.size() > 1 ? w.at(1) : '\0';
    if (w.size() < 2) return Next::TextOutput;
    switch (c) {
    case STX:
        mouseAndOpen();
        forgetProbes();
        return Next::TextOutput;
    case 'A':
        if (w.startsWith("\x1b" "A14")) {
            w.remove(0, 4);
            return Next::Pass;
        }
        return Next::TextOutput;
    case '(':
    case ')':
        w.remove(0, 2);
        return Next::Pass;
    case '[':
        if (w.startsWith("\x1b[?5i")) {
            startTransparent(5);
            return Next::End;
        }
        if (w.startsWith("\x1b[?4i")) {
            e.printing = 0;
            e.printtransparent = 0;
            w.remove(0, 5);
            PrintSub();
            forgetProbes();
        }
        return Next::TextOutput;
    case '+':
    case '*':
        // ESC "[2J" written to the control and the screen text emptied are one clear here
        t->clearScreen();
        setCursor(0, 0);
        if (w.size() < 6)
            w.clear();
        else
            w.remove(0, 5);
        return Next::Pass;
    case 'd':
        if (w.startsWith("\x1b" "d#")) {
            startTransparent(3);
            return Next::End;
        }
        w.clear();
        passDropped = rest.isEmpty();
        return Next::TextOutput;
    case 'E':
        insertLine();
        w.remove(0, 2);
        return Next::Pass;
    case 'F': {
        bool handled = false;
        statusLine(handled);
        if (!handled) w.remove(0, 2);
        return Next::Pass;
    }
    case 'G':
        SetVideoDisplayStyle();
        forgetProbes();
        if (w.size() <= 3)
            w.clear();
        else
            w.remove(0, 3);
        return Next::TextOutput;
    case 'H': {
        const char third = w.size() > 2 ? w.at(2) : '\0';
        if (third == STX) e.graphicsmode = 1;
        if (third == ETX) e.graphicsmode = 0;
        w.remove(0, 3);
        if (e.graphicsmode == 1) {
            translateGraphics(w, false);
            if (passTranslation == Translation::None) passTranslation = Translation::Plain;
        }
        forgetProbes();
        return Next::TextOutput;
    }
    case '=':
        if (w.size() < 4) return Next::End;
        setAddressedCursor(static_cast<unsigned char>(w.at(2)) - 32, static_cast<unsigned char>(w.at(3)) - 32);
        w.remove(0, 4);
        return Next::Pass;
    case 'a': {
        if (w.size() < 4) return Next::End;
        const qsizetype r = w.indexOf('R', 2);
        if (r < 0) return Next::End;
        const qsizetype cpos = w.indexOf('C', r + 1);
        if (cpos < 0) return Next::End;
        const double row = RoundHalfEven(Val(w.mid(2, r - 2))) - 1;
        const double col = RoundHalfEven(Val(w.mid(r + 1, cpos - r - 1))) - 1;
        auto toInt = [](double v) { return v < -1e6 ? -1 : (v > 1e6 ? 1000000 : int(v)); };
        setAddressedCursor(toInt(row), toInt(col));
        w.remove(0, cpos + 1);
        return Next::Pass;
    }
    case ';':
        t->clearScreen();
        setCursor(0, 0);
        w.remove(0, 2);
        return Next::Pass;
    case 'r':
        w.remove(0, 2);
        return Next::Pass;
    case 'z': {
        const Next n = labelSequence();
        forgetProbes();
        // a label sequence with no label key ends the call and its token is dropped
        if (n == Next::End && rest.isEmpty()) ended = OpenToken::End::Dropped;
        return n;
    }
    case ' ':
        identityReply();
        forgetProbes();
        w.remove(0, 2);
        return Next::TextOutput;
    case 'R':
        deleteLine();
        w.remove(0, 2);
        return Next::Pass;
    case 'T':
    case 't':
        DisplayTerm(clearEol);
        w.remove(0, 2);
        return Next::Pass;
    case 'W':
        deleteCharacter();
        w.remove(0, 2);
        return Next::Pass;
    case 'Y':
        clearToEndOfScreen();
        w.remove(0, 2);
        return Next::Pass;
    case '`':
        columnMode();
        forgetProbes();
        w.remove(0, 3);
        return Next::TextOutput;
    default:
        if (dropsWholeToken(c)) {
            w.clear();
            passDropped = rest.isEmpty();
        }
        return Next::TextOutput;
    }
}

void Interpreter::mouseAndOpen() {
    if (w.size() > 2 && w.at(2) == '1') {
        e.mousereport = 1;
        markMouseReport(true);
        w.remove(0, 3);
    }
    if (w.size() > 2 && w.at(2) == '0') {
        e.mousereport = 0;
        markMouseReport(false);
        w.remove(0, 3);
    }
    if (w.size() > 2 && w.at(2) == '<') {
        QByteArray arg = w.mid(3);
        if (const qsizetype p = arg.indexOf(CRc); p >= 0) arg.truncate(p);
        e.commandarg = arg;
        ShellOpenHostPath(arg);
        w.clear();
        passDropped = rest.isEmpty();
    }
}

void Interpreter::statusLine(bool& handled) {
    const qsizetype p = find(Cr, 2);
    if (p < 0) return;
    QByteArray status = w.mid(2, p - 2);
    if (status.size() < t->Columns()) status.append(QByteArray(t->Columns() - status.size(), ' '));
    setCursor(24, 0);
    DisplayTerm(status);
    w.remove(0, p + 1);
    handled = true;
}

Interpreter::Next Interpreter::labelSequence() {
    if (w.size() < 3) return Next::End;
    const char key = w.at(2);
    if (isLabelKey(key)) {
        const qsizetype p = w.indexOf(CRc);
        if (p < 0) return Next::TextOutput;
        QByteArray label = w.mid(3, p - 3);
        w.remove(0, p + 1);
        Print_Func_Label(label, QByteArray(1, key));
        return Next::TextOutput;
    }
    if (w.size() == 3) w.append(' ');
    if (key == ')' && w.at(3) == CRc) {
        setCursor(24, 79);
        DisplayTerm(QByteArray(t->Columns(), ' '));
        w.remove(0, 4);
        return Next::Pass;
    }
    return Next::End;
}

void Interpreter::labelRow() {
    const int col = t->cursorColumn();
    const int slot = int(RoundHalfEven((col - 1) / 10.0 + 1));
    QByteArray label = w;
    Print_Func_Label(label, QByteArray(1, char(47 + slot)));
    e.videomode = 1;
    terminal_p::setStyleColours(0);
    DisplayTerm(QByteArray(w.size(), ' '));
    w.clear();
    rest.clear();
}

void Interpreter::identityReply() {
    if (e.dashdefault == 1) e.guimode = 1;
    senddata(TerminalIdReply());
    e.loginstate = 5;
    linkui::showLoggedIn();
}

void Interpreter::insertLine() {
    const int savedCol = t->cursorColumn();
    const int savedRow = t->cursorRow();
    const int target = savedCol == 80 ? savedRow + 1 : savedRow;
    QByteArray screen;
    GetTerm(screen);
    QByteArray out;
    const QByteArray blank = QByteArray(t->Columns(), ' ') + "\r\n";
    for (int k = 0; k <= t->Rows() - 3; ++k) {
        const qsizetype lf = screen.indexOf(LFc);
        if (lf < 0) break;
        if (k == target) out += blank;
        out += screen.left(lf + 1);
        screen.remove(0, lf + 1);
    }
    t->clearScreen();
    DisplayTerm(out);
    setCursor(savedRow, savedCol);
}

void Interpreter::deleteLine() {
    const int savedCol = t->cursorColumn();
    const int savedRow = t->cursorRow();
    if (savedRow + 1 < t->Rows()) {
        const QByteArray below = readScreen(t, savedRow + 1, 0, -1);
        setCol(0);
        for (int r = savedRow; r < t->Rows(); ++r) {
            setRow(r);
            DisplayTerm(clearEol);
        }
        setCursor(savedRow, 0);
        DisplayTerm(below);
    }
    setCursor(savedRow, savedCol);
}

void Interpreter::deleteCharacter() {
    const int savedCol = t->cursorColumn();
    const int savedRow = t->cursorRow();
    // The cursor row as the screen text holds it (the row runs to the next CR LF, or to
    // the end of the screen on the last row).
    const QByteArray piece = readScreen(t, savedRow, 0, std::max(132, t->Columns() + 2));
    QByteArray row;
    const qsizetype p = piece.indexOf("\r\n");
    if (p >= 1)
        row = piece.left(p);
    else if (piece.size() >= t->Columns())
        row = piece.left(t->Columns());
    if (!row.isEmpty()) row = row.left(savedCol) + row.mid(savedCol + 1) + ' ';
    setCursor(savedRow, 0);
    DisplayTerm(clearEol + row.left(t->Columns()));
    setCol(savedCol);
}

void Interpreter::clearToEndOfScreen() {
    DisplayTerm(clearEol);
    const int savedCol = t->cursorColumn();
    const int savedRow = t->cursorRow();
    for (int r = savedRow + 1; r <= t->Rows() - 1; ++r) {
        setCursor(r, 0);
        DisplayTerm(clearEol);
    }
    setCursor(savedRow, savedCol);
}

void Interpreter::columnMode() {
    const char third = w.size() > 2 ? w.at(2) : '\0';
    int columns = 80, screencolumns = 84, widths = 85;
    bool setRows = true;
    const FontSpec* fontSpec = &e.largefont;
    if (third == ';') {
        columns = 132;
        screencolumns = 137;
        widths = 137;
        fontSpec = &e.smallfont;
    } else if (third == '[') {
        columns = 100;
        screencolumns = 105;
        widths = 105;
        setRows = false;
        fontSpec = &e.smallfont;
    }
    e.screencolumns = screencolumns;
    t->setColumns(columns);
    if (setRows) t->setRows(e.termrows > 0 ? e.termrows : t->Rows());
    // A terminal with font steps (in its pane) has just taken the step that shows the
    // new columns and rows there.
    if (!t->fontSteps().isEmpty()) {
        DoEvents();
        return;
    }

    QWidget* fonttest = terminal_p::findNamed(QStringLiteral("fonttest"));
    QWidget* fonttestapp = terminal_p::findNamed(QStringLiteral("fonttestapp"));
    auto giveFont = [&](const FontSpec& s) {
        const QFont f = terminal_p::fontOf(s);
        t->setTermFont(f);
        if (fonttest) fonttest->setFont(f);
        if (fonttestapp) fonttestapp->setFont(f);
        return f;
    };
    QFont font = giveFont(*fontSpec);

    // Height: the window's height less the reserved part when it is taller than that.
    QWidget* df = terminal_p::findNamed(QStringLiteral("Dataform"));
    int heightPx = t->height();
    if (df) {
        const double dfTwips = pixelsToTwips(df->height());
        const double h = dfTwips > e.reservedheight ? dfTwips - e.reservedheight : dfTwips;
        heightPx = twipsToPixels(h);
        if (columns == 80) {
            const double wTwips = pixelsToTwips(1) * QFontMetricsF(font).height();
            if (pixelsToTwips(heightPx) < std::nearbyint(27 * wTwips)) font = giveFont(e.smallfont);
        }
    }
    const double widthTwips = pixelsToTwips(1) * QFontMetricsF(font).horizontalAdvance(QLatin1Char('W')) * widths;
    t->resize(twipsToPixels(widthTwips), heightPx);
    DoEvents();
    if (df) df->update();
}

Interpreter::Next Interpreter::textOutput() {
    // 1. function-key label row
    if (t->cursorRow() >= 24 && w.size() > 1 && e.videomode == 3) {
        labelRow();
        return Next::End;
    }
    // 2. ESC "A3 "
    if (w.startsWith("\x1b" "A3 ")) {
        w.remove(0, 4);
        DisplayTerm(clearEol);
    }
    // 3. CR LF alone
    if (w == "\r\n") {
        DisplayTerm(QByteArray(1, LFc));
        setCol(0);
        w.clear();
    }
    // 4. negative column
    if (t->cursorColumn() < 0) setCol(0);
    // 5. wrapping
    const int columns = t->Columns();
    const int col = t->cursorColumn();
    if (passRowWhole) {
        // the rest of a row begun by wrapping, which takes its text up to the last column
        if (columns - col < w.size()) hold(qMax(0, columns - col));
    } else if (columns < w.size() + col) {
        const int n = columns - col - 1;
        passRowWhole = n < 1;
        if (n >= 1) {
            hold(n);
        } else {
            const int row = t->cursorRow();
            if (row + 1 == e.termrows) {
                DisplayTerm(QByteArray(1, LFc));
                setCol(0);
            } else {
                setCursor(row + 1, 0);
            }
            hold(columns);
        }
    }
    // 6. LF (a bare LF keeps the column; one behind text of its pass ends a line)
    if (const qsizetype p = find(Lf); p >= 0) {
        const int before = t->cursorColumn();
        DisplayTerm(w.left(p + 1) + CRc);
        if (p == 0 && !passWroteBefore) setCol(before);
        w.remove(0, p + 1);
        return Next::Pass;
    }
    // 7. CR later in the token
    if (const qsizetype p = find(Cr); p >= 1) hold(p + 1);
    // 8. write
    DisplayTerm(w);
    passWrote = passWroteBefore || !w.isEmpty();
    // 9. what was held back
    if (!rest.isEmpty()) {
        w = rest;
        rest.clear();
        return Next::Pass;
    }
    ended = passDropped ? OpenToken::End::Dropped : OpenToken::End::Text;
    return Next::End;
}

// Every pass looks through the whole token, so a very long token (a listing sent in one
// piece) is taken in pieces of at most this size, cut at a line end where there is one.
constexpr qsizetype PieceLimit = 2048;

qsizetype pieceEnd(const QByteArray& text) {
    if (text.size() <= PieceLimit) return text.size();
    // The next piece starts with the CR (CR LF stays together); a bare LF ends its piece.
    for (qsizetype i = PieceLimit; i > PieceLimit / 2; --i) {
        if (text.at(i) == CRc) return i;
        if (text.at(i - 1) == LFc) return i;
    }
    return PieceLimit;
}

// Whether a long token may be taken in pieces without changing what it does. Not when
// its leading sequence takes the whole token or reads on to a CR (the print capture of
// ESC "d#", a label, the status line, a path to open, the dropped sequences), not on the
// label rows (a reverse-video text there is one label, however long), and not when it
// holds a character that a pass looks for anywhere in the token (the print controls,
// SUB, BS SP BS, the account, the GUI switch).
bool pieceable(const QByteArray& w) {
    const int row = termwind()->cursorRow();
    if (row >= 24) return false;
    if (w.startsWith(ESC) && w.size() > 1) {
        switch (w.at(1)) {
        case STX:
        case 'd':
        case 'z':
        case 'F':
        case 'a': return false;
        case '[':
            if (w.startsWith("\x1b[?5i")) return false;
            break;
        case '=':
            if (w.size() > 2 && uchar(w.at(2)) - 32 >= 24) return false;
            break;
        default:
            if (dropsWholeToken(w.at(1))) return false;
            break;
        }
    }
    for (const char c : w)
        if (c == DC2 || c == DC4 || c == SUB || c == BS) return false;
    return findText(w, "Account:") < 0 && findText(w, "\x1bH\x04G1") < 0;
}

}  // namespace

void wy60emulator(TokenReads reads) {
    EMULMAIN& e = emul();
    QByteArray& w = e.worktext;
    OpenToken& open = openToken();
    OpenToken cont;
    const bool continues = reads.continues && open.valid;
    if (continues) cont = std::move(open);
    open.valid = false;

    // The token as it arrived (with the part of it that came before, for its rest), kept
    // while it may be interpreted again.
    QByteArray raw;
    int graphicsBefore = e.graphicsmode;
    if (continues && cont.end == OpenToken::End::Text && !cont.raw.isEmpty()) {
        if (w.contains(SUB) && replayable(cont.raw)) {
            // A SUB clears the screen before any of its token is shown: the whole token
            // is interpreted again from its start.
            w.prepend(cont.raw);
            e.graphicsmode = cont.graphicsBefore;
            cont.valid = false;
        } else if (reads.open && cont.raw.size() + w.size() <= MaxReplayedToken) {
            raw = cont.raw + w;
            graphicsBefore = cont.graphicsBefore;
        }
    } else if (reads.open && !cont.valid && w.size() <= MaxReplayedToken) {
        raw = w;  // shared; whether it may be interpreted again is asked only when a SUB comes
    }
    const OpenToken* continuing = cont.valid ? &cont : nullptr;

    // The rest of a dropped token is dropped whole however long it is.
    const bool whole = continuing && continuing->end == OpenToken::End::Dropped;
    if (w.size() <= PieceLimit || whole || !pieceable(w)) {
        Interpreter in(continuing);
        if (!in.run()) return;
        if (reads.open) open = in.openState();
    } else {
        QByteArray remaining = std::move(w);
        // A token of megabytes (a listing without escapes) lets the message loop run once
        // per slice, as the receive road does between tokens.
        qsizetype sinceLoop = 0;
        quint64 loopRuns = doEventsStats().calls;
        while (!remaining.isEmpty()) {
            const qsizetype end = pieceEnd(remaining);
            e.worktext = remaining.left(end);
            remaining.remove(0, end);
            Interpreter in(continuing);
            continuing = nullptr;
            if (!in.run()) return;
            if (remaining.isEmpty() && reads.open) open = in.openState();
            sinceLoop += end;
            if (doEventsStats().calls != loopRuns) sinceLoop = 0;  // it ran meanwhile
            if (sinceLoop >= LoopSlice && !remaining.isEmpty()) {
                DoEvents();
                sinceLoop = 0;
            }
            loopRuns = doEventsStats().calls;
        }
    }
    if (open.valid) {
        open.raw = std::move(raw);
        open.graphicsBefore = graphicsBefore;
    }
}

qsizetype textHeldFrom(const QByteArray& buf, qsizetype pos, qsizetype end, bool continues) {
    if (end <= pos) return -1;
    const OpenToken& open = openToken();
    if (continues && open.valid && open.end == OpenToken::End::Dropped) return -1;  // not shown at all
    bool rowWhole = continues && open.valid && open.end == OpenToken::End::Text && open.rowTakenWhole;
    TermWind* t = termwind();
    const EMULMAIN& e = emul();
    const char* d = buf.constData();
    qsizetype from = pos;
    if (d[pos] == ESC) {
        // only an attribute in front of the text: ESC "G" and its character
        if (end - pos < 3 || d[pos + 1] != 'G') return -1;
        if (t->cursorRow() >= 24) return d[pos + 2] == '4' ? pos : -1;
        from = pos + 3;
    } else if (t->cursorRow() >= 24 && e.videomode == 3) {
        return pos;
    }
    // The last line of the text, written from the cursor or from column 0.
    qsizetype c = t->cursorColumn();
    for (qsizetype i = from; i < end; ++i) {
        const uchar ch = uchar(d[i]);
        if (ch == CRc || ch == LFc) {
            c = 0;
            from = i + 1;
            rowWhole = false;
        } else if (ch < 32) {
            return -1;  // other controls move the cursor their own way
        }
    }
    qsizetype len = end - from;
    const qsizetype cols = t->Columns();
    if (len == 0 || cols <= 0) return -1;
    if (c < 0) c = 0;
    // Where the wrapping of text output leaves the cursor, and whether the last piece
    // was written because it fitted (more text behind it would have wrapped one
    // character sooner); a piece taken whole at the start of a new row is the same
    // however much follows.
    bool fitted = false;
    if (rowWhole) {
        const qsizetype fill = qMin(len, qMax<qsizetype>(0, cols - c));
        c += fill;
        len -= fill;
    }
    while (len > 0) {
        if (cols < len + c) {
            const qsizetype n = cols - c - 1;
            if (n >= 1) {
                c += n;
                len -= n;
            } else {
                const qsizetype take = qMin(len, cols);
                c = take;
                len -= take;
            }
            fitted = false;
        } else {
            c += len;
            len = 0;
            fitted = true;
        }
    }
    // Only the character that reaches the row's end waits: what comes before it is
    // written the same either way.
    return fitted && c == cols ? end - 1 : -1;
}

QByteArray TerminalIdReply(bool guiMode) {
    const EMULMAIN& e = emul();
    QByteArray r = guiMode || e.dashdefault == 1 ? "QPT" : "QPM";
    if (e.hostversion >= 1)
        r += "V" + QByteArray::number(QORBIN_VERSION_MAJOR) + '.' + QByteArray::number(QORBIN_VERSION_MINOR) + '.' +
             QByteArray::number(QORBIN_VERSION_PATCH);
    r += CRc;
    return r;
}
