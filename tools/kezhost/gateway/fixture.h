#pragma once
// The test host's SQL fixture (data/gateway/kez.sql) for more than one database engine.
//
// The script is plain SQL that SQLite and PostgreSQL both take, with two additions:
//   - tokens: @DATE@ is the text literal of a date as MM/DD/YYYY (today), @DATE+N@ and
//     @DATE-N@ the one N days later or earlier; @CRLF@ is an expression giving CR LF.
//   - engine blocks: the lines after a line "-- @sqlite" or "-- @postgres" belong to that
//     engine alone, up to the next such line or "-- @all".
// Uses Qt Core only: the PostgreSQL tests build it in as well.
#include <QByteArray>
#include <QDate>
#include <QString>

namespace kezhost::gateway {

enum class SqlEngine { Sqlite, Postgres };

// The script as the engine runs it. False with *error on an unknown token or marker.
bool expandFixture(const QByteArray& script, SqlEngine engine, const QDate& today, QByteArray* sql, QString* error);

} // namespace kezhost::gateway
