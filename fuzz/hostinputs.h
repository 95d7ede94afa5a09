#pragma once
// One input through the readers of the host database's replies, as their fuzz programs
// run them; the regression tests replay kept inputs through the same functions. The
// program's database client talks to the in-process gateway of gatewaypeer.h.
//
//   gateway       the first byte picks an operation; the rest is what the gateway sends
//                 back, byte for byte (cut into one reply per request).
//   host_records  the first byte picks a reader; the rest is a record or subroutine reply
//                 that a well-behaved gateway serves.
//   lookup_layout the first byte picks where the layout record is found and how it is
//                 read; the rest is the record.
#include "gatewaypeer.h"
#include "readerinputs.h"

#include "core/apperror.h"
#include "core/emulmain.h"
#include "core/errors.h"
#include "core/prompter.h"
#include "core/text8bit.h"
#include "core/timinglog.h"
#include "hostdb/hostdb.h"
#include "link/hostsessions.h"
#include "link/kezlogin.h"
#include "lookups/custlookup.h"
#include "lookups/lookupfilter.h"
#include "lookups/lookuplayout.h"
#include "lookups/prodlookup.h"
#include "lookups/saleslookup.h"
#include "platform/odbc/odbc.h"
#include "platform/uniobjects/uniobjects.h"
#include "shell/dataform.h"
#include "shell/sqllogpane.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

