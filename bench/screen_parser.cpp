// Full host screens (about 200 items: labels, prompts, reverse fields, grid cells, box
// lines) from host bytes through guiemulator into the screen model.
#include "app/emulmain.h"
#include "app/prompter.h"
#include "link/terminalreceive.h"
#include "screen/screen.h"

#include <QApplication>
#include <benchmark/benchmark.h>

namespace {
const QByteArray ESC("\x1b");
const QByteArray EOT("\x04");

QByteArray at(int row, int col) { return ESC + '=' + char(row + 31) + char(col + 31); }
QByteArray cmd(char letter, const QByteArray& rest) { return ESC + "H" + EOT + letter + rest; }

// One data screen as the host sends it: the query (answered before the host goes on),
// then the screen clear, load, list reset, the items, and the display command.
QByteArray hostQuery(const QByteArray& name) { return cmd('Q', "x" + name + EOT); }
QByteArray hostScreen(const QByteArray& name) {
    QByteArray s = "\x1a\r" + cmd('S', "x" + name + EOT) + cmd('F', EOT);
    s += ESC + "G0";
    for (int i = 0; i < 140; ++i) {
        const int row = 1 + i % 22, col = 1 + (i / 22) * 12;
        s += at(row + 1, col + 1) + "D" + QByteArray::number(i) + ',' + QByteArray::number(col) + ",10," +
             QByteArray::number(row) + ",0,0,,0,0,,,,,,,|Label " + QByteArray::number(i) + "\r\n";
    }
    for (int i = 0; i < 20; ++i)
        s += at(2 + i, 70) + "L," + QByteArray::number(1 + i % 3) + ',' + QByteArray::number(i) + ",2|" +
             QByteArray::number(i * 17);
    s += ESC + "Gp";
    for (int i = 0; i < 30; ++i)
        s += at(2 + i % 22, 40) + "I" + QByteArray::number(i) + ",39,8," + QByteArray::number(1 + i % 22) +
             ",0,0,,0,0|Prompt " + QByteArray::number(i) + EOT + "help";
    s += ESC + "G4";
    for (int i = 0; i < 10; ++i)
        s += at(3 + i, 50) + "R" + QByteArray::number(i) + ",49,6," + QByteArray::number(2 + i) + "|" +
             QByteArray(6, 'x');
    s += ESC + "[02;01H" + "\xda" + QByteArray(78, '\xc4') + "\xbf";
    s += ESC + "[24;01H" + "\xc0" + QByteArray(78, '\xc4') + "\xd9";
    s += cmd('G', "2" + EOT);
    return s;
}

// Cuts before every ESC, as the receive road cuts host tokens.
QList<QByteArray> tokens(const QByteArray& s) {
    QList<QByteArray> out;
    qsizetype start = 0;
    for (qsizetype p = s.indexOf('\x1b', 1); p >= 0; p = s.indexOf('\x1b', p + 1)) {
        out << s.mid(start, p - start);
        start = p;
    }
    out << s.mid(start);
    return out;
}

// A failure report would wait for an answer: count it and go on.
class CountingPrompter : public Prompter {
public:
    int boxes = 0;
    int msgBox(const QString&, int, const QString&) override {
        ++boxes;
        return vbIgnore;
    }
    std::optional<QString> inputBox(const QString&, const QString&, const QString&, bool) override {
        ++boxes;
        return std::nullopt;
    }
};
CountingPrompter prompter;

void freshState() {
    setPrompter(&prompter);
    prompter.boxes = 0;
    resetEmul();
    InitSharedState();
    EMULMAIN& e = emul();
    e.guimode = 1;
    e.loginstate = 5;
    e.termecho = 0;
    e.CHECKZZ = 0;
}

void BM_ScreenTokensThroughGuiemulator(benchmark::State& state) {
    freshState();
    // The query and the screen come in two hand-overs (the host waits for the answer).
    const QByteArray screen = hostQuery("ORDER$ENTRY") + hostScreen("ORDER$ENTRY");
    const QList<QByteArray> toks = tokens(hostQuery("ORDER$ENTRY")) + tokens(hostScreen("ORDER$ENTRY"));
    for (auto _ : state) {
        for (const QByteArray& t : toks) {
            emul().worktext = t;
            guiemulator();
        }
    }
    if (emul().displaycount[emul().screennumber] != 140 || prompter.boxes) state.SkipWithError("screen not modelled");
    state.counters["screens/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["items"] = 200;
    state.SetBytesProcessed(qint64(state.iterations()) * screen.size());
}
BENCHMARK(BM_ScreenTokensThroughGuiemulator);

// The same screen through the receive pipeline (token cutting included), over a ring
// of screen names so that slots are handed out and wiped.
void BM_ScreenBytesThroughReceivePipeline(benchmark::State& state) {
    freshState();
    QList<QPair<QByteArray, QByteArray>> screens;
    for (int i = 0; i < 60; ++i) {
        const QByteArray name = "SCREEN" + QByteArray::number(i) + "$";
        screens << qMakePair(hostQuery(name), hostScreen(name));
    }
    qsizetype n = 0, bytes = 0;
    for (auto _ : state) {
        const auto& s = screens.at(n++ % screens.size());
        emul().receivebuffer = s.first;
        terminalreceive();
        emul().receivebuffer = s.second;
        terminalreceive();
        bytes += s.first.size() + s.second.size();
    }
    if (emul().displaycount[emul().screennumber] != 140 || prompter.boxes) state.SkipWithError("screen not modelled");
    state.counters["screens/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_ScreenBytesThroughReceivePipeline);
}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
