#pragma once
// A fixture for tests of the start-up and the main windows: every window the start-up
// makes is unloaded before and after the test, the link's stand-in calls are cleared,
// and SANE sees only its "test" backend.
#include "support/fixtures.h"

class ShellTest : public QorbinTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes a value of the current profile's key.
    void setting(const QString& name, const QVariant& value);
    // Writes the connection settings of the test host under the current profile.
    void connectionSettings();
    // Fills the login settings form's connection boxes from the settings, as its load
    // does (host name, account, login style, protocol); call again after changing them.
    void loginFormFromSettings();
    // The shared test host on 127.0.0.1: the settings name it (HostPort its Telnet
    // port) with the account KEZ and the database user kez; the database client's
    // default port is its gateway's.
    quint16 telnetPort = 0;
    quint16 gatewayPort = 0;
};

class KezHostProcess;
// One test host (kezhost) shared by the tests of a program; nullptr and a reason when
// it cannot be started.
KezHostProcess* sharedTestHost(QString* why);

// Points SANE at a configuration folder that lists only the "test" backend (once per
// process, before SANE starts).
void useSaneTestBackend();
// Unloads the frame, Dataform, the splash, the login and settings forms, the dialogs.
void unloadAllWindows();
