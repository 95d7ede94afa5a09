// The product lookup on 100,000 products (the real Dataform, offscreen):
//  - FilterProdRows per keystroke: one word, all words with "+", a begins-with box and
//    a box over two columns. Target: 30 ms or less.
//  - prodload to the first shown rows over the real driver manager and SQLite ODBC
//    driver, on a database the test host builds (kezhost --lookup-rows 100000
//    --build-db). Target: 200 ms or less. Its counters give the bytes held per loaded
//    row (target: 300 or less) beside the raw text bytes per row.
//  - the sales history of one customer with 100,000 sales (loadsales, the fill and the
//    filter) to the first shown rows over the same driver. Target: 200 ms or less; the
//    bytes held per row beside, and the refill over all 100,000 rows. The SQLite ODBC
//    driver streams only statements without parameters: with the customer bound it reads
//    the whole result before the first row (load_ms), which this bench therefore shows.
//  - The customer lookup on 100,000 customers: FilterCustRows per keystroke with all
//    words ("a+b") within 30 ms; CustLoad to its first painted rows over the real driver
//    within 200 ms.
//   build/bench/bench_lookups
#include "core/emulmain.h"
#include "lookups/custlookup.h"
#include "lookups/lookuplayout.h"
#include "lookups/lookuprecordset.h"
#include "lookups/lookups.h"
#include "lookups/prodlookup.h"
#include "lookups/saleslookup.h"
#include "platform/commandbars/commandbars.h"
#include "platform/uniobjects/uniobjects.h"
#include "shell/dataform.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <functional>
#include <vector>

#include "quietprompter.h"