namespace fuzzhost {

// The database password of every run: no message, error or connection text of a reader
// may show it.
inline const QString Password = QStringLiteral("Fz-secret-9417");

// A text that may reach the operator or a log.
inline void check(const QString& text) {
    if (text.contains(Password)) {
        std::fprintf(stderr, "the password was shown: %s\n", qPrintable(text));
        std::abort();
    }
}

// The operator of a run: every error box is answered Ignore (the operation goes on with
// its next step), every question No or Cancel, every input box cancelled. What was shown
// is checked for the password.
class Operator : public Prompter {
public:
    Operator() { setPrompter(this); }
    ~Operator() override { setPrompter(nullptr); }
    int msgBox(const QString& text, int buttons, const QString&) override {
        check(text);
        switch (buttons & 7) {
        case vbAbortRetryIgnore: return vbIgnore;
        case vbYesNo:
        case vbYesNoCancel: return vbNo;
        case vbOKCancel:
        case vbRetryCancel: return vbCancel;
        default: return vbOK;
        }
    }
    std::optional<QString> inputBox(const QString& prompt, const QString&, const QString&, bool) override {
        check(prompt);
        return std::nullopt;
    }
};

// A failure of the database client that reached its caller: one of its own numbers (or
// the operations' missing object, 91), with a description.
inline void checkClientError(const AppError& e) {
    check(e.description);
    const bool known = (e.number >= unierr::NotConnected && e.number <= unierr::BadCertificate) ||
                       e.number == errnum::ObjectNotSet;
    if (!known || e.description.trimmed().isEmpty()) {
        std::fprintf(stderr, "unclear failure %d: %s\n", e.number, qPrintable(e.description));
        std::abort();
    }
}

inline QString scratch() {
    static QTemporaryDir dir;
    return dir.path();
}

// The state every input starts from: the login form names the in-process gateway; the
// database user, password and account are set; the folders lie in scratch.
inline void freshState() {
    fuzzgw::Peer& peer = fuzzgw::Peer::instance();
    setGatewayPlainOnLoopback(true);
    setGatewayTimeoutMs(5000);
    EMULMAIN& e = emul();
    e.odbcuser = QStringLiteral("kez");
    e.odbcpassword = Password;
    e.account = QStringLiteral("KEZ");
    e.operatorcode = QStringLiteral("OP1");
    e.hostuser = QStringLiteral("kez");
    e.lookupcustomer = "C100";
    e.debugon = 0;
    e.workfolder = scratch() + QStringLiteral("/work");
    e.docsfolder = scratch() + QStringLiteral("/docs");
    e.dsnfile = e.docsfolder + QStringLiteral("/Reports/KEZ.ODBC.DSN");
    e.reportsfolder = QStringLiteral("\\\\REPORTS");
    QDir().mkpath(e.workfolder);
    QDir().mkpath(e.docsfolder + QStringLiteral("/Reports"));
    KezLogin& l = kezLogin();
    // make_seeds.py points the client at the test host's gateway to record its replies.
    const QString real = qEnvironmentVariable("QORBIN_FUZZ_GATEWAY");
    l.txthostname->setText(real.isEmpty() ? QStringLiteral("127.0.0.1:%1").arg(peer.port()) : real);
    l.odbcusername->setText(e.odbcuser);
    l.odbcpassword->setText(e.odbcpassword);
    l.txtaccount->setText(e.account);
    l.unidkpath->setText(scratch() + QStringLiteral("/UniDK"));
    QDir().mkpath(scratch() + QStringLiteral("/UniDK/Config"));
    // Merges of earlier inputs are not kept: each input starts from no uci.config.
    QFile::remove(scratch() + QStringLiteral("/UniDK/Config/uci.config"));
    // Nor timing lines: those waiting for a Dataform that is not there, and the timing
    // log of a loaded one (a log that grows with every input slows the runs, and each
    // input would then end holding more than it began with, which costs a leak check).
    (void)takePendingTimingLines();
    if (dataformLoaded() && dataform().sqllog) dataform().sqllog->setText({});
}

// A local file to upload.
inline QString uploadFile() {
    const QString path = scratch() + QStringLiteral("/upload.txt");
    if (!QFileInfo::exists(path)) {
        QFile f(path);
        if (f.open(QIODevice::WriteOnly)) f.write("a picture\n");
    }
    return path;
}

// The host's ODBC records as the test host serves them (its templates filled in).
inline void addOdbcRecords(fuzzgw::Account& a) {
    auto& reports = a.files["FORM.ARCHIVE,REPORTS"];
    reports["uci.config.kez"] = "<KEZ>\nDBMSTYPE = UNIVERSE\nnetwork = TCP/IP\nservice = uvserver\nhost = 127.0.0.1\n";
    reports["KEZ.ODBC.SHORT.DSN"] = "[ODBC]\nDRIVER=/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so\n"
                                    "DATABASE=/tmp/kez.db\nDESCRIPTION=Kez host tables\nStepAPI=1\n";
    reports["KEZ.ODBC.DSN"] = reports["KEZ.ODBC.SHORT.DSN"];
}

}  // namespace fuzzhost

// ---- gateway: whatever the gateway sends back

