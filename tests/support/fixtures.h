#pragma once
// Test fixtures shared by every folder.
#include "core/prompter.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

// A fresh state block (start values given), a private settings folder
// (QORBIN_CONFIG_DIR), a private HOME-like folder, and a scripted prompter that fails
// the test on any prompt it was not told to expect.
class QorbinTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    ScriptedPrompter prompts;
    std::unique_ptr<QTemporaryDir> tmp;   // scratch folder of this test
    QString configDir() const;
};

// Where tests save their pictures, for looking at: tests/artifacts under the build
// folder, made when missing. With a name, that file's path in it.
QString artifactPath(const QString& name = {});

// Lets queued events run until pred() is true or ms pass; returns pred(). A wait for an
// event returns when it comes: the limit only ends a wait for one that never does, and
// is long enough for a machine under load.
bool waitUntil(const std::function<bool()>& pred, int ms = 60000);
