/*
 * Creates the SQLite file that the ODBC data source reads, fills it with generated rows and
 * locates the driver library. buildDatabase() runs an expanded SQL script in a fresh file;
 * addLookupRows() then opens that file and inserts into the tables it finds, so it has to come
 * second. All generated rows go into one transaction and draw from one seeded generator, which
 * means that the order of the inserts, and of the draws within a row, decides the values. Both
 * functions open and close their own connection.
 */
#include "gateway/odbcdata.h"

#include "gateway/fixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <functional>

#include <sqlite3.h>

namespace kezhost::gateway {

// The script is read and expanded before the old database is removed, so an unreadable script or a
// failed expansion leaves an existing file untouched.
bool buildDatabase(const QString& sqlFile, const QString& dbPath, QString* error) {
    QFile f(sqlFile);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read %1").arg(sqlFile);
        return false;
    }
    QByteArray sql;
    // On failure *error already holds the message from expandFixture(); the next line puts the
    // script path in front of it.
    if (!expandFixture(f.readAll(), SqlEngine::Sqlite, QDate::currentDate(), &sql, error)) {
        *error = QStringLiteral("%1: %2").arg(sqlFile, *error);
        return false;
    }
    // Without this the script would run on top of the old content. The result is ignored because
    // there is usually nothing to remove.
    QFile::remove(dbPath);
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(dbPath.toLocal8Bit().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                        nullptr) != SQLITE_OK) {
        *error = QStringLiteral("cannot create %1").arg(dbPath);
        // SQLite normally hands out a handle even when opening fails, and it must still be closed;
        // closing a null handle does nothing.
        sqlite3_close(db);
        return false;
    }
    char* message = nullptr;
    // Runs the statements of the script one after another and stops at the first error. The
    // message is allocated by SQLite, hence sqlite3_free(), and can be null.
    const int rc = sqlite3_exec(db, sql.constData(), nullptr, nullptr, &message);
    if (rc != SQLITE_OK) {
        *error = QStringLiteral("%1: %2").arg(sqlFile, QString::fromUtf8(message ? message : "SQL error"));
        sqlite3_free(message);
        sqlite3_close(db);
        return false;
    }
    sqlite3_close(db);
    return true;
}

QString sqliteOdbcDriver() {
    const QString env = qEnvironmentVariable("KEZHOST_SQLITE_ODBC_DRIVER");
    // The override is returned without checking that the file exists.
    if (!env.isEmpty()) return env;
    const QString name = QStringLiteral("libsqlite3odbc.so");
    QStringList candidates = {QStringLiteral("/usr/lib/x86_64-linux-gnu/odbc/"), QStringLiteral("/usr/lib/odbc/"),
                              QStringLiteral("/usr/local/lib/"), QStringLiteral("/usr/lib64/")};
    // Adds the multiarch folders of other architectures, for example
    // /usr/lib/aarch64-linux-gnu/odbc/. They come after the fixed folders, which therefore win.
    const QStringList arches = QDir(QStringLiteral("/usr/lib")).entryList({QStringLiteral("*-linux-gnu*")}, QDir::Dirs);
    for (const QString& a : arches) candidates << QStringLiteral("/usr/lib/%1/odbc/").arg(a);
    for (const QString& c : candidates)
        if (QFileInfo::exists(c + name)) return c + name;
    return QStringLiteral("SQLite3");
}

} // namespace kezhost::gateway