namespace fuzzhost {

enum class GatewayRoad {
    Session,     // the client objects themselves: connect, read, block reads and writes, a call
    ReadRecord,  // readuvrecord
    Copy,        // copyuvfile of the file DSN (the driver-name rewrite)
    CopyRandom,  // copyuvfilerand
    ReadSeq,     // readuvseqrecord
    Save,        // saveuvfile
    Price,       // getprice
    Sessions,    // getsessions
    Version,     // gethostversion
    Release,     // gethostrelease
    WebEvent,    // WEBEVENT
    CheckOdbc,   // Checkodbc: two copies and the merge
    TestConnect, // the about box's connection test
    Count
};

inline void runSessionRoad() {
    UniSession s;
    s.HostName = kezLogin().txthostname->text();
    s.username = emul().odbcuser;
    s.Password = Password;
    s.AccountPath = emul().account;
    if (!s.Connect()) {
        if (s.Error() == 0 || s.IsActive()) std::abort();
        return;
    }
    auto attempt = [](const std::function<void()>& fn) {
        try {
            fn();
        } catch (const AppError& e) {
            checkClientError(e);
        }
    };
    attempt([&] {
        if (std::unique_ptr<UniFile> f = s.OpenFile("OPERATOR")) {
            f->RecordId = "OP1";
            f->Read();
            (void)f->Record().FieldCount();
        }
    });
    attempt([&] {
        std::unique_ptr<UniSequentialFile> q = s.OpenSequential("FORM.ARCHIVE,REPORTS", "KEZ.ODBC.DSN", false);
        if (!q) return;
        // Asked sizes: the gateway's block, then a few bytes.
        for (int i = 0; i < 64 && q->Status() != 1; ++i) {
            const int asked = i % 2 ? 5 : 0;
            q->ReadSize = asked;
            const QByteArray block = q->ReadBlk();
            if (q->ReadSize != block.size() || (asked > 0 && block.size() > asked)) std::abort();
        }
        q->WriteBlk("appended");
        q->CloseSeqFile();
    });
    attempt([&] {
        std::unique_ptr<UniSubroutine> sub = s.Subroutine("GET.SESSIONS", 2);
        if (!sub) return;
        sub->SetArg(0, QByteArray("kez"));
        sub->Call();
        (void)sub->GetArg(1);
    });
    s.Disconnect();
    if (s.IsActive()) std::abort();
}

inline void runGatewayRoad(GatewayRoad road) {
    EMULMAIN& e = emul();
    switch (road) {
    case GatewayRoad::Session: runSessionRoad(); break;
    case GatewayRoad::ReadRecord: {
        UniDynArray rec;
        (void)readuvrecord(QStringLiteral("OPERATOR"), QStringLiteral("OP1"), rec);
        break;
    }
    case GatewayRoad::Copy: (void)copyuvfile(QStringLiteral("\\\\REPORTS\\KEZ.ODBC.DSN"), e.workfolder); break;
    case GatewayRoad::CopyRandom: {
        const QString name = copyuvfilerand(QStringLiteral("\\\\DOCS\\STATEMENT.PDF"), e.workfolder);
        if (name.endsWith(QLatin1String(".pdf"))) QFile::remove(e.workfolder + QLatin1Char('/') + name);
        break;
    }
    case GatewayRoad::ReadSeq:
        try {
            (void)readuvseqrecord(QStringLiteral("MENU.XML"), QStringLiteral("SCREEN.MENU.XML"));
        } catch (const AppError& err) {
            checkClientError(err);  // its caller goes on with the local files
        }
        break;
    case GatewayRoad::Save: (void)saveuvfile(QStringLiteral("\\\\IMAGES\\PICTURE.JPG"), uploadFile()); break;
    case GatewayRoad::Price: (void)getprice("P1000"); break;
    case GatewayRoad::Sessions: (void)getsessions("kez"); break;
    case GatewayRoad::Version:
        try {
            (void)gethostversion();
        } catch (const AppError& err) {
            checkClientError(err);  // its callers have their own handling
        }
        break;
    case GatewayRoad::Release: (void)gethostrelease(); break;
    case GatewayRoad::WebEvent: (void)WEBEVENT("PAGE|opened"); break;
    case GatewayRoad::CheckOdbc: (void)Checkodbc(e.reportsfolder); break;
    case GatewayRoad::TestConnect: (void)uvconnect(UvStyle::Test); break;
    case GatewayRoad::Count: break;
    }
}

}  // namespace fuzzhost

inline void fuzzGatewayInput(const QByteArray& input) {
    using namespace fuzzhost;
    Operator op;
    freshState();
    const int road = input.isEmpty() ? 0 : uchar(input.at(0)) % int(GatewayRoad::Count);
    fuzzgw::Peer::instance().serveRaw(input.mid(1));
    runGatewayRoad(GatewayRoad(road));
}

// ---- host_records: records and replies of a well-behaved gateway

