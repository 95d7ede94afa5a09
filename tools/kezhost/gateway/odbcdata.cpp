#include "gateway/odbcdata.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

namespace kezhost::gateway {

bool buildDatabase(const QString& sqlFile, const QString& dbPath, QString* error) {
    QFile f(sqlFile);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read %1").arg(sqlFile);
        return false;
    }
    const QByteArray sql = f.readAll();
    QFile::remove(dbPath);
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(dbPath.toLocal8Bit().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                        nullptr) != SQLITE_OK) {
        *error = QStringLiteral("cannot create %1").arg(dbPath);
        sqlite3_close(db);
        return false;
    }
    char* message = nullptr;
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
    if (!env.isEmpty()) return env;
    const QString name = QStringLiteral("libsqlite3odbc.so");
    QStringList candidates = {QStringLiteral("/usr/lib/x86_64-linux-gnu/odbc/"), QStringLiteral("/usr/lib/odbc/"),
                              QStringLiteral("/usr/local/lib/"), QStringLiteral("/usr/lib64/")};
    const QStringList arches = QDir(QStringLiteral("/usr/lib")).entryList({QStringLiteral("*-linux-gnu*")}, QDir::Dirs);
    for (const QString& a : arches) candidates << QStringLiteral("/usr/lib/%1/odbc/").arg(a);
    for (const QString& c : candidates)
        if (QFileInfo::exists(c + name)) return c + name;
    return QStringLiteral("SQLite3");
}

} // namespace kezhost::gateway
