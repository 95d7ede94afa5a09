#pragma once
// The SQLite database behind the test host's ODBC data source.
#include <QString>

namespace kezhost::gateway {

// Runs the SQL script sqlFile into a new database at dbPath (an existing file there is
// replaced). False with *error when the script fails.
bool buildDatabase(const QString& sqlFile, const QString& dbPath, QString* error);
// The SQLite ODBC driver library: $KEZHOST_SQLITE_ODBC_DRIVER, else the first one found
// in the usual folders, else the driver name "SQLite3" of odbcinst.ini.
QString sqliteOdbcDriver();

} // namespace kezhost::gateway