namespace fuzzhost {

[[noreturn]] inline void fail(const char* what, const QByteArray& detail = {}) {
    std::fprintf(stderr, "%s: %s\n", what, detail.toHex().left(400).constData());
    std::abort();
}

// The dynamic array's readers on a text: the attributes and values read back the text
// whole and hold no marks of their level, the counts agree, and setting an attribute or
// a value (at numbers taken from pick) changes that one alone.
inline void checkDynArray(const QByteArray& text, uchar pick) {
    constexpr char AM = UniDynArray::AM, VM = UniDynArray::VM;
    const UniDynArray a(text);
    const int fields = a.FieldCount();
    if (fields != (text.isEmpty() ? 0 : int(text.count(AM)) + 1)) fail("field count", text);
    // Every attribute up to a bound (reading attribute n scans from the start).
    const int shownFields = qMin(fields, 200);
    QByteArray joined;
    for (int f = 1; f <= shownFields; ++f) {
        const QByteArray field = a.Field(f);
        if (field.contains(AM)) fail("a mark in a field", text);
        joined += (f > 1 ? QByteArray(1, AM) : QByteArray()) + field;
        const int values = a.ValueCount(f);
        if (values != (field.isEmpty() ? 0 : int(field.count(VM)) + 1)) fail("value count", text);
        QByteArray valuesJoined;
        for (int v = 1; v <= qMin(values, 50); ++v) {
            const QByteArray value = a.Value(f, v);
            if (value.contains(AM) || value.contains(VM)) fail("a mark in a value", text);
            valuesJoined += (v > 1 ? QByteArray(1, VM) : QByteArray()) + value;
        }
        if (values <= 50 && valuesJoined != field) fail("values are not the field", text);
        if (!a.Value(f, values + 1).isEmpty() || !a.Value(f, 0).isEmpty() || !a.Value(f, -1).isEmpty())
            fail("a value past the end", text);
    }
    if (fields <= 200 && joined != text) fail("fields are not the text", text);
    if (!a.Field(0).isEmpty() || !a.Field(-1).isEmpty() || !a.Field(fields + 1).isEmpty()) fail("a field past the end");

    const int attr = 1 + pick % 70, val = 1 + (pick >> 3) % 12;
    const QByteArray put = "set" + QByteArray::number(pick);
    UniDynArray b(text);
    b.SetValue(attr, val, put);
    if (b.Value(attr, val) != put) fail("value not set", text);
    UniDynArray c(text);
    c.SetField(attr, put);
    if (c.Field(attr) != put) fail("field not set", text);
    for (int f = 1; f <= shownFields; ++f) {
        if (f == attr) continue;
        if (b.Field(f) != a.Field(f) || c.Field(f) != a.Field(f)) fail("another field changed", text);
    }
    for (int v = 1; v <= qMin(a.ValueCount(attr), 50); ++v)
        if (v != val && b.Value(attr, v) != a.Value(attr, v)) fail("another value changed", text);
}

enum class RecordRoad {
    DynArray,        // the dynamic array on the text itself
    Operator,        // readuvrecord of an operator record
    MenuRecord,      // readuvseqrecord of a command bar record
    DsnCopy,         // copyuvfile of the file DSN, in blocks of the gateway's size
    MergeConfig,     // Checkodbc with the host's uci.config.kez, then the file DSN it made
    DsnRecord,       // Checkodbc with the host's file DSN, then the connection text from it
    DecoderMessage,  // saveuvfile with the decoder's message
    Replies,         // every subroutine's reply, and the session list from GET.SESSIONS
    Count
};

inline void runRecordRoad(RecordRoad road, uchar pick, const QByteArray& record) {
    EMULMAIN& e = emul();
    fuzzgw::Peer& peer = fuzzgw::Peer::instance();
    fuzzgw::Account a;
    addOdbcRecords(a);
    switch (road) {
    case RecordRoad::DynArray: checkDynArray(record, pick); return;
    case RecordRoad::Operator: {
        a.files["OPERATOR"]["OP1"] = record;
        peer.serveAccount(a);
        UniDynArray rec;
        if (!readuvrecord(QStringLiteral("OPERATOR"), QStringLiteral("OP1"), rec).isEmpty() || rec.Text() != record)
            fail("the operator record was not read as it is", record);
        checkDynArray(rec.Text(), pick);
        return;
    }
    case RecordRoad::MenuRecord: {
        a.files["SCREEN.MENU.XML"]["MENU.XML"] = record;
        peer.serveAccount(a);
        if (readuvseqrecord(QStringLiteral("MENU.XML"), QStringLiteral("SCREEN.MENU.XML")) != record)
            fail("the menu record was not read as it is", record);
        return;
    }
    case RecordRoad::DsnCopy: {
        a.files["FORM.ARCHIVE,REPORTS"]["KEZ.ODBC.DSN"] = record;
        a.blockSize = 1 + pick % 32;
        peer.serveAccount(a);
        const QString local = e.workfolder + QStringLiteral("/KEZ.ODBC.DSN");
        if (copyuvfile(QStringLiteral("\\\\REPORTS\\KEZ.ODBC.DSN"), e.workfolder) != QLatin1String("KEZ.ODBC.DSN"))
            fail("the file DSN was not copied", record);
        QFile f(local);
        if (!f.open(QIODevice::ReadOnly)) fail("no local copy");
        QByteArray expected = record;
        expected.replace("DRIVER=IBM UniVerse", "DRIVER=UniVerse");
        if (f.readAll() != expected) fail("the copy differs from the record", record);
        return;
    }
    case RecordRoad::MergeConfig:
        a.files["FORM.ARCHIVE,REPORTS"]["uci.config.kez"] = record;
        peer.serveAccount(a);
        if (Checkodbc(e.reportsfolder) == 1) fuzzFileDsnCheck(e.dsnfile, e.odbcuser, e.odbcpassword);
        return;
    case RecordRoad::DsnRecord:
        a.files["FORM.ARCHIVE,REPORTS"]["KEZ.ODBC.SHORT.DSN"] = record;
        a.blockSize = 1 + pick % 64;
        peer.serveAccount(a);
        if (Checkodbc(e.reportsfolder) == 1) fuzzFileDsnCheck(e.dsnfile, e.odbcuser, e.odbcpassword);
        return;
    case RecordRoad::DecoderMessage:
        a.files["FORM.ARCHIVE,IMAGES"];
        a.calls["IMAGE.DECODER012"][3] = record;
        peer.serveAccount(a);
        if (saveuvfile(QStringLiteral("\\\\IMAGES\\PICTURE.JPG"), uploadFile()) != 1) fail("the upload failed", record);
        return;
    case RecordRoad::Replies: {
        a.calls["PRICING.CALL"][4] = record;
        a.calls["GET.SESSIONS"][1] = record;
        a.calls["GET.KEZ.VERSION"][0] = record;
        a.calls["GET.KEZ.RELEASE"][0] = record;
        a.calls["WEB.EVENT.LOGGER"][2] = record;
        peer.serveAccount(a);
        for (const HostCall& call : {getprice("P1000"), getsessions("kez"), WEBEVENT("PAGE|opened")})
            if (!call.ok() || call.value != record) fail("a reply was not passed on as it came", record);
        if (gethostversion() != (record.isEmpty() ? QByteArray("6") : record)) fail("version", record);
        if (gethostrelease() != record) fail("release", record);
        sessionload();
        return;
    }
    case RecordRoad::Count: return;
    }
}

}  // namespace fuzzhost

