// A dashboard refresh against the test host's gateway and database (the real driver
// manager and SQLite ODBC driver): 5,000 shortcuts, 5,000 history rows, 5,000 tasks,
// 100 key indicators and two 500-point charts. Counters: the longest gap between ticks of a
// 5 ms timer on the UI thread while the refresh runs (target: at most 50 ms), also
// with 250 ms added to every statement (10 indicators then); the refresh itself
// (target: under 1.5 s without the delay).
//   build/bench/bench_dashboard_load
#include "core/emulmain.h"
#include "core/prompter.h"
#include "core/timinglog.h"
#include "dashboard/dashboard.h"
#include "dashboard/dashdata.h"
#include "link/kezlogin.h"
#include "platform/odbc/odbcworker.h"
#include "platform/reportlist/reportlist.h"
#include "platform/uniobjects/uniobjects.h"
#include "quietprompter.h"
#include "shell/dataform.h"
#include "support/hostgateway.h"
#include "support/kezhost_process.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>

namespace {

// Measures how long a dashboard load takes and how long it keeps the UI thread from handling
// events. main starts a test host on scratch data, loads the dashboard once as OP1 and then writes
// rows for two made-up operators straight into the database. Each iteration selects one of them in
// the shared state, calls dashload and takes both figures from clocks around that call. The form's
// row counts are checked once, after the last iteration. The order is fixed: filling needs the
// first load, and the benchmarks need the filled rows.
QuietPrompter quiet;

// The operator's rows: BIG with 5,000 shortcuts, history rows and tasks (half of them
// past), indicators and two 500-point charts; SLOW the same with 50 of each and 10
// indicators.
void fillDatabase() {
    OdbcConnection c;
    c.open(DashConnectionString());
    // One transaction spans every insert; without it SQLite would commit each row on its own, and
    // there are over 15,000 of them.
    c.transaction();
    for (const char* op : {"BIG", "SLOW"}) {
        const QString o = QLatin1String(op);
        c.exec(QStringLiteral("INSERT INTO OPERATOR VALUES (?, ?, ?)"), {o, o, QString(o + QStringLiteral(" REF"))});
        // L and V name the label and value columns of BENCH_POINTS. The statements are only stored
        // as text here, so that table can be created further down.
        c.exec(QStringLiteral("INSERT INTO OPERATOR_DASHBOARD (Z_ID, OPERATOR, chart1, chart_type1, chart_sql1, "
                              "chart_sql_second1, chart_caption1, chartx1, charty1, chartx_second1, charty_second1, "
                              "charty_legend1, charty_second_legend1, chart2, chart_type2, chart_sql2, chart_caption2, "
                              "chartx2, charty2) VALUES (?, ?, 'Y', 'B', ?, ?, 'Bars', 'L', 'V', 'L', 'V', 'One', 'Two', "
                              "'Y', 'P', ?, 'Pie', 'L', 'V')"),
               {QString(o + QStringLiteral("*1")), o, QStringLiteral("SELECT L, V FROM BENCH_POINTS WHERE S = 1 ORDER BY N"),
                QStringLiteral("SELECT L, V FROM BENCH_POINTS WHERE S = 2 ORDER BY N"),
                QStringLiteral("SELECT L, V FROM BENCH_POINTS WHERE S = 3 ORDER BY N")});
        const bool big = o == QLatin1String("BIG");
        for (int i = 0; i < (big ? 5000 : 50); ++i) {
            const QString n = QString::number(i);
            // The operator name starts each key, so the same number can serve both operators:
            // BIG*7 and SLOW*7.
            c.exec(QStringLiteral("INSERT INTO OPERATOR_SHORTCUTS VALUES (?, ?, ?, ?, ?, ?, ?)"),
                   {QString(o + QLatin1Char('*') + n), QString(QStringLiteral("Shortcut ") + n), n, n, o, QString(QStringLiteral("M") + n), QString()});
            c.exec(QStringLiteral("INSERT INTO OPERATOR_HISTORY VALUES (?, ?, ?, ?, ?)"),
                   {QString(o + QLatin1Char('*') + n), o, QString(QStringLiteral("H") + n), QString(QStringLiteral("History ") + n),
                    QStringLiteral("2024-03-01 09:00:00")});
            // Days stop at 28, so the date exists in every month. Odd rows fall in 2099 and even
            // ones in 2001: i = 13 gives 02/14/2099 at 09:30 am, i = 12 gives 01/13/2001 at
            // 2:00pm. Every third row has the other time format, with a leading space.
            c.exec(QStringLiteral("INSERT INTO TASK_LISTS VALUES (?, ?, ?, ?, ?, 'N', ?)"),
                   {QString(o + QLatin1Char('T') + n), QString(QStringLiteral("Task ") + n),
                    QStringLiteral("%1/%2/%3").arg(i % 12 + 1, 2, 10, QLatin1Char('0')).arg(i % 28 + 1, 2, 10, QLatin1Char('0')).arg(i % 2 ? 2099 : 2001),
                    i % 3 ? QStringLiteral("09:30 am") : QStringLiteral(" 2:00pm"), o, QStringLiteral("OPEN")});
        }
        // Each indicator has a statement of its own, with i put into the text: i = 7 selects 7.5
        // as A.
        for (int i = 0; i < (big ? 100 : 10); ++i)
            c.exec(QStringLiteral("INSERT INTO OPERATOR_DASHBOARD_IND VALUES (?, ?, ?, ?, 'D', '', 'A', 'B', 'C', 'D')"),
                   {QString(o + QStringLiteral("*I") + QString::number(i)), o, QStringLiteral("KPI %1").arg(i),
                    QStringLiteral("SELECT %1.5 AS A, 2 AS B, 3 AS C, 4 AS D").arg(i)});
    }
    c.exec(QStringLiteral("CREATE TABLE BENCH_POINTS (S INTEGER, N INTEGER, L TEXT, V REAL)"));
    // Series 1 and 2 feed the bar chart with 500 points each, series 3 the pie with 20. The value
    // is i * 1.5 + s, so point 4 of series 2 is 8.
    for (int s = 1; s <= 3; ++s)
        for (int i = 0; i < (s == 3 ? 20 : 500); ++i)
            c.exec(QStringLiteral("INSERT INTO BENCH_POINTS VALUES (?, ?, ?, ?)"),
                   {s, i, QStringLiteral("P%1").arg(i), i * 1.5 + s});
    c.commit();
}

// One refresh with a 5 ms timer running; the longest gap between its ticks.
struct Run {
    double seconds = 0;
    double longestGapMs = 0;
};
// Ticks arrive only when dashload lets the event loop run on this thread, so a stretch of blocking
// work shows up as a long gap. dashdefault is set to 1 before every load because check takes any
// other value afterwards as a failure.
Run refresh(const QString& op) {
    emul().operatorcode = op;
    emul().dashdefault = 1;
    QElapsedTimer clock, sinceTick;
    qint64 longest = 0;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 gap = sinceTick.nsecsElapsed();
        if (gap > longest) {
            longest = gap;
            // Prints only when a gap beats the longest so far, with the tail of the timing log
            // folded onto one line to show what ran before it.
            if (qEnvironmentVariableIsSet("QORBIN_BENCH_WHERE"))
                std::fprintf(stderr, "gap %.1f ms after: %s\n", gap / 1e6,
                             timingLogText().right(70).replace("\r\n", " | ").constData());
        }
        // Restarted after the printing, so that its cost does not count towards the next gap.
        sinceTick.restart();
    });
    tick.start(5);
    clock.start();
    sinceTick.start();
    dashload(-1);
    // The stretch since the last tick is still open when dashload returns. If no tick fired at
    // all, this makes the whole load the gap: 300 ms without events gives 300, not 0.
    longest = std::max(longest, sinceTick.nsecsElapsed());
    return {clock.nsecsElapsed() / 1e9, longest / 1e6};
}

