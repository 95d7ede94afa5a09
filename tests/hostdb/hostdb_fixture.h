#pragma once
// A test host with its own copy of the account data, and the login values that reach it.
#include "support/fixtures.h"
#include "support/kezhost_process.h"

#include <QString>

class HostdbTest : public QorbinTest {
protected:
    void SetUp() override;
    // Extra arguments of the test host (the gateway serves TLS unless told otherwise).
    virtual QStringList hostArgs() const { return {}; }
    void TearDown() override;

    // The account folder of this test's host copy ("<data>/account/KEZ").
    QString account() const;
    QString dataDir() const;
    // Writes a record of the host account (creating the file's folder).
    void putRecord(const QString& file, const QString& id, const QByteArray& bytes);
    QByteArray hostRecord(const QString& file, const QString& id) const;
    // "127.0.0.1:<gateway port>"
    QString hostName() const;
    // Sets the login form and shared state to a user that the gateway accepts.
    void login(const QString& user = QStringLiteral("kez"), const QString& password = QStringLiteral("kezpw"),
               const QString& account = QStringLiteral("KEZ"));

    KezHostProcess host;
};

// Copies a folder tree; false on any failure.
bool copyTree(const QString& from, const QString& to);
