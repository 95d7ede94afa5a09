// The receive road under load, in one run.
//
// Terminal mode: a stream of typical Wyse 60 output (addressed screens in normal, dim and
// reverse video with a line-drawing box and a status line, then a scrolled report) goes
// through the hand-over (one notification holding the whole burst), terminalreceive,
// wy60emulator and the terminal control's screen model (the control is not shown, so
// nothing is painted); beside it libvterm alone is fed the same screens as ANSI/UTF-8.
// Each at 4 KB and at 4 MB; the 4 MB also as the socket gives it, in 4 KB reads.
//
// GUI mode: host data screens (query, load, items, display command) reach the hand-over
// in 4 KB reads while a data screen is shown with the end check on, so each screen is
// held until its ESC "ZZ" and then parsed in one piece. A small screen has 20 items, a
// large one 140 items and a pick grid of 5,000 cells.
//
// Host data is binary-clean: the same road on two streams dense in data bytes 255 (each
// doubled on the wire as IAC IAC), the screens with a 255 in every tenth place of their
// text, and nothing but bytes 255 (as `tr '\000' '\377'` on the host gives them), each at
// 4 KB and 4 MB: the cost of a read is linear in its length whatever it holds.
//
// A burst over a real link: the test host sends 3 MB of short lines (as `yes` gives
// them) over Telnet on loopback; the program's road drains them to the terminal (shown,
// painted as it goes) and, beside it, a raw socket reader reads the same from the same
// service. Both are timed from the connection request to the closing mark.
//
// The summary at the end gives bytes per second, the terminal road against libvterm,
// the large-to-small cost per byte in both modes and for the streams dense in 255, the
// burst against the raw reader and the message loop's share, each with its target.
#include "core/emulmain.h"
#include "core/prompter.h"
#include "core/text8bit.h"
#include "core/ui.h"
#include "link/handover.h"
#include "link/receiveroad.h"
#include "link/session.h"
#include "link/terminalreceive.h"
#include "platform/termctl/termwind.h"
#include "quietprompter.h"
#include "screen/screen.h"
#include "support/kezhost_process.h"
#include "terminal/terminal.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <vterm.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Every benchmark runs 5 times (QORBIN_BENCH_REPETITIONS, e.g. 1 under callgrind) and
// reports mean, median, spread and the fastest run; the summary reads the fastest (the
// least disturbed on a shared machine). In the "_min" rows the times are the fastest;
// the rate columns there are the lowest of each, so read rates from the summary.
void repeated(benchmark::internal::Benchmark* b) {
    const int n = qEnvironmentVariableIntValue("QORBIN_BENCH_REPETITIONS");
    b->Unit(benchmark::kMicrosecond)->Repetitions(n > 0 ? n : 5)->ReportAggregatesOnly(true);
    b->ComputeStatistics("min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); });
}

// Bytes taken per iteration, for the summary's cost per byte.
void bytesPerIteration(benchmark::State& state, double bytes) {
    state.SetBytesProcessed(int64_t(bytes));
    state.counters["bytes"] = benchmark::Counter(bytes, benchmark::Counter::kAvgIterations);
}

// ---- terminal mode ------------------------------------------------------------------

struct Stream {
    QByteArray wyse;
    QByteArray ansi;
};

// One block of about 4 KB: a full screen, then 40 report lines scrolled up.
void appendBlock(Stream& s, int n, bool dense255 = false) {
    // With dense255 every tenth byte of the screen's text is a data byte 255 (doubled).
    auto text255 = [dense255](const QByteArray& t) {
        if (!dense255) return t;
        QByteArray out;
        for (qsizetype i = 0; i < t.size(); ++i) out += i % 10 == 9 ? QByteArray("\xff\xff", 2) : t.mid(i, 1);
        return out;
    };
    s.wyse += "\x1b+   ";
    s.ansi += "\x1b[2J\x1b[H";
    for (int r = 0; r < 22; ++r) {
        const QByteArray text = QByteArray("Customer ") + QByteArray::number(10000 + r * 7 + n % 1000) +
                                "  ACME SUPPLY CO.        Net 30   " + QByteArray::number(r * 113.25, 'f', 2);
        const char attr = r % 5 == 0 ? '4' : (r % 3 == 0 ? 'p' : '0');
        s.wyse += "\x1b=" + QByteArray(1, char(32 + r)) + QByteArray(1, char(32 + 2)) + "\x1bG" + attr + text255(text);
        s.ansi += "\x1b[" + QByteArray::number(r + 1) + ";3H" +
                  (attr == '4' ? "\x1b[7m" : (attr == 'p' ? "\x1b[2m" : "\x1b[0m")) + cp437ToString(text).toUtf8();
    }
    s.wyse += "\x1bG0\x1b=6(\x1bH\x02" "2::::::::::3\x1bH\x03";
    s.ansi += "\x1b[0m\x1b[23;9H" + cp437ToString("\xda\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xbf").toUtf8();
    s.wyse += "\x1b" "FReady\r";
    s.ansi += "\x1b[25;1HReady" + QByteArray(75, ' ');
    // The report: the cursor to the last text row, then lines that scroll the screen.
    s.wyse += "\x1b=7 ";
    s.ansi += "\x1b[24;1H";
    for (int l = 0; l < 40; ++l) {
        const QByteArray line = QByteArray::number(100000 + n * 24 + l) + "  INV " + QByteArray::number(5000 + l) +
                                "  2026-12-17  WIDGET, BLUE, LARGE    " + QByteArray::number(l * 37.5, 'f', 2) +
                                "\r\n";
        s.wyse += text255(line);
        s.ansi += line;
    }
}

// Whole blocks, as near the size asked for as they come (4 KB: one block).
Stream makeStream(qsizetype bytes) {
    Stream s;
    for (int n = 0; s.wyse.size() < bytes - 512; ++n) appendBlock(s, n);
    return s;
}

const Stream& stream(qsizetype bytes) {
    static std::map<qsizetype, Stream> made;
    auto it = made.find(bytes);
    if (it == made.end()) it = made.emplace(bytes, makeStream(bytes)).first;
    return it->second;
}

// The streams dense in 255 (Wyse form only): kind 1 the screens with a 255 in every
// tenth place of their text, kind 2 nothing but data bytes 255.
const QByteArray& stream255(int kind, qsizetype bytes) {
    static std::map<std::pair<int, qsizetype>, QByteArray> made;
    auto it = made.find({kind, bytes});
    if (it == made.end()) {
        Stream s;
        if (kind == 1)
            for (int n = 0; s.wyse.size() < bytes - 512; ++n) appendBlock(s, n, true);
        else
            s.wyse = QByteArray(bytes, char(0xff));
        it = made.emplace(std::pair{kind, bytes}, s.wyse).first;
    }
    return it->second;
}

QuietPrompter prompter;

// A fresh shared state, logged in, with the counting prompter.
EMULMAIN& freshState() {
    setPrompter(&prompter);
    prompter.boxes = 0;
    resetEmul();
    InitSharedState();
    EMULMAIN& e = emul();
    e.loginstate = 5;
    e.termecho = 0;
    return e;
}

void terminalState() {
    EMULMAIN& e = freshState();
    e.termrows = 26;
    e.guimode = 0;
    for (int style = 0; style < 4; ++style) {
        e.attrpalette[size_t(style)][1] = style == 3 ? 7 : 1;
        e.attrpalette[size_t(style)][2] = style == 3 ? 0 : 15;
    }
    resetTermwind();
    termwind();
}

void loopCounters(benchmark::State& state, const DoEventsStats& before) {
    const DoEventsStats& now = doEventsStats();
    state.counters["loop_runs"] = benchmark::Counter(double(now.calls - before.calls), benchmark::Counter::kAvgIterations);
    state.counters["loop_ns"] = benchmark::Counter(double(now.nanoseconds - before.nanoseconds),
                                                   benchmark::Counter::kAvgIterations);
}

// One read of the whole stream per iteration through the terminal road, which must use it up.
void runTerminalRoad(benchmark::State& state, const QByteArray& bytes) {
    for (auto _ : state) {
        receiveText(bytes);
        benchmark::DoNotOptimize(termwind()->cursorColumn());
    }
    if (!emul().receivebuffer.isEmpty() || !emul().HOLDTEXT.isEmpty() || prompter.boxes)
        state.SkipWithError("stream not used up");
    bytesPerIteration(state, double(state.iterations()) * double(bytes.size()));
}

void TerminalRoad(benchmark::State& state) {
    terminalState();
    const QByteArray& bytes = stream(state.range(0)).wyse;
    const DoEventsStats before = doEventsStats();
    runTerminalRoad(state, bytes);
    loopCounters(state, before);
}
BENCHMARK(TerminalRoad)->Name("terminal/road")->Arg(4 << 10)->Arg(4 << 20)->Apply(repeated);

// The road on the streams dense in 255, in one read.
void TerminalRoad255(benchmark::State& state) {
    terminalState();
    runTerminalRoad(state, stream255(int(state.range(0)), state.range(1)));
}
BENCHMARK(TerminalRoad255)
    ->Name("terminal/road_255")
    ->ArgNames({"kind", "bytes"})
    ->Args({1, 4 << 10})
    ->Args({1, 4 << 20})
    ->Args({2, 4 << 10})
    ->Args({2, 4 << 20})
    ->Apply(repeated);

// The same 4 MB when the socket gives it in reads of 4 KB (a hand-over per read).
void TerminalRoadInReads(benchmark::State& state) {
    terminalState();
    const QByteArray& bytes = stream(state.range(0)).wyse;
    QList<QByteArray> reads;
    for (qsizetype p = 0; p < bytes.size(); p += 4096) reads << bytes.mid(p, 4096);
    const DoEventsStats before = doEventsStats();
    for (auto _ : state) {
        for (const QByteArray& r : reads) receiveText(r);
        benchmark::DoNotOptimize(termwind()->cursorColumn());
    }
    if (!emul().receivebuffer.isEmpty() || !emul().HOLDTEXT.isEmpty() || prompter.boxes)
        state.SkipWithError("stream not used up");
    bytesPerIteration(state, double(state.iterations()) * double(bytes.size()));
    loopCounters(state, before);
}
BENCHMARK(TerminalRoadInReads)->Name("terminal/road_in_reads")->Arg(4 << 20)->Apply(repeated);

// wy60emulator alone, on the tokens the cutter makes (each escape sequence with the
// text after it).
void TerminalInterpreter(benchmark::State& state) {
    terminalState();
    const QByteArray& bytes = stream(state.range(0)).wyse;
    QList<QByteArray> tokens;
    for (qsizetype from = 0; from < bytes.size();) {
        qsizetype next = bytes.indexOf('\x1b', from + 1);
        if (next < 0) next = bytes.size();
        tokens << bytes.mid(from, next - from);
        from = next;
    }
    for (auto _ : state) {
        for (const QByteArray& t : tokens) {
            emul().worktext = t;
            wy60emulator();
        }
        benchmark::DoNotOptimize(termwind()->cursorColumn());
    }
    bytesPerIteration(state, double(state.iterations()) * double(bytes.size()));
}
BENCHMARK(TerminalInterpreter)->Name("terminal/interpreter")->Arg(4 << 10)->Apply(repeated);

// The terminal control's model alone, fed the ANSI form as CP437 bytes.
void TerminalModel(benchmark::State& state) {
    const QByteArray cp437 = stringToCp437(QString::fromUtf8(stream(state.range(0)).ansi));
    TermScreen screen(26, 80);
    for (auto _ : state) {
        screen.write(cp437);
        benchmark::DoNotOptimize(screen.cursorColumn());
    }
    bytesPerIteration(state, double(state.iterations()) * double(cp437.size()));
}
BENCHMARK(TerminalModel)->Name("terminal/model")->Arg(4 << 10)->Apply(repeated);

void LibvtermAlone(benchmark::State& state) {
    const QByteArray& bytes = stream(state.range(0)).ansi;
    VTerm* vt = vterm_new(26, 80);
    vterm_set_utf8(vt, 1);
    VTermScreen* screen = vterm_obtain_screen(vt);
    vterm_screen_reset(screen, 1);
    for (auto _ : state) {
        // In reads of 4 KB, as a terminal takes them from its socket (libvterm needs
        // stack room for a whole write).
        for (qsizetype p = 0; p < bytes.size(); p += 4096)
            vterm_input_write(vt, bytes.constData() + p, size_t(qMin<qsizetype>(4096, bytes.size() - p)));
        VTermPos pos;
        vterm_state_get_cursorpos(vterm_obtain_state(vt), &pos);
        benchmark::DoNotOptimize(pos);
    }
    bytesPerIteration(state, double(state.iterations()) * double(bytes.size()));
    vterm_free(vt);
}
BENCHMARK(LibvtermAlone)->Name("terminal/libvterm")->Arg(4 << 10)->Arg(4 << 20)->Apply(repeated);

// ---- GUI mode -----------------------------------------------------------------------

const QByteArray ESC("\x1b");
const QByteArray EOT("\x04");
const QByteArray ZZ("\x1bZZ");

QByteArray at(int row, int col) { return ESC + '=' + char(row + 31) + char(col + 31); }
QByteArray cmd(char letter, const QByteArray& rest) { return ESC + "H" + EOT + letter + rest; }

struct GuiScreen {
    QByteArray query;  // answered before the host goes on
    QByteArray body;   // load, items, display command
    int items = 0;
};

// A data screen: labels, grid cells (a pick grid of gridCells cells, 5 to a row), prompts,
// reverse fields, two box lines and the display command.
GuiScreen makeScreen(const QByteArray& name, int labels, int gridCells, int prompts, int fields) {
    GuiScreen g;
    g.query = cmd('Q', "x" + name + EOT) + ZZ;
    QByteArray s = "\x1a\r" + cmd('S', "x" + name + EOT) + cmd('F', EOT);
    s += ESC + "G0";
    for (int i = 0; i < labels; ++i) {
        const int row = 1 + i % 22, col = 1 + (i / 22) * 12;
        s += at(row + 1, col + 1) + "D" + QByteArray::number(i) + ',' + QByteArray::number(col) + ",10," +
             QByteArray::number(row) + ",0,0,,0,0,,,,,,,|Label " + QByteArray::number(i) + "\r\n";
    }
    for (int i = 0; i < gridCells; ++i)
        s += at(2 + i % 20, 70) + "L,1," + QByteArray::number(i / 5) + ',' + QByteArray::number(i % 5) + "|" +
             QByteArray::number(100000 + i * 17) + " ITEM";
    s += ESC + "Gp";
    for (int i = 0; i < prompts; ++i)
        s += at(2 + i % 22, 40) + "I" + QByteArray::number(i) + ",39,8," + QByteArray::number(1 + i % 22) +
             ",0,0,,0,0|Prompt " + QByteArray::number(i) + EOT + "help";
    s += ESC + "G4";
    for (int i = 0; i < fields; ++i)
        s += at(3 + i, 50) + "R" + QByteArray::number(i) + ",49,6," + QByteArray::number(2 + i) + "|" +
             QByteArray(6, 'x');
    s += ESC + "[02;01H" + "\xda" + QByteArray(78, '\xc4') + "\xbf";
    s += ESC + "[24;01H" + "\xc0" + QByteArray(78, '\xc4') + "\xd9";
    s += cmd('G', "2" + EOT) + ZZ;
    g.body = s;
    g.items = labels + gridCells + prompts + fields + 2;
    return g;
}

void guiState() {
    EMULMAIN& e = freshState();
    e.guimode = 1;
    e.CHECKZZ = 1;
    e.DATAON = true;  // a data screen is shown: each screen is held until its ESC "ZZ"
}

// The host's output as the socket gives it: reads of at most 4 KB.
void deliver(const QByteArray& text) {
    constexpr qsizetype Read = 4096;
    for (qsizetype p = 0; p < text.size(); p += Read) receiveText(text.mid(p, Read));
}

void GuiScreens(benchmark::State& state) {
    guiState();
    const bool large = state.range(0) != 0;
    // A ring of screen names, so that slots are handed out and wiped as in a session.
    QList<GuiScreen> screens;
    for (int i = 0; i < 16; ++i) {
        const QByteArray name = "SCREEN" + QByteArray::number(i) + "$";
        screens << (large ? makeScreen(name, 140, 5000, 30, 10) : makeScreen(name, 12, 0, 4, 2));
    }
    const DoEventsStats before = doEventsStats();
    qsizetype n = 0, bytes = 0;
    for (auto _ : state) {
        const GuiScreen& s = screens.at(n++ % screens.size());
        deliver(s.query);
        deliver(s.body);
        bytes += s.query.size() + s.body.size();
    }
    if (!emul().receivebuffer.isEmpty() || !emul().HOLDTEXT.isEmpty() || prompter.boxes)
        state.SkipWithError("screen not modelled");
    state.counters["screens/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["items"] = screens.front().items;
    bytesPerIteration(state, double(bytes));
    loopCounters(state, before);
}
BENCHMARK(GuiScreens)->Name("gui/screen")->ArgName("large")->Arg(0)->Arg(1)->Apply(repeated);

// ---- a burst over a real link -------------------------------------------------------

constexpr qsizetype BurstBytes = 3 << 20;
const QByteArray BurstMark = "DRAINED";

// The test host playing a scenario on every connection: the burst of short lines, the
// mark (addressed to row 1), then it waits for the client to close.
struct BurstHost {
    KezHostProcess host;
    QTemporaryDir dir;
    QString error;
    bool ok = false;
    BurstHost() {
        // "y" CR LF, escaped in the scenario: three bytes on the wire each
        QByteArray lines;
        lines.reserve(BurstBytes / 3 * 7 + 8);
        for (qsizetype sent = 0; sent < BurstBytes; sent += 3) lines += "y\\r\\n";
        QFile f(dir.filePath(QStringLiteral("burst.txt")));
        if (!f.open(QIODevice::WriteOnly)) {
            error = QStringLiteral("no scenario file");
            return;
        }
        f.write("send \"" + lines + "\"\nsend \"\\e=!!" + BurstMark + "\"\nexpect-close\n");
        f.close();
        ok = host.start({QStringLiteral("--scenario"), f.fileName(), QStringLiteral("--step-seconds"),
                         QStringLiteral("120")});
        if (!ok) error = host.error();
    }
};

BurstHost& burstHost() {
    static BurstHost h;
    return h;
}

// Waits, letting the message loop run, until done() or ten minutes passed.
bool pump(const std::function<bool()>& done) {
    QElapsedTimer bound;
    bound.start();
    while (!done()) {
        if (bound.elapsed() > 600000) return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    return true;
}

// From the first byte read to the mark: a plain socket reading what arrives.
void BurstRawReader(benchmark::State& state) {
    BurstHost& h = burstHost();
    if (!h.ok) {
        state.SkipWithError(h.error.toUtf8().constData());
        return;
    }
    for (auto _ : state) {
        QTcpSocket s;
        QElapsedTimer clock;
        QByteArray tail;
        qint64 got = 0;
        bool seen = false;
        QObject::connect(&s, &QTcpSocket::readyRead, [&] {
            const QByteArray b = s.readAll();
            got += b.size();
            tail = QByteArray(tail + b).right(64);
            seen = tail.contains(BurstMark);
        });
        clock.start();
        s.connectToHost(QStringLiteral("127.0.0.1"), h.host.port(QStringLiteral("telnet")));
        if (!pump([&] { return seen; })) {
            state.SkipWithError("the raw reader did not get the mark");
            return;
        }
        state.SetIterationTime(clock.nsecsElapsed() / 1e9);
        s.disconnectFromHost();
        bytesPerIteration(state, double(got));
    }
}
BENCHMARK(BurstRawReader)->Name("burst/raw_reader")->UseManualTime()->Iterations(1)->Apply(repeated);

// From the first byte handed over to the mark on the terminal: session 1 over Telnet, the
// receive road and the terminal control with the program's history of 2,000 rows, shown
// (painted when the message loop runs).
void BurstDrain(benchmark::State& state) {
    BurstHost& h = burstHost();
    if (!h.ok) {
        state.SkipWithError(h.error.toUtf8().constData());
        return;
    }
    for (auto _ : state) {
        terminalState();
        termwind()->setScrollbackRows(2000);  // the history the program keeps
        termwind()->resize(800, 600);
        termwind()->show();
        createsession(1);
        QElapsedTimer clock;
        qint64 got = 0;
        linkHandoverTap() = [&](const QByteArray& t) { got += t.size(); };
        setprotocol(QStringLiteral("Telnet"), 1);
        clock.start();
        tconnect(1, QStringLiteral("127.0.0.1"), h.host.port(QStringLiteral("telnet")));
        const bool drained = pump([] { return termwind()->screen().rowText(1).contains(BurstMark); });
        const double seconds = clock.nsecsElapsed() / 1e9;
        linkHandoverTap() = nullptr;
        dconnect(1);
        sessionTable().clear();
        if (!drained) {
            state.SkipWithError("the mark never reached the terminal");
            return;
        }
        state.SetIterationTime(seconds);
        bytesPerIteration(state, double(got));
    }
}
BENCHMARK(BurstDrain)->Name("burst/drain")->UseManualTime()->Iterations(1)->Apply(repeated);

// ---- summary ------------------------------------------------------------------------

// Keeps each run's cost per byte and prints the summary after the table.
class SummaryReporter : public benchmark::ConsoleReporter {
public:
    struct Result {
        double nsPerByte = 0;
        double bytesPerSecond = 0;
        double screensPerSecond = 0;
        double loopNs = 0;
        double iterationNs = 0;
        double loopRuns = 0;
        double medianNs = 0;
    };
    std::map<std::string, Result> results;

    explicit SummaryReporter(OutputOptions options) : ConsoleReporter(options) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            if (r.error_occurred || r.run_type != Run::RT_Aggregate) continue;
            auto counter = [&](const char* name) {
                const auto it = r.counters.find(name);
                return it == r.counters.end() ? 0.0 : double(it->second);
            };
            const double ns = r.GetAdjustedRealTime() * 1e3;  // microseconds per iteration
            const std::string& args = r.run_name.args;
            Result& out = results[r.run_name.function_name + (args.empty() ? "" : "/" + args)];
            if (r.aggregate_name == "min") {
                const double bytes = counter("bytes");
                out.iterationNs = ns;
                out.nsPerByte = bytes > 0 ? ns / bytes : 0;
                out.bytesPerSecond = ns > 0 ? bytes * 1e9 / ns : 0;
                out.screensPerSecond = ns > 0 ? 1e9 / ns : 0;
            } else if (r.aggregate_name == "median") {
                out.loopNs = counter("loop_ns");
                out.loopRuns = counter("loop_runs");
                out.medianNs = ns;
            }
        }
    }

    const Result* get(const std::string& name) const {
        const auto it = results.find(name);
        return it == results.end() ? nullptr : &it->second;
    }

    void printSummary() const {
        std::FILE* f = stdout;
        std::fprintf(f, "\nSummary of the receive road (fastest run of each)\n");
        auto mbs = [](const Result* r) { return r ? r->bytesPerSecond / 1e6 : 0.0; };
        const Result* road4k = get("terminal/road/4096");
        const Result* road4m = get("terminal/road/4194304");
        const Result* reads4m = get("terminal/road_in_reads/4194304");
        const Result* vt4k = get("terminal/libvterm/4096");
        const Result* vt4m = get("terminal/libvterm/4194304");
        const Result* guiS = get("gui/screen/large:0");
        const Result* guiL = get("gui/screen/large:1");
        bool allMet = true;
        int checked = 0;
        auto verdict = [&](bool met) {
            allMet = allMet && met;
            ++checked;
            return met ? "met" : "MISSED";
        };
        if (road4k && road4m && vt4k && vt4m) {
            std::fprintf(f, "  terminal road      4 KB: %7.2f MB/s   4 MB: %7.2f MB/s   (MB = 10^6 bytes)\n",
                         mbs(road4k), mbs(road4m));
            if (reads4m) std::fprintf(f, "  terminal road, 4 MB in 4 KB reads:        %7.2f MB/s\n", mbs(reads4m));
            std::fprintf(f, "  libvterm alone     4 KB: %7.2f MB/s   4 MB: %7.2f MB/s\n", mbs(vt4k), mbs(vt4m));
            const double vs4k = road4k->nsPerByte / vt4k->nsPerByte;
            const double vs4m = road4m->nsPerByte / vt4m->nsPerByte;
            std::fprintf(f, "  road / libvterm cost per byte   4 KB: %.2fx   4 MB: %.2fx   (target <= 1.3): %s\n", vs4k,
                         vs4m, verdict(vs4k <= 1.3 && vs4m <= 1.3));
            const double ratio = road4m->nsPerByte / road4k->nsPerByte;
            std::fprintf(f, "  terminal large/small cost per byte: %.2f   (target < 1.5): %s\n", ratio,
                         verdict(ratio < 1.5));
            const double share = road4m->medianNs > 0 ? road4m->loopNs / road4m->medianNs : 0;
            std::fprintf(f, "  message loop in the 4 MB burst: %.0f runs, %.2f%% of the time\n", road4m->loopRuns,
                         share * 100);
        }
        const char* kinds[] = {"", "a 255 in every tenth place", "nothing but 255"};
        for (int kind = 1; kind <= 2; ++kind) {
            const std::string base = "terminal/road_255/kind:" + std::to_string(kind) + "/bytes:";
            const Result* small = get(base + "4096");
            const Result* large = get(base + "4194304");
            if (!small || !large) continue;
            const double ratio = large->nsPerByte / small->nsPerByte;
            std::fprintf(f, "  255-dense road (%s)  4 KB: %7.2f MB/s   4 MB: %7.2f MB/s   large/small cost per byte: %.2f   (target < 1.5): %s\n",
                         kinds[kind], mbs(small), mbs(large), ratio, verdict(ratio < 1.5));
        }
        if (guiS && guiL) {
            std::fprintf(f, "  GUI small screen: %8.0f screens/s %7.2f MB/s   (target >= 17000 screens/s): %s\n",
                         guiS->screensPerSecond, mbs(guiS), verdict(guiS->screensPerSecond >= 17000));
            std::fprintf(f, "  GUI large screen: %8.0f screens/s %7.2f MB/s\n", guiL->screensPerSecond, mbs(guiL));
            const double ratio = guiL->nsPerByte / guiS->nsPerByte;
            std::fprintf(f, "  GUI large/small cost per byte: %.2f   (target < 1.5): %s\n", ratio, verdict(ratio < 1.5));
            const double share = guiL->medianNs > 0 ? guiL->loopNs / guiL->medianNs : 0;
            std::fprintf(f, "  message loop per large screen: %.1f runs, %.2f%% of the time\n", guiL->loopRuns,
                         share * 100);
        }
        const Result* raw = get("burst/raw_reader");
        const Result* drain = get("burst/drain");
        if (raw && drain && raw->iterationNs > 0) {
            const double ratio = drain->iterationNs / raw->iterationNs;
            std::fprintf(f, "  burst of 3 MB short lines over Telnet: drained to the terminal in %.0f ms, raw reader %.0f ms: %.2fx   (target <= 2): %s\n",
                         drain->iterationNs / 1e6, raw->iterationNs / 1e6, ratio, verdict(ratio <= 2));
        }
        if (checked) std::fprintf(f, "  targets: %s\n", allMet ? "all met" : "not all met");
        std::fflush(f);
    }
};

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Colours only on a terminal and unless --benchmark_color=false was given.
    bool colour = isatty(fileno(stdout)) != 0;
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--benchmark_color=false") == 0) colour = false;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    SummaryReporter reporter(colour ? benchmark::ConsoleReporter::OO_Defaults
                                    : benchmark::ConsoleReporter::OO_Tabular);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printSummary();
    benchmark::Shutdown();
    return 0;
}
