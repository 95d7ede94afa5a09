#pragma once
// ODBC over a file DSN, through Qt SQL's QODBC driver on unixODBC.
//
// unixODBC reads FILEDSN only through its narrow API (and only for names ending in
// lower-case ".dsn"), while Qt's driver uses the wide one; so the adapter reads the
// file DSN's [ODBC] section itself and hands its keywords to the driver manager, as
// the driver manager does with a file DSN. The user and the password are given at
// connect time only, as UID and PWD: the DSN file holds no password.
#include <QString>
#include <QStringList>

class QSqlDatabase;

// Quotes one value in braces for an ODBC connection text ("}" doubled).
QString odbcQuote(const QString& value);
// The keywords of a file DSN's [ODBC] section as "KEY=value" items, in file order;
// the user and password keywords (UID, PWD, USER, PASSWORD) are left out. Throws
// AppError 53 when the file cannot be read.
QStringList fileDsnKeywords(const QString& dsnFile);
// The connection text handed to the driver manager for a file DSN: its keywords, then
// UID and PWD. A value is quoted in braces ("}" doubled) only when it holds ";", starts
// with "{" or has blanks at an end, so no value can add a keyword of its own.
QString odbcConnectionString(const QString& dsnFile, const QString& user, const QString& password);

// Opens (or reopens) the named Qt SQL connection on the file DSN. Throws AppError
// (errnum::AdoProviderError, "ODBC error <SQLSTATE>: " and the driver's text, the
// password masked) when the connection cannot be opened.
QSqlDatabase openFileDsn(const QString& connectionName, const QString& dsnFile, const QString& user,
                         const QString& password);
// Closes and removes the named connection.
void closeOdbc(const QString& connectionName);
