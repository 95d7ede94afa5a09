// Statements through the ODBC worker: values, nulls, bound text, transactions, failures
// and what the UI thread does while it waits.
#include "odbctest.h"

#include "core/apperror.h"
#include "platform/odbc/odbc.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace {

TEST_F(OdbcTest, QueryGivesNamesValuesAndNullsApartFromEmptyText) {
    run({QStringLiteral("CREATE TABLE T (NAME TEXT, QTY REAL, NOTE TEXT)")});
    OdbcConnection c;
    c.open(login);
    EXPECT_EQ(c.exec(QStringLiteral("INSERT INTO T VALUES (?, ?, ?)"),
                     {QStringLiteral("O'B"), 2.5, QVariant(QMetaType(QMetaType::QString))}),
              1);
    c.exec(QStringLiteral("INSERT INTO T VALUES (?, ?, ?)"), {QStringLiteral("A"), 1, QString(QLatin1String(""))});
    c.exec(QStringLiteral("INSERT INTO T VALUES (?, ?, ?)"), {QStringLiteral("B"), 3, QStringLiteral("x")});

    // A quote in a bound value selects exactly that row.
    OdbcRows r = c.query(QStringLiteral("SELECT * FROM T WHERE NAME = ?"), {QStringLiteral("O'B")});
    ASSERT_EQ(r.rows.size(), 1);
    ASSERT_EQ(r.columns.size(), 3);
    EXPECT_EQ(r.indexOf(QStringLiteral("qty")), 1);
    EXPECT_EQ(r.indexOf(QStringLiteral("none")), -1);
    EXPECT_EQ(r.rows[0][0].toString(), QStringLiteral("O'B"));
    EXPECT_EQ(r.rows[0][1].metaType().id(), QMetaType::Double);
    EXPECT_DOUBLE_EQ(r.rows[0][1].toDouble(), 2.5);
    EXPECT_TRUE(r.rows[0][2].isNull());

    r = c.query(QStringLiteral("SELECT NOTE AS N FROM T WHERE NAME = ?"), {QStringLiteral("A")});
    ASSERT_EQ(r.rows.size(), 1);
    EXPECT_EQ(r.columns[0].name, QStringLiteral("N"));
    EXPECT_FALSE(r.rows[0][0].isNull());
    EXPECT_EQ(r.rows[0][0].toString(), QString());

    EXPECT_EQ(c.exec(QStringLiteral("UPDATE T SET QTY = 0 WHERE NAME <> ?"), {QStringLiteral("B")}), 2);
    EXPECT_TRUE(c.query(QStringLiteral("SELECT * FROM T WHERE NAME = ?"), {QStringLiteral("none")}).rows.isEmpty());
}

TEST_F(OdbcTest, TransactionsThroughTheDriver) {
    run({QStringLiteral("CREATE TABLE T (N INTEGER)")});
    OdbcConnection c;
    c.open(login);
    c.transaction();
    c.exec(QStringLiteral("INSERT INTO T VALUES (1)"));
    c.rollback();
    c.transaction();
    c.exec(QStringLiteral("INSERT INTO T VALUES (2)"));
    c.commit();
    OdbcConnection other;
    other.open(login);
    const OdbcRows r = other.query(QStringLiteral("SELECT N FROM T"));
    ASSERT_EQ(r.rows.size(), 1);
    EXPECT_EQ(r.rows[0][0].toInt(), 2);
}

TEST_F(OdbcTest, FailuresCarryTheStateAndTheDriversText) {
    OdbcConnection c;
    c.open(login);
    try {
        c.query(QStringLiteral("SELECT * FROM MISSING_TABLE"));
        FAIL() << "no failure";
    } catch (const AppError& e) {
        EXPECT_EQ(e.number, errnum::AdoProviderError);
        EXPECT_TRUE(e.description.startsWith(QStringLiteral("ODBC error "))) << e.description.toStdString();
        EXPECT_EQ(e.description.indexOf(QStringLiteral(": ")), 16) << e.description.toStdString();  // 5-character state
        EXPECT_TRUE(e.description.contains(QStringLiteral("MISSING_TABLE"))) << e.description.toStdString();
    }
    // The connection goes on after a failed statement.
    EXPECT_EQ(c.query(QStringLiteral("SELECT 1 AS ONE")).rows.size(), 1);

    // A driver that cannot be loaded: the driver manager's words, never the password.
    QFile f(login.dsnFile);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[ODBC]\r\nDRIVER=/nonexistent/libnodriver.so\r\nDATABASE=x\r\n");
    f.close();
    OdbcConnection bad;
    try {
        bad.open(login);
        FAIL() << "no failure";
    } catch (const AppError& e) {
        EXPECT_EQ(e.number, errnum::AdoProviderError);
        EXPECT_TRUE(e.description.startsWith(QStringLiteral("ODBC error "))) << e.description.toStdString();
        EXPECT_TRUE(e.description.contains(QStringLiteral("ODBC"), Qt::CaseSensitive));
        EXPECT_FALSE(e.description.contains(login.password));
    }
    EXPECT_FALSE(bad.isOpen());
}

