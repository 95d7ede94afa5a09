#pragma once
// A private SQLite database behind a file DSN, reached through the real driver manager.
#include "platform/odbc/odbcworker.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

class OdbcTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    OdbcLogin login;
    QTemporaryDir dir;
    // Runs statements on a connection of their own (set-up data).
    void run(const QStringList& statements);
};

// The SQLite ODBC driver's library, or an empty text when it is not installed.
QString sqliteOdbcDriverPath();