namespace {

constexpr int Products = 100000;

QuietPrompter quiet;

// Products rows of generated text in the fields named, complete at open: row(i, next)
// makes record i, next() drawing from a fixed pseudo-random sequence that starts at seed.
class GeneratedRecordSet : public LookupRecordSet {
public:
    GeneratedRecordSet(std::initializer_list<const char*> names, quint32 firstSeed) : seed(firstSeed) {
        for (const char* n : names) cols.push_back(OdbcColumn{QLatin1String(n), 12, 0});
    }
    void open(const QByteArray&, const QList<QByteArray>&) override {
        store.reset(int(cols.size()));
        quint32 s = seed;
        const std::function<quint32()> next = [&] { return (s = s * 1664525u + 1013904223u) >> 8; };
        for (int i = 1; i <= Products; ++i)
            for (const QByteArray& c : row(i, next)) store.addCell(c, false);
    }
    const RowStore& rows() const override { return store; }
    const QVector<OdbcColumn>& fields() const override { return cols; }

protected:
    virtual std::vector<QByteArray> row(int i, const std::function<quint32()>& next) const = 0;

private:
    quint32 seed;
    RowStore store;
    QVector<OdbcColumn> cols;
};

// Generated products in the default layout's eleven fields.
class GeneratedRows : public GeneratedRecordSet {
public:
    GeneratedRows()
        : GeneratedRecordSet({"Product", "Description", "Description2", "Disc", "Available", "OnHand", "Vendor", "StkUM",
                              "Qty", "Mfg", "PC"},
                             7) {}

protected:
    std::vector<QByteArray> row(int i, const std::function<quint32()>& next) const override {
        static const char* const words[] = {"WIDGET", "NUT", "SCREW", "WASHER", "PIPE", "VALVE", "FLANGE", "CLAMP"};
        const QByteArray code = "G" + QByteArray::number(i).rightJustified(6, '0');
        const QByteArray desc = i % 10 == 0 ? QByteArray("BOLT HEX " + QByteArray::number(next() % 50))
                                            : QByteArray(QByteArray(words[next() % 8]) + ' ' + QByteArray::number(next() % 99));
        return {code, desc, "SIZE " + QByteArray::number(next() % 20), "N",
                QByteArray::number(int(next() % 11) - 5), QByteArray::number(next() % 1000),
                "V" + QByteArray::number(next() % 400), "EA", "1", "M-" + QByteArray::number(i),
                "HW"};
    }
};

CommandBar* prodBar() { return dataform().YarProdBar->activeMenuBar(); }

bool waitFor(const std::function<bool()>& done, int ms) {
    QDeadlineTimer t(ms);
    while (!done() && !t.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

// Loads the generated products once.
void loadGenerated() {
    static bool loaded = false;
    if (loaded) return;
    loaded = true;
    setLookupRecordSetFactory([] { return std::make_unique<GeneratedRows>(); });
    EMULMAIN& e = emul();
    e.layoutrecord.clear();
    e.prodloaded = 0;
    prodload();
    // Box 1 "Product" begins-with; the boxes are Product, Vendor, Mfg, PC, Description.
    UniDynArray l(e.layoutrecord);
    l.SetValue(layoutattr::ProdModes, 1, "B");
    e.layoutrecord = l.Text();
    setLookupRecordSetFactory(nullptr);
}

// Types texts into the bar's boxes, one keystroke each, and filters.
void Filter(benchmark::State& state, int position, std::vector<QString> keystrokes) {
    loadGenerated();
    for (int p = 3; p <= 15; p += 2) prodBar()->control(p)->setText(QString());
    size_t i = 0;
    int rows = 0;
    for (auto _ : state) {
        prodBar()->control(position)->setText(keystrokes[i++ % keystrokes.size()]);
        FilterProdRows();
        rows = dataform().prodgrid->rowCount();
    }
    prodBar()->control(position)->setText(QString());
    state.counters["rows"] = rows;
}

void FilterOneWord(benchmark::State& s) { Filter(s, 11, {"B", "BO", "BOL", "BOLT"}); }
void FilterAllWords(benchmark::State& s) { Filter(s, 11, {"BOLT+", "BOLT+H", "BOLT+HE", "BOLT+HEX"}); }
void FilterBeginsWith(benchmark::State& s) { Filter(s, 3, {"G", "G0", "G00", "G001"}); }
void FilterAnyWordTwoColumns(benchmark::State& s) { Filter(s, 11, {"NUT", "NUT S", "NUT SI", "NUT SIZE 1"}); }
BENCHMARK(FilterOneWord)->Unit(benchmark::kMillisecond);
BENCHMARK(FilterAllWords)->Unit(benchmark::kMillisecond);
BENCHMARK(FilterBeginsWith)->Unit(benchmark::kMillisecond);
BENCHMARK(FilterAnyWordTwoColumns)->Unit(benchmark::kMillisecond);

QString sqliteDriver() {
    for (const char* c : {"/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so", "/usr/lib/aarch64-linux-gnu/odbc/libsqlite3odbc.so",
                          "/usr/lib/odbc/libsqlite3odbc.so", "/usr/local/lib/libsqlite3odbc.so"})
        if (QFileInfo::exists(QLatin1String(c))) return QLatin1String(c);
    return {};
}

// The database and its file DSN, made once.
QString odbcDsn(QString* why) {
    static QTemporaryDir dir;
    static QString dsn;
    if (!dsn.isEmpty()) return dsn;
    const QString driver = sqliteDriver();
    if (driver.isEmpty()) {
        *why = QStringLiteral("the SQLite ODBC driver is not installed");
        return {};
    }
    const QString db = dir.filePath(QStringLiteral("kez.db"));
    QProcess host;
    host.start(QStringLiteral(KEZHOST_BIN), {QStringLiteral("--lookup-rows"), QString::number(Products),
                                             QStringLiteral("--build-db"), db});
    if (!host.waitForFinished(120000) || host.exitCode() != 0) {
        *why = QStringLiteral("kezhost could not build the database: ") + QString::fromLocal8Bit(host.readAllStandardError());
        return {};
    }
    QFile f(dir.filePath(QStringLiteral("KEZ.DSN")));
    if (!f.open(QIODevice::WriteOnly)) return {};
    f.write("[ODBC]\r\nDRIVER=" + driver.toLocal8Bit() + "\r\nDATABASE=" + db.toLocal8Bit() + "\r\nStepAPI=1\r\n");
    dsn = f.fileName();
    return dsn;
}

// The shared state given the generated database's DSN and its login; false (the
// benchmark skipped) when there is none.
bool useOdbcDsn(benchmark::State& state) {
    QString why;
    const QString dsn = odbcDsn(&why);
    if (dsn.isEmpty()) {
        state.SkipWithError(why.toStdString().c_str());
        return false;
    }
    EMULMAIN& e = emul();
    e.dsnfile = dsn;
    e.odbcuser = QStringLiteral("kez");
    e.odbcpassword = QStringLiteral("kezpw");
    return true;
}

void ProdloadFirstRows(benchmark::State& state) {
    if (!useOdbcDsn(state)) return;
    EMULMAIN& e = emul();
    for (int p = 3; p <= 15; p += 2) prodBar()->control(p)->setText(QString());
    int first = 0;
    size_t held = 0, text = 0;
    int total = 0;
    double layoutMs = 0;
    for (auto _ : state) {
        e.prodloaded = 0;
        e.layoutrecord.clear();
        QElapsedTimer lt;
        lt.start();
        SelectLookupLayout();
        layoutMs = double(lt.nsecsElapsed()) / 1e6;
        e.layoutrecord.clear();
        QElapsedTimer t;
        t.start();
        prodload();
        first = dataform().prodgrid->rowCount();
        state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
        state.PauseTiming();
        waitFor([&] { return e.prodloaded == 1; }, 120000);
        const LookupRecordSet* rs = prodLookup().RSPROD.get();
        total = rs ? rs->recordCount() : 0;
        if (rs) {
            held = rs->rows().bytesUsed();
            text = 0;
            for (int r = 0; r < total; ++r)
                for (int c = 0; c < rs->rows().columnCount(); ++c) text += size_t(rs->rows().cell(r, c).size());
        }
        state.ResumeTiming();
    }
    state.counters["first_pass_rows"] = first;
    state.counters["layout_ms"] = layoutMs;
    state.counters["rows"] = total;
    state.counters["bytes_per_row"] = total ? double(held) / total : 0;
    state.counters["text_bytes_per_row"] = total ? double(text) / total : 0;
}
BENCHMARK(ProdloadFirstRows)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

void SalesLoadFirstRows(benchmark::State& state) {
    if (!useOdbcDsn(state)) return;
    EMULMAIN& e = emul();
    // The built-in layout: sixteen sales columns, sorted by the date column "LastSale".
    e.layoutrecord = lookupDefaultLayoutText();
    e.lookupcustomer = "D000001";
    e.hostversion = 15;
    for (int p = 3; p <= 15; p += 2) prodBar()->control(p)->setText(QString());
    ReportList* grid = dataform().Sales4Grid;
    int first = 0, total = 0;
    size_t held = 0;
    double loadMs = 0, fillMs = 0, refillMs = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        loadsales();
        loadMs = double(t.nsecsElapsed()) / 1e6;
        yarprod_filtersales();
        FilterSalesRows();
        first = grid->rowCount();
        state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
        fillMs = double(t.nsecsElapsed()) / 1e6 - loadMs;
        state.PauseTiming();
        waitFor([&] { return grid->rowCount() == Products; }, 120000);
        total = grid->rowCount();
        if (const LookupRecordSet* rs = salesLookup().RSSALES.get())
            held = rs->rows().bytesUsed() + size_t(rs->recordCount()) * sizeof(int);
        // The fill and filter the completion runs over every row (typed, sorted by date).
        QElapsedTimer r;
        r.start();
        yarprod_filtersales();
        FilterSalesRows();
        refillMs = double(r.nsecsElapsed()) / 1e6;
        state.ResumeTiming();
    }
    state.counters["first_pass_rows"] = first;
    state.counters["load_ms"] = loadMs;
    state.counters["fill_ms"] = fillMs;
    state.counters["refill_all_ms"] = refillMs;
    state.counters["rows"] = total;
    state.counters["bytes_per_row"] = total ? double(held) / total : 0;
}
BENCHMARK(SalesLoadFirstRows)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

// Generated customers in the default layout's seven fields.
class GeneratedCustomers : public GeneratedRecordSet {
public:
    GeneratedCustomers() : GeneratedRecordSet({"Customer", "Name", "Address1", "City", "ST", "Zip", "Phone"}, 11) {}

protected:
    std::vector<QByteArray> row(int i, const std::function<quint32()>& next) const override {
        const QByteArray n = QByteArray::number(i);
        return {"D" + n.rightJustified(6, '0'),
                (i % 10 == 0 ? "BOLT SUPPLY " : "CUSTOMER ") + n,
                QByteArray::number(next() % 999) + " MAIN ST",
                "CITY " + QByteArray::number(next() % 50),
                "IL",
                "6" + QByteArray::number(next() % 10000).rightJustified(4, '0'),
                "555-" + QByteArray::number(next() % 10000).rightJustified(4, '0')};
    }
};

CommandBar* custBar() { return dataform().YarCustBar->activeMenuBar(); }

// The Name box (box 2) over 100,000 generated customers, all words.
void FilterCustRowsAllWords(benchmark::State& state) {
    static const bool loaded = [] {
        setLookupRecordSetFactory([] { return std::make_unique<GeneratedCustomers>(); });
        EMULMAIN& e = emul();
        e.layoutrecord.clear();
        e.custloaded = 0;
        CustLoad();
        setLookupRecordSetFactory(nullptr);
        return true;
    }();
    (void)loaded;
    const std::vector<QString> keystrokes = {"B", "BO", "BOLT", "BOLT+", "BOLT+S", "BOLT+SUP", "BOLT+SUPPLY"};
    size_t i = 0;
    int rows = 0;
    for (auto _ : state) {
        custBar()->control(5)->setText(keystrokes[i++ % keystrokes.size()]);
        FilterCustRows();
        rows = dataform().custgrid->rowCount();
    }
    custBar()->control(5)->setText(QString());
    state.counters["rows"] = rows;
}
BENCHMARK(FilterCustRowsAllWords)->Unit(benchmark::kMillisecond);

// CustLoad over the real driver until its first rows are painted.
void CustLoadFirstPaintedRows(benchmark::State& state) {
    if (!useOdbcDsn(state)) return;
    EMULMAIN& e = emul();
    for (int p = 3; p <= 15; p += 2) custBar()->control(p)->setText(QString());
    ReportList* g = dataform().custgrid;
    g->resize(900, 400);
    int first = 0, total = 0;
    size_t held = 0;
    for (auto _ : state) {
        e.custloaded = 0;
        e.layoutrecord.clear();
        QElapsedTimer t;
        t.start();
        CustLoad();
        g->viewport()->repaint();
        first = g->rowCount();
        state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
        state.PauseTiming();
        const LookupRecordSet* rs = codeLookup(CodeLookupKind::Customer).rs.get();
        waitFor([&] { return rs && g->rowCount() == rs->recordCount() && rs->recordCount() >= Products; }, 120000);
        total = g->rowCount();
        held = rs ? rs->rows().bytesUsed() + size_t(total) * sizeof(int) * 2 : 0;
        state.ResumeTiming();
    }
    state.counters["first_pass_rows"] = first;
    state.counters["rows"] = total;
    state.counters["bytes_per_row"] = total ? double(held) / total : 0;
}
BENCHMARK(CustLoadFirstPaintedRows)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir config;
    qputenv("QORBIN_CONFIG_DIR", config.path().toLocal8Bit());
    QApplication app(argc, argv);
    setPrompter(&quiet);
    resetEmul();
    InitSharedState();
    dataform();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
