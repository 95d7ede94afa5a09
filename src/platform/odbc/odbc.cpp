#include "platform/odbc/odbc.h"

#include "core/apperror.h"
#include "platform/odbc/odbcinternal.h"
#include "platform/odbc/odbcworker.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>

#include <algorithm>

#include <sql.h>
#include <sqlext.h>

namespace {

// A value as the driver manager and the drivers expect it: braces only where a plain
// value would end early, start a braced one or lose blanks (some drivers keep braces
// as part of a value: psqlODBC takes "UID={kez}" for the user "{kez}").
QString fileValue(const QString& v) {
    if (v.contains(QLatin1Char(';')) || v.startsWith(QLatin1Char('{')) || v != v.trimmed()) return odbcQuote(v);
    return v;
}

QString fromSqlWchar(const SQLWCHAR* s, int len) {
    static_assert(sizeof(SQLWCHAR) == sizeof(char16_t), "the driver manager's wide characters are UTF-16");
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(s), len);
}

// Every diagnostic record of a handle: the first record's SQLSTATE, the messages joined.
odbc::Diagnostics diagnosticsOf(SQLSMALLINT type, SQLHANDLE handle) {
    odbc::Diagnostics d;
    if (!handle) return d;
    for (SQLSMALLINT i = 1; i < 50; ++i) {
        SQLWCHAR state[SQL_SQLSTATE_SIZE + 1] = {};
        SQLINTEGER native = 0;
        SQLSMALLINT len = 0;
        SQLWCHAR message[SQL_MAX_MESSAGE_LENGTH + 1] = {};
        const SQLRETURN r =
            SQLGetDiagRecW(type, handle, i, state, &native, message, SQL_MAX_MESSAGE_LENGTH, &len);
        if (!SQL_SUCCEEDED(r)) break;
        if (d.state.isEmpty()) d.state = fromSqlWchar(state, SQL_SQLSTATE_SIZE);
        const QString m = fromSqlWchar(message, qMin<int>(len, SQL_MAX_MESSAGE_LENGTH));
        if (!m.isEmpty() && !d.text.contains(m)) d.text += (d.text.isEmpty() ? QString() : QStringLiteral(" ")) + m;
    }
    return d;
}

// Qt's driver frees its handles when a connection fails; a second attempt with the same
// text on handles of our own gives the driver's state and text.
odbc::Diagnostics connectDiagnostics(const QString& connectionText) {
    odbc::Diagnostics d;
    SQLHENV env = nullptr;
    SQLHDBC dbc = nullptr;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env))) return d;
    SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    if (SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc))) {
        std::u16string text = connectionText.toStdU16String();
        const SQLRETURN r = SQLDriverConnectW(dbc, nullptr, reinterpret_cast<SQLWCHAR*>(text.data()), SQL_NTS,
                                              nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT);
        if (SQL_SUCCEEDED(r)) SQLDisconnect(dbc);
        else d = diagnosticsOf(SQL_HANDLE_DBC, dbc);
        SQLFreeHandle(SQL_HANDLE_DBC, dbc);
    }
    SQLFreeHandle(SQL_HANDLE_ENV, env);
    return d;
}

}  // namespace

odbc::Diagnostics odbc::statementDiagnostics(const QVariant& h) {
    if (!h.isValid() || h.metaType().sizeOf() != sizeof(SQLHANDLE)) return {};
    return diagnosticsOf(SQL_HANDLE_STMT, *static_cast<const SQLHANDLE*>(h.constData()));
}

QString odbcQuote(const QString& value) {
    QString v = value;
    v.replace(QLatin1Char('}'), QStringLiteral("}}"));
    return QLatin1Char('{') + v + QLatin1Char('}');
}

QStringList fileDsnKeywords(const QString& dsnFile) {
    QFile f(dsnFile);
    if (!f.open(QIODevice::ReadOnly))
        throw AppError(errnum::FileNotFound, QStringLiteral("Cannot read the file DSN ") + dsnFile);
    QStringList items;
    bool inOdbc = false;
    for (const QByteArray& raw : f.readAll().split('\n')) {
        const QString line = QString::fromLatin1(raw).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('#'))) continue;
        if (line.startsWith(QLatin1Char('['))) {
            inOdbc = line.compare(QLatin1String("[ODBC]"), Qt::CaseInsensitive) == 0;
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (!inOdbc || eq <= 0) continue;
        const QString key = line.left(eq).trimmed();
        static const QStringList secret = {QStringLiteral("UID"), QStringLiteral("PWD"), QStringLiteral("USER"),
                                           QStringLiteral("PASSWORD"), QStringLiteral("FILEDSN")};
        if (secret.contains(key, Qt::CaseInsensitive)) continue;
        // A keyword holds none of the characters ODBC keeps out of keywords: "A;PWD=x"
        // would add a keyword of its own. A NUL would end the connection text there.
        static const QString notInKeyword = QStringLiteral("[]{}(),;?*=!@");
        if (line.contains(QChar(0)) ||
            std::any_of(key.cbegin(), key.cend(), [](QChar c) { return notInKeyword.contains(c); }))
            continue;
        items << key + QLatin1Char('=') + fileValue(line.mid(eq + 1).trimmed());
    }
    return items;
}

QString odbcConnectionString(const QString& dsnFile, const QString& user, const QString& password) {
    QStringList items = fileDsnKeywords(dsnFile);
    items << QStringLiteral("UID=") + fileValue(user) << QStringLiteral("PWD=") + fileValue(password);
    return items.join(QLatin1Char(';'));
}

QSqlDatabase openFileDsn(const QString& connectionName, const QString& dsnFile, const QString& user,
                         const QString& password) {
    const QString text = odbcConnectionString(dsnFile, user, password);
    // Qt's driver passes the text unchanged only when it names a driver and holds no
    // ".dsn" (it would take it for a file name).
    if (!fileDsnKeywords(dsnFile).join(QLatin1Char(';')).contains(QLatin1String("DRIVER="), Qt::CaseInsensitive) ||
        text.contains(QLatin1String(".dsn"), Qt::CaseInsensitive))
        throw AppError(errnum::InvalidArgument, QStringLiteral("The file DSN %1 names no usable driver").arg(dsnFile));
    if (QSqlDatabase::contains(connectionName)) closeOdbc(connectionName);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), connectionName);
    if (!db.isValid())
        throw AppError(errnum::InvalidArgument, QStringLiteral("The ODBC driver of Qt SQL is not available"));
    db.setDatabaseName(text);
    if (!db.open()) {
        const QSqlError e = db.lastError();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(connectionName);
        const odbc::Diagnostics d = connectDiagnostics(text);
        QString message = d.text.isEmpty() ? e.databaseText() : d.text;
        if (message.isEmpty()) message = QStringLiteral("Unable to connect");
        throw AppError(errnum::AdoProviderError, odbc::errorText(d.state, message, password));
    }
    return db;
}

void closeOdbc(const QString& connectionName) {
    {
        QSqlDatabase db = QSqlDatabase::database(connectionName, false);
        if (db.isOpen()) db.close();
    }
    QSqlDatabase::removeDatabase(connectionName);
}