inline void fuzzHostRecordInput(const QByteArray& input) {
    using namespace fuzzhost;
    Operator op;
    freshState();
    const uchar pick = input.isEmpty() ? 0 : uchar(input.at(0));
    runRecordRoad(RecordRoad(pick % int(RecordRoad::Count)), pick / int(RecordRoad::Count), input.mid(1));
}

// ---- lookup_layout: the layout record and what the lookups build from it

namespace fuzzhost {

// A few rows of cells for the row filter: the layout's own captions.
class LayoutCells : public FilterCells {
public:
    explicit LayoutCells(QStringList captions) : rows(std::move(captions)) {}
    int recordCount() const override { return int(rows.size()); }
    std::string_view cellText(int record, int column, std::string& scratch) const override {
        scratch = rows.value(record).toStdString() + std::to_string(column);
        return scratch;
    }

private:
    QStringList rows;
};

inline void checkQuery(const QByteArray& query) {
    if (!query.startsWith("SELECT ")) fail("a query that is no SELECT", query);
}

}  // namespace fuzzhost

// The first byte: bit 0 the operator has a layout record (the input), bit 1 "DEFAULT" is
// the input, bit 2 the file LOOKUP.OPTIONS exists at all, bit 3 a record is held from an
// earlier load. The second: bit 0 catalogue rights, bit 1 the extra-SQL toggle, the rest
// the host version level. The rest is the record.
inline void fuzzLookupLayoutInput(const QByteArray& input) {
    using namespace fuzzhost;
    using namespace layoutattr;
    Operator op;
    freshState();
    const uchar where = input.size() > 0 ? uchar(input.at(0)) : 0;
    const uchar how = input.size() > 1 ? uchar(input.at(1)) : 0;
    const QByteArray record = input.mid(2);
    fuzzgw::Account a;
    if (where & 4) a.files["LOOKUP.OPTIONS"];
    if (where & 1) a.files["LOOKUP.OPTIONS"]["OP1"] = record;
    if (where & 2) a.files["LOOKUP.OPTIONS"]["DEFAULT"] = record;
    fuzzgw::Peer::instance().serveAccount(a);
    EMULMAIN& e = emul();
    e.layoutrecord = (where & 8) ? lookupDefaultLayoutText() : QByteArray();
    if (!SelectLookupLayout()) return;
    const UniDynArray l(e.layoutrecord);
    const bool rights = how & 1, extra = how & 2;
    const int hostversion = how >> 2;

    Operation sizes(QStringLiteral("prodload"));
    int width = 0, height = 0;
    takeLayoutSizes(sizes, l, ProdPaneWidth, ProdPaneHeight, width, height);
    takeLayoutSizes(sizes, l, CustPaneWidth, CustPaneHeight, width, height);
    takeLayoutSizes(sizes, l, VendPaneWidth, VendPaneHeight, width, height);
    (void)pricesOnClick(l);

    QStringList captions;
    try {
        const ProdQueryPlan p = planProdQuery(l, rights, hostversion, extra);
        checkQuery(p.prodQuery);
        checkQuery(p.catQuery);
        for (const ProdColumnSpec& c : p.columns) captions << c.caption;
    } catch (const AppError& err) {
        check(err.description);  // a width that is no number: the load's step reports it
    }
    auto pixels = [](const QByteArray& twips) {
        try {
            (void)layoutColumnPixels(twips);
        } catch (const AppError& err) {
            check(err.description);
        }
    };
    const SalesQueryPlan s = planSalesQuery(l, hostversion, e.lookupcustomer);
    checkQuery(s.query);
    for (const SalesColumnSpec& c : s.columns) pixels(c.width);
    for (CodeLookupKind kind : {CodeLookupKind::Customer, CodeLookupKind::Vendor}) {
        const CodeQueryPlan c = planCodeQuery(kind, l, extra);
        checkQuery(c.query);
        for (const CodeColumnSpec& col : c.columns) pixels(col.width);
    }
    // The product bar's search boxes over rows of the layout's own captions.
    std::vector<FilterBox> boxes;
    for (int k = 1; k <= qMin(7, l.ValueCount(ProdBoxes)); ++k)
        boxes.push_back({win1252ToString(l.Value(ProdBoxes, k)), l.Value(ProdModes, k), "A B"});
    (void)filterRecords(FilterStyle::Product, captions, boxes, LayoutCells(captions));
}