namespace kezhost::gateway {

namespace {

// A small generator of our own, so every platform makes the same rows.
struct Seeded {
    // The fixed start value makes each run produce the same sequence. Changing it, or the
    // constants in next(), changes the generated rows.
    quint32 state = 20240301u;
    quint32 next() {
        // Relies on unsigned arithmetic wrapping at 32 bits. The low bits of such a generator
        // repeat after short periods, so the shift drops eight of them and leaves a value below
        // 2^24.
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    }
    // Gives 0 to n - 1; n must be positive, as 0 would divide by zero.
    int below(int n) { return int(next() % quint32(n)); }
};

// Finalizes on each way out of run(), so no statement is still open when the connection is closed.
// A null stmt, left by a failed prepare, is harmless.
struct Statement {
    sqlite3_stmt* stmt = nullptr;
    ~Statement() { sqlite3_finalize(stmt); }
};

void bindText(sqlite3_stmt* s, int i, const QString& v) {
    const QByteArray u = v.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because u is gone before the
    // statement is stepped. Parameter numbers start at 1.
    sqlite3_bind_text(s, i, u.constData(), int(u.size()), SQLITE_TRANSIENT);
}

}  // namespace

bool addLookupRows(const QString& dbPath, int n, QString* error) {
    sqlite3* db = nullptr;
    // Without SQLITE_OPEN_CREATE a missing file is an error instead of a new, empty database.
    if (sqlite3_open_v2(dbPath.toLocal8Bit().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        *error = QStringLiteral("cannot open %1").arg(dbPath);
        sqlite3_close(db);
        return false;
    }
    static const char* const words[] = {"WIDGET", "NUT", "SCREW", "WASHER", "PIPE", "VALVE", "FLANGE", "CLAMP"};
    static const char* const classes[] = {"HW", "PL", "EL", "FS"};
    Seeded rnd;
    // One transaction spares a disk sync per row and makes the insertion all or nothing.
    bool ok = sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK;
    // Inserts rows numbered from 1, with bind filling the parameters. Once ok is false, later
    // calls return at once, so the callers need no checks and the connection keeps the message of
    // the first failure.
    auto run = [&](const char* sql, const std::function<void(sqlite3_stmt*, int)>& bind, int rows) {
        Statement st;
        if (!ok || sqlite3_prepare_v2(db, sql, -1, &st.stmt, nullptr) != SQLITE_OK) {
            ok = false;
            return;
        }
        for (int i = 1; i <= rows && ok; ++i) {
            sqlite3_reset(st.stmt);
            // Parameters that a binder skips must become NULL; without this they would keep the
            // value of the row before.
            sqlite3_clear_bindings(st.stmt);
            bind(st.stmt, i);
            ok = sqlite3_step(st.stmt) == SQLITE_DONE;
        }
    };
    auto product = [&](const QString& prefix, const QString& flag) {
        // prefix and flag are captured by copy because the returned binder outlives the call that
        // made it, while rnd is shared by reference so the sequence carries on.
        return [&, prefix, flag](sqlite3_stmt* s, int i) {
            const QString code = (i % 1000 == 7 ? prefix + QChar(0xC9) : prefix) + QStringLiteral("%1").arg(i, 6, 10, QChar('0'));
            bindText(s, 1, code);
            // Drawn even for the tenth rows that do not use it, so both branches below take the
            // same number of draws.
            const QString w = QLatin1String(words[rnd.below(8)]);
            bindText(s, 2, i % 10 == 0 ? QStringLiteral("BOLT HEX %1").arg(rnd.below(50)) : w + QStringLiteral(" %1").arg(rnd.below(99)));
            // In every seventh row the draw is skipped along with the value, so removing the
            // condition would shift all later values.
            if (i % 7 != 0) bindText(s, 3, QStringLiteral("SIZE %1").arg(rnd.below(20)));
            bindText(s, 4, rnd.below(10) == 0 ? QStringLiteral("Y") : QStringLiteral("N"));
            sqlite3_bind_double(s, 5, rnd.below(11) - 5);
            if (i % 13 != 0) sqlite3_bind_double(s, 6, rnd.below(1000) / 4.0);
            bindText(s, 7, QStringLiteral("V%1").arg(rnd.below(400), 3, 10, QChar('0')));
            bindText(s, 8, QStringLiteral("EA"));
            sqlite3_bind_double(s, 9, 1 + rnd.below(10));
            bindText(s, 10, QStringLiteral("M-%1").arg(i));
            bindText(s, 11, QLatin1String(classes[rnd.below(4)]));
            bindText(s, 12, flag);
        };
    };
    const char* prodInsert = "INSERT INTO PROD_MAST VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
    run(prodInsert, product(QStringLiteral("G"), QStringLiteral("P")), n);
    // Integer division: n = 25 adds 2 rows here, and n below 10 adds none.
    run("INSERT INTO CAT_MAST VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)", product(QStringLiteral("K"), QStringLiteral("C")),
        n / 10);
    // The sales history of one customer, D000001.
    run("INSERT INTO SALES_4 VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
        [&](sqlite3_stmt* s, int i) {
            const QString cust = QStringLiteral("D000001");
            (void)rnd.below(500);  // the seeded values after it stay as they were
            const QString prod = QStringLiteral("G%1").arg(1 + rnd.below(qMax(1, n)), 6, 10, QChar('0'));
            // Ending the key in the row number keeps it unique when the same product is drawn
            // twice, as in D000001*G000042*7.
            bindText(s, 1, QStringLiteral("%1*%2*%3").arg(cust, prod).arg(i));
            bindText(s, 2, cust);
            bindText(s, 3, prod);
            bindText(s, 4, i % 10 == 0 ? QStringLiteral("BOLT SALE") : QLatin1String(words[rnd.below(8)]));
            if (i % 7 != 0) bindText(s, 5, QStringLiteral("SIZE %1").arg(rnd.below(20)));
            sqlite3_bind_double(s, 6, rnd.below(10000) / 100.0);
            bindText(s, 7, QStringLiteral("R%1").arg(i));
            sqlite3_bind_double(s, 8, rnd.below(100));
            sqlite3_bind_double(s, 9, rnd.below(10000) / 100.0);
            bindText(s, 10, QStringLiteral("EA"));
            sqlite3_bind_double(s, 11, rnd.below(10000) / 100.0);
            bindText(s, 12, QStringLiteral("EA"));
            bindText(s, 13, QStringLiteral("EA"));
            // The date as ISO text (a DATE column); every eleventh NULL. Its copy as text M/d/yyyy.
            const int month = 1 + rnd.below(12), day = 1 + rnd.below(28);
            // Both dates come from the same draws, so month 3 and day 5 give 2024-03-05 and
            // 3/5/2024. Stopping at day 28 keeps the date valid in February too.
            if (i % 11 != 0) {
                bindText(s, 14, QStringLiteral("2024-%1-%2").arg(month, 2, 10, QChar('0')).arg(day, 2, 10, QChar('0')));
                bindText(s, 20, QStringLiteral("%1/%2/2024").arg(month).arg(day));
            }
            bindText(s, 15, QStringLiteral("M-%1").arg(i));
            bindText(s, 16, QStringLiteral("V%1").arg(rnd.below(400), 3, 10, QChar('0')));
            bindText(s, 17, QLatin1String(classes[rnd.below(4)]));
            if (i % 5 != 0) bindText(s, 18, QStringLiteral("CI%1").arg(i));
            bindText(s, 19, QStringLiteral("N"));
        },
        n);
    run("INSERT INTO CUST_MAST VALUES (?, ?, ?, ?, ?, ?, ?)",
        [&](sqlite3_stmt* s, int i) {
            // Row 1 is D000001, the customer that the SALES_4 rows belong to.
            bindText(s, 1, QStringLiteral("D%1").arg(i, 6, 10, QChar('0')));
            bindText(s, 2, i % 10 == 0 ? QStringLiteral("BOLT SUPPLY %1").arg(i) : QStringLiteral("CUSTOMER %1").arg(i));
            if (i % 7 != 0) bindText(s, 3, QStringLiteral("%1 MAIN ST").arg(rnd.below(999)));
            bindText(s, 4, QStringLiteral("CITY %1").arg(rnd.below(50)));
            bindText(s, 5, QStringLiteral("IL"));
            bindText(s, 6, QStringLiteral("6%1").arg(rnd.below(10000), 4, 10, QChar('0')));
            bindText(s, 7, QStringLiteral("555-%1").arg(rnd.below(10000), 4, 10, QChar('0')));
        },
        n);
    run("INSERT INTO VEND_MAST VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
        [&](sqlite3_stmt* s, int i) {
            bindText(s, 1, QStringLiteral("W%1").arg(i, 6, 10, QChar('0')));
            bindText(s, 2, i % 10 == 0 ? QStringLiteral("BOLT WORKS %1").arg(i) : QStringLiteral("VENDOR %1").arg(i));
            bindText(s, 3, QStringLiteral("%1 DEPOT RD").arg(rnd.below(999)));
            if (i % 7 != 0) bindText(s, 4, QStringLiteral("UNIT %1").arg(rnd.below(99)));
            bindText(s, 5, QStringLiteral("CITY %1").arg(rnd.below(50)));
            bindText(s, 6, QStringLiteral("OH"));
            bindText(s, 7, QStringLiteral("4%1").arg(rnd.below(10000), 4, 10, QChar('0')));
            bindText(s, 8, QStringLiteral("555-%1").arg(rnd.below(10000), 4, 10, QChar('0')));
        },
        n);
    if (ok) ok = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
    // The message belongs to the connection, so it is read before closing. Closing without a
    // COMMIT rolls back whatever was inserted.
    if (!ok) *error = QStringLiteral("cannot add rows: %1").arg(QString::fromUtf8(sqlite3_errmsg(db)));
    sqlite3_close(db);
    return ok;
}

}  // namespace kezhost::gateway
