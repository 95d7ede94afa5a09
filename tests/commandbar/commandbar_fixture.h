#pragma once
// The real Dataform with its FKEYBAR, session 1 over Telnet to a socket of the test that
// plays the host, and helpers to click the bar's controls.
#include "commandbar/fkeybar.h"
#include "core/emulmain.h"
#include "link/senddata.h"
#include "link/session.h"
#include "platform/commandbars/commandbars.h"
#include "shell/dataform.h"
#include "support/loopbackhost.h"
#include "support/shellfixture.h"

class CommandBarTest : public ShellTest {
public:
    void SetUp() override {
        ShellTest::SetUp();
        if (IsSkipped()) return;
        bars = dataform().FKEYBAR;
        EMULMAIN& e = emul();
        e.loginstate = 5;
        e.guimode = 0;
        e.termecho = 0;
        ASSERT_TRUE(loop.link());
    }
    void TearDown() override {
        sessionTable().clear();
        ShellTest::TearDown();
    }

    // What reached the host since the last call.
    QByteArray sent() { return loop.sent(); }

    // Clicks the control at a position of a bar (1..), or of a popup of bar 3 found by id.
    void clickBar(int bar, int position) { bars->bar(bar)->control(position)->execute(); }
    void clickInPopup(int popupId, int position) {
        CommandBarControl* p = bars->findControl(BarControlType::Popup, popupId);
        ASSERT_NE(p, nullptr) << popupId;
        p->commandBar()->control(position)->execute();
    }
    void click(int id) {
        CommandBarControl* c = bars->findControl(std::nullopt, id);
        ASSERT_NE(c, nullptr) << id;
        c->execute();
    }
    bool checked(int id) const { return bars->findControl(std::nullopt, id)->checked(); }

    CommandBars* bars = nullptr;
    LoopbackHost loop;
};
