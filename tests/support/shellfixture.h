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
};

// Points SANE at a configuration folder that lists only the "test" backend (once per
// process, before SANE starts).
void useSaneTestBackend();
// Unloads the frame, Dataform, the splash, the login and settings forms, the dialogs.
void unloadAllWindows();
