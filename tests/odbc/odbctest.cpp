/*
 * Gives each test a database of its own: SetUp finds the driver, skips the test without one, and
 * writes the DSN file that login points to, which run and the tests then open before TearDown
 * clears the statement hooks.
 */
#include "odbctest.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

QString sqliteOdbcDriverPath() {
    QStringList candidates = {QStringLiteral("/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so"),
                              QStringLiteral("/usr/lib/aarch64-linux-gnu/odbc/libsqlite3odbc.so"),
                              QStringLiteral("/usr/lib/odbc/libsqlite3odbc.so"),
                              QStringLiteral("/usr/local/lib/libsqlite3odbc.so")};
    for (const QString& c : candidates)
        if (QFileInfo::exists(c)) return c;
    return {};
}

void OdbcTest::SetUp() {
    const QString driver = sqliteOdbcDriverPath();
    if (driver.isEmpty()) GTEST_SKIP() << "the SQLite ODBC driver is not installed";
    ASSERT_TRUE(dir.isValid());
    login.dsnFile = dir.filePath(QStringLiteral("TEST.DSN"));
    QFile f(login.dsnFile);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[ODBC]\r\nDRIVER=" + driver.toLocal8Bit() + "\r\nDATABASE=" +
            dir.filePath(QStringLiteral("test.db")).toLocal8Bit() + "\r\n");
    f.close();
    login.user = QStringLiteral("kez");
    // The semicolon ends a plain value in a connection text and the brace ends a braced one, so
    // this password reads back whole only in braces, with its own brace doubled.
    login.password = QStringLiteral("Pw;x}1");
}

void OdbcTest::TearDown() {
    odbc::setStatementDelay(0);
    odbc::setStatementFault({});
}

void OdbcTest::run(const QStringList& statements) {
    OdbcConnection c;
    c.open(login);
    for (const QString& s : statements) c.exec(s);
}
