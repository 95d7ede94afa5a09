#pragma once
// The SQLite database behind the test host's ODBC data source.
#include <QString>

namespace kezhost::gateway {

// Runs the SQL fixture sqlFile (fixture.h) into a new SQLite database at dbPath (an
// existing file there is replaced). False with *error when the script fails.
bool buildDatabase(const QString& sqlFile, const QString& dbPath, QString* error);
// Adds n seeded rows to PROD_MAST, SALES_4, CUST_MAST and VEND_MAST and n/10 to CAT_MAST
// of the database at dbPath (built from kez.sql). The same n gives the same rows: every
// tenth DESC_1 holds "BOLT", some cells are NULL, CUM_AVAIL runs from -5 to 5, and every
// thousandth product code holds the letter "\u00C9" (byte 201 in Windows-1252). The
// SALES_4 rows are all the history of customer D000001, dated in 2024 (every eleventh NULL).
bool addLookupRows(const QString& dbPath, int n, QString* error);
// The SQLite ODBC driver library: $KEZHOST_SQLITE_ODBC_DRIVER, else the first one found
// in the usual folders, else the driver name "SQLite3" of odbcinst.ini.
QString sqliteOdbcDriver();

} // namespace kezhost::gateway
