// The same host bytes give the same terminal however the network cuts them into reads:
// each stream of the table goes through the receive hand-over in one read, one byte at
// a time, in random reads (fixed seeds) and, when short, in two reads cut at every
// place, and the screen text, cursor, status line, function-key labels, print job and
// what went back to the host must all agree.
#include "terminal_fixture.h"

#include "link/handover.h"
#include "link/receiveroad.h"

#include <QFile>
#include <QRandomGenerator>
#include "qorbin_sourcedir.h"

namespace {

struct Outcome {
    QList<QByteArray> rows;  // rows 0..23
    QByteArray status;       // row 24
    QByteArray row25;
    int row = 0, col = 0;
    QStringList labels;
    QByteArray printbuffer;
    int printing = 0, printtransparent = 0;
    QByteArray sent;  // to the host: Telnet answers, identity reply
    QByteArray history;  // the rows scrolled off the top
    QByteArray colours;  // fore, back and reverse of every cell


    bool operator==(const Outcome&) const = default;
};

void PrintTo(const Outcome& o, std::ostream* os) {
    *os << "cursor " << o.row << "," << o.col << "\n";
    for (int r = 0; r < o.rows.size(); ++r)
        if (!o.rows[r].trimmed().isEmpty()) *os << r << ": [" << o.rows[r].toStdString() << "]\n";
    *os << "status [" << o.status.toStdString() << "]\n25: [" << o.row25.toStdString() << "]\nlabels ["
        << o.labels.join(QLatin1Char('|')).toStdString() << "]\nprint " << o.printing << o.printtransparent << " ["
        << o.printbuffer.left(80).toStdString() << "] " << o.printbuffer.size() << "\nsent ["
        << o.sent.toHex(' ').toStdString() << "]\nhistory " << o.history.size() << " bytes, last rows ["
        << o.history.right(3 * 82).toStdString() << "]\ncolours " << qHash(o.colours) << "\n";
}

QByteArray demoOutput() {
    QFile f(QStringLiteral(QORBIN_SOURCE_DIR "/tests/terminal/data/kezhost_demo_wy60.bin"));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QByteArray report(int bytes) {
    QByteArray r;
    for (int line = 1; r.size() < bytes; ++line)
        r += "REPORT LINE " + QByteArray::number(line).rightJustified(4, '0') + QByteArray(40, '.') + "\r\n";
    return r.left(bytes);
}

}  // namespace

class SplitReadsTest : public TerminalTest {
protected:
    void SetUp() override {
        TerminalTest::SetUp();
        makeDataform();
        // No scheduler: an ended print job is kept in printbuffer and reported once.
        ASSERT_TRUE(useNoPrintServer());
    }
    void TearDown() override {
        useDefaultPrintServer();
        TerminalTest::TearDown();
    }

    void fresh(int historyRows = 0) {
        resetTermwind();
        term()->setScrollbackRows(historyRows);
        term()->show();
        term()->setForeColor(NormalFore);
        term()->setBackColor(NormalBack);
        EMULMAIN& e = emul();
        e.HOLDTEXT.clear();
        e.receivebuffer.clear();
        receiveRoad().resetAll();
        e.guimode = 0;
        e.loginstate = 5;
        e.graphicsmode = 0;
        e.videomode = 1;
        e.printing = e.printtransparent = 0;
        e.printbuffer.clear();
        e.account.clear();
        for (int b = 1; b <= 2; ++b)
            for (int i = 1; i <= fkeybar->bar(b)->count(); ++i) fkeybar->bar(b)->control(i)->setCaption(QString());
        clearSent();
    }