// Sees only what the last iteration left in the form. One count serves both lists because
// fillDatabase adds shortcuts and tasks in the same loop.
void check(benchmark::State& state, const QString& op, int rows) {
    if (dataform().dashcutlist->rowCount() != rows || dataform().dashtasklist->rowCount() != rows ||
        emul().dashdefault != 1)
        state.SkipWithError(("the refresh did not load: " + quiet.last.toStdString()).c_str());
    (void)op;
}

// The counters keep the worst of the three iterations, while the time the library reports is their
// average.
void Refresh(benchmark::State& state) {
    Run worst;
    for (auto _ : state) {
        const Run r = refresh(QStringLiteral("BIG"));
        worst.seconds = std::max(worst.seconds, r.seconds);
        worst.longestGapMs = std::max(worst.longestGapMs, r.longestGapMs);
        state.SetIterationTime(r.seconds);
    }
    check(state, QStringLiteral("BIG"), 5000);
    state.counters["refresh_s"] = worst.seconds;
    state.counters["ui_gap_ms"] = worst.longestGapMs;
}
BENCHMARK(Refresh)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

void RefreshSlowStatements(benchmark::State& state) {
    // The delay stays in force until it is set back, so it is cleared once the loop ends.
    odbc::setStatementDelay(250);
    Run worst;
    for (auto _ : state) {
        const Run r = refresh(QStringLiteral("SLOW"));
        worst.longestGapMs = std::max(worst.longestGapMs, r.longestGapMs);
        state.SetIterationTime(r.seconds);
    }
    odbc::setStatementDelay(0);
    check(state, QStringLiteral("SLOW"), 50);
    state.counters["ui_gap_ms"] = worst.longestGapMs;
}
BENCHMARK(RefreshSlowStatements)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // Qt reads the platform when QApplication is constructed, so this must come first; a platform
    // already set in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Declared before the host, so it is destroyed after it and the data folder outlives the
    // process using it.
    QTemporaryDir tmp;
    qputenv("QORBIN_CONFIG_DIR", tmp.filePath(QStringLiteral("config")).toLocal8Bit());
    qputenv("XDG_DATA_HOME", tmp.filePath(QStringLiteral("xdg")).toLocal8Bit());
    QApplication app(argc, argv);
    setPrompter(&quiet);
    resetEmul();
    InitSharedState();

    KezHostProcess host;
    const QString data = tmp.filePath(QStringLiteral("data"));
    // The copy comes first, and if it fails the host is not started.
    if (!KezHostProcess::copyDefaultData(data) || !host.start({QStringLiteral("--data"), data})) {
        std::fprintf(stderr, "kezhost did not start: %s\n", host.error().toLocal8Bit().constData());
        return 1;
    }
    dataform();
    setDefaultGatewayPort(host.port(QStringLiteral("gateway")));
    useHostGateway(host);
    useScratchFolders(tmp.path());
    EMULMAIN& e = emul();
    e.reportsfolder = QStringLiteral("\\\\REPORTS");
    // A first load fetches the DSN; then the bench rows go in.
    e.operatorcode = QStringLiteral("OP1");
    e.dashdefault = 1;
    dashload(-1);
    // Stops here on a failed load, before fillDatabase tries to open its own connection.
    if (emul().dashdefault != 1) {
        std::fprintf(stderr, "the first load failed: %s\n", quiet.last.toLocal8Bit().constData());
        return 1;
    }
    fillDatabase();

    benchmark::Initialize(&argc, argv);
    // Initialize has already removed the library's own flags from argv, so anything left over is
    // an unknown argument.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    host.stop();
    return 0;
}
