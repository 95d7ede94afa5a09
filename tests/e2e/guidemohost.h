#pragma once
// A shell test against kezhost's GUI demo: the demo started with login style NONE, the
// profile naming it with the dashboard flag on (only then does the program answer the
// host's identity request with "QPT") and no keep-alives, the login form filled from the
// settings; the sessions are closed and `demo` stopped at the end. Unless dashboardPanes
// is set before SetUp, the dashboard's own panes are closed: the host screens have the
// window to themselves.
#include "link/session.h"
#include "support/kezhost_process.h"
#include "support/shellfixture.h"

class GuiDemoHostTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        if (IsSkipped()) return;
        ASSERT_TRUE(demo.start({QStringLiteral("--demo"), QStringLiteral("gui"), QStringLiteral("--login"),
                                QStringLiteral("NONE")}))
            << demo.error().toStdString();
        setting(QStringLiteral("Login"), QStringLiteral("NONE"));
        setting(QStringLiteral("DashDefault"), 1);
        if (!dashboardPanes)
            for (const char* pane : {"ShowMenuPane", "showtaskpane", "showchartpane", "showkeypane", "showfindpane",
                                     "showhistorypane", "showshortpane"})
                setting(QLatin1String(pane), 0);
        setting(QStringLiteral("sendkeepalives"), 0);
        setting(QStringLiteral("HostPort"), demo.port(QStringLiteral("telnet")));
        loginFormFromSettings();
    }
    void TearDown() override {
        sessionTable().clear();
        demo.stop();
        ShellTest::TearDown();
    }

    KezHostProcess demo;
    bool dashboardPanes = false;
};
