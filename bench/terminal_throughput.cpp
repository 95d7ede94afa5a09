// Host bytes into the terminal's screen model (no painting), in bytes per second:
//   Wy60Pipeline     - terminalreceive cuts the tokens and hands them to wy60emulator;
//   Wy60Tokens       - wy60emulator alone on tokens cut beforehand;
//   LibvtermAlone    - libvterm fed the same screens as plain ANSI/UTF-8 bytes.
#include "app/emulmain.h"
#include "app/text8bit.h"
#include "link/terminalreceive.h"
#include "platform/termctl/termwind.h"
#include "terminal/terminal.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <vterm.h>

namespace {

// One host screen as a Wyse 60 host writes it: clear, addressed rows of text in normal,
// reverse and dim video, a box in line-drawing graphics, a status line.
struct Screens {
    QByteArray wyse;
    QByteArray ansi;
};

Screens makeScreens(int count) {
    Screens s;
    for (int n = 0; n < count; ++n) {
        s.wyse += "\x1b+   ";
        s.ansi += "\x1b[2J\x1b[H";
        for (int r = 0; r < 22; ++r) {
            const QByteArray text = QByteArray("Customer ") + QByteArray::number(10000 + r * 7 + n) +
                                    "  ACME SUPPLY CO.        Net 30   " + QByteArray::number(r * 113.25, 'f', 2);
            const char attr = r % 5 == 0 ? '4' : (r % 3 == 0 ? 'p' : '0');
            s.wyse += "\x1b=" + QByteArray(1, char(32 + r)) + QByteArray(1, char(32 + 2)) + "\x1bG" + attr + text;
            s.ansi += "\x1b[" + QByteArray::number(r + 1) + ";3H" +
                      (attr == '4' ? "\x1b[7m" : (attr == 'p' ? "\x1b[2m" : "\x1b[0m")) +
                      cp437ToString(text).toUtf8();
        }
        s.wyse += "\x1bG0\x1b=6(\x1bH\x02" "2::::::::::3\x1bH\x03";
        s.ansi += "\x1b[0m\x1b[23;9H" + cp437ToString("\xda\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xbf").toUtf8();
        s.wyse += "\x1b" "FReady\r";
        s.ansi += "\x1b[25;1HReady" + QByteArray(75, ' ');
    }
    return s;
}

void prepare() {
    resetEmul();
    InitSharedState();
    EMULMAIN& e = emul();
    e.termrows = 26;
    e.loginstate = 5;
    e.guimode = 0;
    e.termecho = 0;
    for (int style = 0; style < 4; ++style) {
        e.attrpalette[size_t(style)][1] = style == 3 ? 7 : 1;
        e.attrpalette[size_t(style)][2] = style == 3 ? 0 : 15;
    }
    resetTermwind();
    termwind();
}

void Wy60Pipeline(benchmark::State& state) {
    prepare();
    const QByteArray bytes = makeScreens(20).wyse;
    for (auto _ : state) {
        emul().receivebuffer = bytes;
        terminalreceive();
        benchmark::DoNotOptimize(termwind()->cursorColumn());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes.size());
}
BENCHMARK(Wy60Pipeline)->Unit(benchmark::kMicrosecond);

void Wy60Tokens(benchmark::State& state) {
    prepare();
    const QByteArray bytes = makeScreens(20).wyse;
    // Tokens as the cutter makes them: each escape sequence with the text after it.
    QList<QByteArray> tokens;
    qsizetype from = 0;
    while (from < bytes.size()) {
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
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes.size());
}
BENCHMARK(Wy60Tokens)->Unit(benchmark::kMicrosecond);

void ControlModelOnly(benchmark::State& state) {
    // The terminal control's model fed the ANSI form (its CP437 filter and libvterm).
    const Screens s = makeScreens(20);
    const QByteArray cp437 = stringToCp437(QString::fromUtf8(s.ansi));
    TermScreen screen(26, 80);
    for (auto _ : state) {
        screen.write(cp437);
        benchmark::DoNotOptimize(screen.cursorColumn());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * cp437.size());
}
BENCHMARK(ControlModelOnly)->Unit(benchmark::kMicrosecond);

void LibvtermAlone(benchmark::State& state) {
    const QByteArray bytes = makeScreens(20).ansi;
    VTerm* vt = vterm_new(26, 80);
    vterm_set_utf8(vt, 1);
    VTermScreen* screen = vterm_obtain_screen(vt);
    vterm_screen_reset(screen, 1);
    for (auto _ : state) {
        vterm_input_write(vt, bytes.constData(), size_t(bytes.size()));
        VTermPos pos;
        vterm_state_get_cursorpos(vterm_obtain_state(vt), &pos);
        benchmark::DoNotOptimize(pos);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes.size());
    vterm_free(vt);
}
BENCHMARK(LibvtermAlone)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
