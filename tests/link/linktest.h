#pragma once
// The host link's tests: a fresh session table with entry 1, taps that record what the
// road hands over and routes, and a kezhost started with a scenario.
#include "support/fixtures.h"
#include "support/kezhost_process.h"
#include "link/session.h"

#include <QByteArray>
#include <QList>
#include <QStringList>

class LinkTest : public QorbinTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Starts kezhost running the scenario text on every connection (plus extra args).
    bool startHost(const QByteArray& scenario, const QStringList& extra = {});
    // Connects entry 1 over the protocol to the named kezhost service; true when up.
    bool connectTo(const QString& protocol, const QString& service, const QString& host = QStringLiteral("127.0.0.1"));
    // Waits for the host's scenario to pass (false with the host's message when it failed).
    ::testing::AssertionResult scenarioPassed(int ms = 10000);
    // Waits until the tokens routed so far, joined, hold text.
    bool waitForTokens(const QByteArray& text, int ms = 5000);
    QByteArray tokensJoined() const;

    KezHostProcess host;
    QList<QByteArray> handovers;  // each text moved from HOLDTEXT into receivebuffer
    QList<QByteArray> tokens;     // each token routed to the login / interpreters
};

// Bytes written as in scenarios: \xNN \r \n \e escapes.
QByteArray bytes(const char* escaped);