    Outcome feed(const QByteArray& stream, const QList<qsizetype>& cuts, bool prints, int historyRows = 0) {
        fresh(historyRows);
        if (prints) prompts.expectMsg(QStringLiteral("The Printer Name you typed wasn't recognized."));
        qsizetype from = 0;
        for (qsizetype to : cuts) {
            receiveText(stream.mid(from, to - from));
            from = to;
        }
        receiveText(stream.mid(from));
        Outcome o;
        for (int r = 0; r < 24; ++r) o.rows << row(r);
        o.status = row(24);
        o.row25 = row(25);
        o.row = term()->cursorRow();
        o.col = term()->cursorColumn();
        for (int b = 1; b <= 2; ++b)
            for (int i = 1; i <= fkeybar->bar(b)->count(); ++i) o.labels << fkeybar->bar(b)->control(i)->caption();
        const EMULMAIN& e = emul();
        o.printbuffer = e.printbuffer;
        o.printing = e.printing;
        o.printtransparent = e.printtransparent;
        o.sent = sent();
        o.history = term()->screen().historyText();
        const TermScreen& screen = term()->screen();
        for (int r = 0; r < screen.rows(); ++r)
            for (int c = 0; c < screen.columns(); ++c) {
                const TermScreen::Cell cell = screen.cell(r, c);
                o.colours += char(cell.fore + 1);
                o.colours += char(cell.back + 1);
                o.colours += char(cell.reverse);
            }
        return o;
    }
};

TEST_F(SplitReadsTest, SameScreenHoweverTheReadsFall) {
    const QByteArray demo = demoOutput();
    ASSERT_FALSE(demo.isEmpty()) << "the recorded demo output is missing";
    struct Stream {
        const char* name;
        QByteArray bytes;
        bool prints = false;
        int history = 0;  // rows of history kept
    };
    const QByteArray iac("\xff", 1);
    QByteArray dense;  // data 255 (IAC IAC) every few bytes, with commands and sequences
    for (int i = 0; i < 400; ++i)
        dense += (i % 50 == 0 ? "\x1b=" + QByteArray(1, char(33 + i / 50)) + "!" : QByteArray()) + "ab" + iac + iac +
                 (i % 9 == 0 ? iac + "\xf1" : QByteArray()) + "c";
    // Lines that scroll the screen many times over, of every length up to a whole row, blank
    // ones among them, in dim video; then the screen's own scrolling region.
    QByteArray scrolling = "\x1b=7 \x1bGp";
    for (int i = 0; i < 180; ++i)
        scrolling += QByteArray::number(i) + QByteArray(i * 7 % (i < 120 ? 76 : 82), char('a' + i % 26)) +
                     (i % 13 == 0 ? "\r\n\r\n" : "\r\n");
    scrolling += "\x1bG0end";
    const QList<Stream> streams = {
        {"kezhost's Wyse 60 demo", demo},
        {"status line", "\x1b=%%abc\x1b" "FKEZ DEMO  Account:DEMO  Customer inquiry\rnext\x1b=&&more"},
        {"labels by sequence",
         "\x1bz0HELP\r\x1bz7BACK\r\x1bzPSHIFT ONE\r\x1bz)\r\x1bz0~tip only\r\x1b=!!after"},
        {"label row in reverse video", "\x1b=95\x1bG4F3 LABEL\x1bG0\x1b=8!\x1bG4KEY ONE\x1bG0\x1b=!!x"},
        {"long label row", "\x1b=8!\x1bG4" + QByteArray(2500, 'L') + "\x1bG0\x1b=!!x"},
        {"cursor addressing, both forms", "\x1b=!!X\x1b" "a10R20CY\x1b" "a3R5CZ\x1b=7Olast\x1b" "a100R300Cclamped"},
        {"graphics", "\x1bH\x02" "2::::3\x1bH\x03\x1b=\"!\x1bH\x02" "6  6\x1bH\x03\x1b=#!\x1bH\x02" "1::::5\x1bH\x03"
                     "\x1b=$!plain 2::3"},
        {"attributes", "\x1bG4rev\x1bG0 \x1bG1dim\x1bG0 \x1bG8under\x1bGpdimmer\x1bG0\x1b=$!end"},
        {"transparent print", "before\x1b[?5i\x12" "line one\r\nline two\r\n\x1b=!!in print\x1b[?4iafter", true},
        {"print capture of a long report", "x\x1b" "d#" + report(3600) + "\x1b[?4iy", true},
        {"an 81-character line", QByteArray(81, 'a') + "\r\n" + QByteArray(80, 'b') + "\r\n" + QByteArray(79, 'c') + "d"},
        {"Telnet commands inside text", "ab" + iac + iac + "cd" + iac + "\xf1" "ef\x1b=" + iac + "\xfb\x01" "%(g" +
                                            iac + "\xfd\x18" "h\x1b" "FSTA" + iac + "\xfa\x18\x01" + iac +
                                            "\xf0TUS\ri" + iac + iac + "j"},
        {"data 255 every few bytes", dense},
        // A sequence that drops its whole token drops the text behind it up to the next
        // ESC, also when that text comes in a later read (an FF in it ends the drop).
        {"ESC c and a letter", "ab\x1b" "cDabc\x1b=!!x\x1b" "c\x1b=\"!y"},
        {"text of dropped tokens", "\x1b" "cDabcdef\x1b" "d/abcdef\x1b" "0xyz\r\nmore\x1b'q\x0c" "rest\x1b=#!end"},
        {"label sequence without a key, dropped host command", "\x1bz(abc def\x1b=!!x\x1bH\x04Wabc\x03" "def\x1b=\"!y"},
        // Graphics translate a token from its start, its sequence included.
        {"text after ESC H ETX", "\x1bH\x02" "2\x1bH\x03rst 01\x1b=\"!\x1bH\x02rst 2\x1bH\x03z\x1b=#!q"},
        // A bare LF, VT or BS behind text of its token is inside the text (LF ends the line,
        // VT moves down); a SUB clears the screen before any of its token is shown.
        {"LF, VT and BS behind text", "hello\nworld\x1b=%%abc\vdef\x1b=((ghi\x08jk\x1bG4rev\nx\x1bG0"},
        {"SUB behind addressed text", "\x1b=%%hello\x1aworld"},
        {"SUB behind lines of text", "one\r\ntwo three\x1a" "four\r\nfive"},
        {"lines scrolling the screen", scrolling},
        {"lines scrolling the screen into a history", scrolling, false, 60},
        {"lines scrolling the screen into a long history", scrolling, false, 2000},
        {"lines in a scrolling region", "\x1b[3;20r" + scrolling, false, 60},
        {"lines in origin mode", "\x1b[?6h" + scrolling},
    };
    for (const Stream& s : streams) {
        SCOPED_TRACE(s.name);
        const Outcome whole = feed(s.bytes, {}, s.prints, s.history);
        QList<qsizetype> everyByte;
        for (qsizetype i = 1; i < s.bytes.size(); ++i) everyByte << i;
        EXPECT_EQ(feed(s.bytes, everyByte, s.prints, s.history), whole) << "one byte per read";
        if (s.bytes.size() <= 200) {
            for (qsizetype at = 1; at < s.bytes.size(); ++at)
                EXPECT_EQ(feed(s.bytes, {at}, s.prints, s.history), whole) << "two reads, cut at " << at;
        }
        for (quint32 seed = 1; seed <= 12; ++seed) {
            QRandomGenerator rng(seed);
            QList<qsizetype> cuts;
            for (qsizetype at = 0;;) {
                at += 1 + rng.bounded(seed % 3 == 0 ? 64 : 9);
                if (at >= s.bytes.size()) break;
                cuts << at;
            }
            EXPECT_EQ(feed(s.bytes, cuts, s.prints, s.history), whole) << "seed " << seed;
        }
    }
}

// The issue's two reproductions, checked by what they show.
TEST_F(SplitReadsTest, CutSequenceAndLongCapture) {
    // ESC "=" in one read, its address and text in the next.
    Outcome o = feed("\x1b=!!X", {2}, false);
    EXPECT_EQ(o.rows[1].mid(1, 1), "X");
    EXPECT_EQ(o.rows[0].trimmed(), "");
    // A report of 3,600 bytes after ESC "d#" in one read is captured whole.
    const QByteArray r = report(3600);
    o = feed("\x1b" "d#" + r, {}, false);
    EXPECT_EQ(o.printbuffer, r);
    EXPECT_EQ(o.printtransparent, 1);
    for (const QByteArray& line : o.rows) EXPECT_EQ(line.trimmed(), "") << "nothing of it is shown";
}

// An unfinished sequence waits for its rest, however long that takes (the clock releases
// only text that is complete; see the link's pauses test).
TEST_F(SplitReadsTest, UnfinishedSequenceWaitsForItsRest) {
    fresh();
    receiveText("\x1b" "Fno CR here");
    EXPECT_EQ(rowTrimmed(0), "") << "held for the next read";
    EXPECT_EQ(row(24).trimmed(), "");
    receiveText(" yet\r");
    EXPECT_EQ(row(24).trimmed(), "no CR here yet");
    EXPECT_EQ(rowTrimmed(0), "");
}

