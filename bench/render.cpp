// Drawing host screens on the real Dataform (offscreen): a full drawing of a 200-item
// data screen (display items with buttons, prompts, reverse fields, boxes, the input
// field) and an in-place update of 10 items. Target: 16 ms or less per full drawing.
//   build/bench/bench_render
#include "core/emulmain.h"
#include "core/prompter.h"
#include "quietprompter.h"
#include "render/render.h"
#include "screen/screen.h"
#include "shell/dataform.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// One count for the whole run: nothing here sets boxes back to 0, so a later benchmark's "boxes"
// figure includes the earlier ones' boxes.
QuietPrompter quiet;

// The H number follows from the column and stays within 1 to 20: column 31 gives 1 + 31 % 20 =
// H12.
QByteArray item(const QByteArray& id, int col, int length, int row, int image, int link, const QByteArray& text) {
    return id + ',' + QByteArray::number(col) + ',' + QByteArray::number(length) + ',' + QByteArray::number(row) + ',' +
           QByteArray::number(image) + ',' + QByteArray::number(link) + ",,H" + QByteArray::number(1 + col % 20) +
           ",0,,,,,,,|" + text;
}

// Slot 1 holding a screen of n display items (a tenth with buttons), 20 prompts, 10
// reverse fields and a framed table.
void screen(int n) {
    EMULMAIN& e = emul();
    e.screennumber = 1;
    e.DATAON = true;
    e.screencolumns = 84;
    e.fieldkind = "1";
    e.fieldrow = 22;
    e.fieldcol = 40;
    e.fieldlength = 10;
    e.fieldwidth = 10;
    // The counts restart at 0 because the loop numbers its list entries with ++, so a second call
    // builds the same keys 1:1, 1:2 and so on.
    e.displaycount[1] = 0;
    e.itemcount[1] = 0;
    for (int i = 1; i <= n; ++i) {
        const QByteArray id = "D" + QByteArray::number(i);
        // Eight columns (1 to 71) by 24 rows hold 192 places, so with 200 items D193 to D200 fall
        // on the places of D1 to D8. The names stay distinct because they begin with the id.
        const int col = (i % 8) * 10 + 1, row = 1 + (i / 8) % 24;
        const QByteArray name = id + '-' + QByteArray::number(col) + '-' + QByteArray::number(row);
        e.displayitems.insert("1:" + name, item(id, col, 8, row, i % 10 == 0 ? 1 : 0, i % 10 == 5 ? 1 : 0, "Item " + QByteArray::number(i)));
        e.displaylist.insert("1:" + QByteArray::number(++e.displaycount[1]), name);
        e.itemlist.insert("1:" + QByteArray::number(++e.itemcount[1]), name);
    }
    // Names are appended below, so without the clear a second call would list each prompt twice.
    e.dimnames[1].clear();
    for (int i = 1; i <= 20; ++i) {
        const QByteArray name = "P" + QByteArray::number(i);
        e.dimitems.insert("1:" + name, "P,1,6," + QByteArray::number(i) + ",0,0,,0,0|Prompt:");
        e.dimnames[1] += name + '|';
    }
    e.reversecount[1] = 10;
    for (int i = 1; i <= 10; ++i) e.reverseitems.insert("1:" + QByteArray::number(i), "R,60,8," + QByteArray::number(i) + "|000" + QByteArray::number(i));
    e.graphicsgrid[1][2] = QByteArray("\xda\xc4\xc4\xc2\xc4\xc4\xbf").leftJustified(150, ' ');
    e.graphicsgrid[1][6] = QByteArray("\xc0\xc4\xc4\xc1\xc4\xc4\xd9").leftJustified(150, ' ');
}

void FullDrawing(benchmark::State& state) {
    screen(int(state.range(0)));
    EMULMAIN& e = emul();
    for (auto _ : state) {
        // A shown screen other than screennumber (1) asks for the full drawing, so it is set again
        // before each pass.
        e.shownscreen = 0;
        DisplayDataForm(0);
    }
    state.counters["boxes"] = quiet.boxes;
}
BENCHMARK(FullDrawing)->Arg(200)->Unit(benchmark::kMillisecond);

void InPlaceUpdate(benchmark::State& state) {
    screen(200);
    EMULMAIN& e = emul();
    e.shownscreen = 0;
    // The full drawing is done once outside the timed loop, which then measures updates alone.
    DisplayDataForm(0);
    for (auto _ : state) {
        e.itemcount[1] = int(state.range(0));  // the last items stored again
        e.shownscreen = e.screennumber;
        DisplayDataForm(0);
    }
    state.counters["boxes"] = quiet.boxes;
}
BENCHMARK(InPlaceUpdate)->Arg(10)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir config;
    // Set before the program's state and form are created; the directory object outlives app and
    // is removed when main returns.
    qputenv("QORBIN_CONFIG_DIR", config.path().toLocal8Bit());
    QApplication app(argc, argv);
    setPrompter(&quiet);
    resetEmul();
    InitSharedState();
    Dataform& d = dataform();
    d.AppWind->setGeometry(0, 0, 1008, 624);
    // 1008 by 624 pixels over 84 by 26 units makes each character cell 12 by 24 pixels; 84 matches
    // screencolumns.
    d.AppWind->setUserScale(84, 26);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
