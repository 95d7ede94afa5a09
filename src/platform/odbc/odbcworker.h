#pragma once
// ODBC statements off the UI thread.
//
// One worker thread owns every Qt SQL connection the program opens on a file DSN. The
// UI thread hands it work in two ways:
//  - OdbcConnection: a connection and statements run one at a time; each call waits
//    for its answer in a local event loop that lets the window repaint and timers run
//    but keeps keys, clicks and socket reads (host text) for the caller's next
//    DoEvents;
//  - AsyncRecordSet (asyncrecordset.h): one query on a connection of its own whose
//    rows arrive in batches while the UI thread goes on.
//
// Failures are AppError. A database failure is numbered AdoProviderError and
// described "ODBC error " + SQLSTATE + ": " + the driver's whole text; the password
// never appears in a description.
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <functional>
#include <memory>
#include <optional>

#include "core/apperror.h"

namespace errnum {
// What a database client reports for a provider (ODBC) failure.
constexpr int AdoProviderError = -2147467259;
}  // namespace errnum

// The three parts of a connection on a file DSN.
struct OdbcLogin {
    QString dsnFile;
    QString user;
    QString password;
};

// A result column as the driver describes it: its name (the alias when the statement
// gives one), its ODBC SQL type and its decimal digits (0 when the driver gives none).
struct OdbcColumn {
    QString name;
    int sqlType = 0;
    int decimalDigits = 0;
};

// A whole result: column names and, per row, a value per column. A database NULL is a
// null QVariant, apart from the empty text; numbers arrive as double.
struct OdbcRows {
    QVector<OdbcColumn> columns;
    QVector<QVariantList> rows;
    // The column of that name, compared without case; -1 when there is none.
    int indexOf(const QString& name) const;
};

// A connection on the worker, used from the UI thread. Every call waits for its
// answer; the destructor closes the connection.
class OdbcConnection {
public:
    OdbcConnection();
    ~OdbcConnection();
    OdbcConnection(const OdbcConnection&) = delete;
    OdbcConnection& operator=(const OdbcConnection&) = delete;

    // Opens (or reopens) the connection. Throws AppError.
    void open(const OdbcLogin& login);
    bool isOpen() const { return opened; }
    // Runs a statement (`?` markers, values bound in order, forward-only) and reads
    // all of its rows. Throws AppError.
    OdbcRows query(const QString& sql, const QVariantList& params = {});
    // Runs a statement that returns no rows; the number of rows it changed.
    int exec(const QString& sql, const QVariantList& params = {});
    // Transactions through the driver.
    void transaction();
    void commit();
    void rollback();
    // Closes the connection (nothing when it is not open).
    void close();

private:
    int id;
    bool opened = false;
};

namespace odbc {

// Formats a driver's failure: "ODBC error " + state + ": " + text, with the password
// (when not empty, also in its braces) masked.
QString errorText(const QString& sqlState, const QString& driverText, const QString& password = {});

// Test hooks, read by the worker at every statement (including AsyncRecordSet's).
// A delay added before each statement runs.
void setStatementDelay(int milliseconds);
// A fault: when it returns an error for a statement text, that statement fails with it.
using StatementFault = std::function<std::optional<AppError>(const QString& sql)>;
void setStatementFault(StatementFault fault);
// A stand-in for the driver (the fuzz programs feed the row readers this way): while
// set, OdbcConnection opens without a driver and its statements are answered by it on
// the calling thread (exec gives the number of rows answered; transactions do nothing).
// AsyncRecordSet is not affected. Throwing AppError fails the statement.
using StatementAnswer = std::function<OdbcRows(const QString& sql, const QVariantList& params)>;
void setStatementAnswer(StatementAnswer answer);

// For long stretches of work on the UI thread between statements (rows into lists):
// once the UI thread has worked for 25 ms since the last wait, lets repaints and timers
// run as a statement's wait does (keys, clicks and socket reads still wait).
void keepUiResponsive();

// Runs fn on the worker thread and waits for it as OdbcConnection's calls do. fn's
// AppError is thrown here. For the adapter's own files.
void runOnWorker(const std::function<void()>& fn);
// Queues fn on the worker thread without waiting. For the adapter's own files.
void postToWorker(std::function<void()> fn);
// Queues fn on the UI thread (the thread that first used the worker).
void postToUi(std::function<void()> fn);
// The delay and fault hooks, applied on the worker before a statement runs.
void beforeStatement(const QString& sql);

}  // namespace odbc
