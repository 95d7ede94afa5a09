#include "platform/odbc/odbc.h"

#include "app/apperror.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>

namespace {

// A value from the file as the driver manager expects it: braces only where a plain
// value would end early or lose blanks (some drivers keep braces as part of a value).
QString fileValue(const QString& v) {
    if (v.contains(QLatin1Char(';')) || v.startsWith(QLatin1Char('{')) || v != v.trimmed()) return odbcQuote(v);
    return v;
}

}  // namespace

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
        items << key + QLatin1Char('=') + fileValue(line.mid(eq + 1).trimmed());
    }
    return items;
}

QString odbcConnectionString(const QString& dsnFile, const QString& user, const QString& password) {
    QStringList items = fileDsnKeywords(dsnFile);
    items << QStringLiteral("UID=") + odbcQuote(user) << QStringLiteral("PWD=") + odbcQuote(password);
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
        const QString message = db.lastError().text();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(connectionName);
        throw AppError(errnum::InvalidArgument, message.isEmpty() ? QStringLiteral("ODBC connection failed") : message);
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
