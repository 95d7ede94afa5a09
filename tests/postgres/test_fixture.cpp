// The test host's SQL fixture as each engine runs it: date tokens, CR LF, engine blocks.
#include "gateway/fixture.h"

#include <gtest/gtest.h>

namespace {

using kezhost::gateway::expandFixture;
using kezhost::gateway::SqlEngine;

TEST(SqlFixture, TokensAndEngineBlocks) {
    const QByteArray script = "INSERT INTO T VALUES (@DATE-1@, @DATE@, @DATE+31@, 'a' || @CRLF@ || 'b');\n"
                              "-- @sqlite\n"
                              "CREATE TRIGGER S;\n"
                              "-- @postgres\n"
                              "CREATE FUNCTION P() $$ x@y $$;\n"
                              "-- @all\n"
                              "SELECT 'me@host';\n";
    const QDate today(2024, 2, 29);
    QByteArray lite, pg;
    QString error;
    ASSERT_TRUE(expandFixture(script, SqlEngine::Sqlite, today, &lite, &error)) << error.toStdString();
    ASSERT_TRUE(expandFixture(script, SqlEngine::Postgres, today, &pg, &error)) << error.toStdString();
    const QByteArray values = "INSERT INTO T VALUES ('02/28/2024', '02/29/2024', '03/31/2024', 'a' || ";
    // Lines keep their numbers: a failing statement is found in the script at once.
    EXPECT_EQ(lite, values + "char(13, 10) || 'b');\n\nCREATE TRIGGER S;\n\n\n\nSELECT 'me@host';\n");
    EXPECT_EQ(pg, values + "(chr(13) || chr(10)) || 'b');\n\n\n\nCREATE FUNCTION P() $$ x@y $$;\n\nSELECT 'me@host';\n");
}

TEST(SqlFixture, UnknownTokensAndMarkersAreRefused) {
    QByteArray out;
    QString error;
    for (const char* bad : {"SELECT @TODAY@;", "SELECT @CRLF+1@;", "-- @mysql\nSELECT 1;"}) {
        EXPECT_FALSE(expandFixture(bad, SqlEngine::Postgres, QDate(2024, 1, 1), &out, &error)) << bad;
        EXPECT_FALSE(error.isEmpty());
    }
}

}  // namespace
