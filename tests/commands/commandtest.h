#pragma once
// Commands through QPTEvaluations in GUI mode, with the host on a loopback socket and
// the windows they open answered through their named controls.
#include "screentest.h"

#include <QApplication>
#include <QTimer>
#include <functional>

class CommandTest : public ScreenTest {
protected:
    void SetUp() override;
    void TearDown() override;
    // When a modal window named `window` comes up, runs look(window) and then clicks its
    // button `button` (polled, so it works from inside exec()).
    void answerModal(const char* window, const char* button, std::function<void(QWidget*)> look = {});
    bool modalAnswered = false;
};