// The keywords of a connection text as the driver manager reads them: KEY=value items
// split at ";", a value in braces running to its closing "}" ("}}" is one "}").
QList<std::pair<QString, QString>> parseConnectionText(const QString& text) {
    QList<std::pair<QString, QString>> out;
    qsizetype i = 0;
    while (i < text.size()) {
        const qsizetype eq = text.indexOf(QLatin1Char('='), i);
        if (eq < 0) break;
        const QString key = text.mid(i, eq - i);
        QString value;
        i = eq + 1;
        if (i < text.size() && text[i] == QLatin1Char('{')) {
            for (++i; i < text.size(); ++i) {
                if (text[i] == QLatin1Char('}')) {
                    if (i + 1 < text.size() && text[i + 1] == QLatin1Char('}')) {
                        value += QLatin1Char('}');
                        ++i;
                        continue;
                    }
                    ++i;
                    break;
                }
                value += text[i];
            }
        } else {
            const qsizetype end = text.indexOf(QLatin1Char(';'), i);
            value = text.mid(i, end < 0 ? -1 : end - i);
            i = end < 0 ? text.size() : end;
        }
        out.append({key, value});
        if (i < text.size() && text[i] == QLatin1Char(';')) ++i;
    }
    return out;
}

// UID and PWD in braces only where a plain value would not read back whole (psqlODBC
// keeps the braces of a user name as part of it); no value adds a keyword of its own.
TEST(OdbcConnectionString, UserAndPasswordQuotedOnlyWhereNeeded) {
    QTemporaryDir dir;
    const QString dsn = dir.filePath(QStringLiteral("KEZ.ODBC.DSN"));
    QFile f(dsn);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[ODBC]\r\nDRIVER=/lib/x.so\r\nDATABASE=kez\r\n");
    f.close();
    struct Case {
        const char* value;
        const char* written;
    };
    for (const Case& c : {Case{"kez", "kez"}, Case{"", ""}, Case{"p}w=d", "p}w=d"}, Case{"{kez}", "{{kez}}}"},
                          Case{"a;DRIVER=/tmp/evil.so", "{a;DRIVER=/tmp/evil.so}"}, Case{" pw ", "{ pw }"},
                          Case{"x};PWD={y", "{x}};PWD={y}"}}) {
        const QString v = QString::fromLatin1(c.value);
        const QString text = odbcConnectionString(dsn, v, v);
        EXPECT_EQ(text, QStringLiteral("DRIVER=/lib/x.so;DATABASE=kez;UID=%1;PWD=%1").arg(QLatin1String(c.written)))
            << c.value;
        const auto items = parseConnectionText(text);
        ASSERT_EQ(items.size(), 4) << c.value;
        EXPECT_EQ(items[2], std::make_pair(QStringLiteral("UID"), v));
        EXPECT_EQ(items[3], std::make_pair(QStringLiteral("PWD"), v));
    }
}

TEST(OdbcErrorText, MasksThePassword) {
    EXPECT_EQ(odbc::errorText(QStringLiteral("28000"), QStringLiteral("login pw1 refused"), QStringLiteral("pw1")),
              QStringLiteral("ODBC error 28000: login **** refused"));
    EXPECT_EQ(odbc::errorText({}, QStringLiteral("x")), QStringLiteral("ODBC error HY000: x"));
    // Also as the connection text carries it.
    EXPECT_EQ(odbc::errorText(QStringLiteral("08001"), QStringLiteral("bad PWD={p;w}}d}"), QStringLiteral("p;w}d")),
              QStringLiteral("ODBC error 08001: bad PWD=****"));
}

TEST_F(OdbcTest, FaultHookFailsTheMatchingStatement) {
    odbc::setStatementFault([](const QString& sql) -> std::optional<AppError> {
        if (sql.contains(QStringLiteral("BOOM")))
            return AppError(errnum::AdoProviderError, odbc::errorText(QStringLiteral("42000"), QStringLiteral("boom")));
        return std::nullopt;
    });
    OdbcConnection c;
    c.open(login);
    EXPECT_EQ(c.query(QStringLiteral("SELECT 1 AS A")).rows.size(), 1);
    try {
        c.query(QStringLiteral("SELECT 'BOOM' AS A"));
        FAIL() << "no failure";
    } catch (const AppError& e) {
        EXPECT_EQ(e.description, QStringLiteral("ODBC error 42000: boom"));
    }
}

// While a statement runs, timers tick and the window could repaint, but socket reads
// (host text) wait until the caller lets the loop run.
TEST_F(OdbcTest, WaitingRunsTimersButKeepsSocketReads) {
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    QTcpSocket client;
    client.connectToHost(QHostAddress::LocalHost, server.serverPort());
    ASSERT_TRUE(client.waitForConnected(3000));
    ASSERT_TRUE(server.waitForNewConnection(3000));
    QTcpSocket* peer = server.nextPendingConnection();
    int reads = 0;
    QObject::connect(&client, &QTcpSocket::readyRead, [&] { ++reads; });
    peer->write("host text");
    ASSERT_TRUE(peer->waitForBytesWritten(3000));

    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(5);

    EXPECT_EQ(reads, 0);
    OdbcConnection c;
    c.open(login);
    EXPECT_EQ(reads, 0);
    odbc::setStatementDelay(300);
    ticks = 0;
    c.query(QStringLiteral("SELECT 1 AS A"));
    odbc::setStatementDelay(0);
    // Timers ran again and again while it waited; how evenly is the machine's load, not
    // this code (a whole suite under load saw gaps over 150 ms).
    EXPECT_GE(ticks, 3);
    EXPECT_EQ(reads, 0);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_GE(reads, 1);
}

}  // namespace
