#pragma once
// Helpers shared by the ODBC adapter's own files (worker thread side).
#include "platform/odbc/odbcworker.h"

#include <QSqlDatabase>

class QEventLoop;
class QSqlQuery;

namespace odbc {

// Runs loop until done() holds (whoever makes it true quits the loop). The window
// repaints and timers run; keys and clicks wait, and so do socket reads (host text):
// read notifiers that fire meanwhile are switched off and on again at the end, so
// their data is read at the caller's next turn of the event loop.
void waitInLoop(QEventLoop& loop, const std::function<bool()>& done);

// A unique connection name for a new worker connection.
QString newConnectionName();
// A new owner id for worker connections (OdbcConnection, AsyncRecordSet).
int newOwnerId();
// Opens the named connection on the worker for an owner; throws AppError in the
// adapter's form. The worker closes it at the end if its owner has not.
QSqlDatabase openOnWorker(int owner, const QString& name, const OdbcLogin& login);
// Closes the owner's connection (nothing when it has none).
void closeOnWorker(int owner);

// A driver's diagnostics: the first record's SQLSTATE and every record's message.
struct Diagnostics {
    QString state;
    QString text;
};
// The diagnostics of a statement handle as QSqlResult::handle() gives it.
Diagnostics statementDiagnostics(const QVariant& handle);
// Prepares sql on q (forward-only, numbers as double), binds params in order and runs
// it (after the test hooks); throws AppError in the adapter's form.
void runStatement(QSqlQuery& q, const QString& sql, const QVariantList& params, const QString& password);
// The failure of q in the adapter's form.
AppError statementError(const QSqlQuery& q, const QString& password);
// The driver's columns of an active query.
QVector<OdbcColumn> columnsOf(const QSqlQuery& q);

}  // namespace odbc
