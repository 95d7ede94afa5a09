#pragma once
// What the lookup end-to-end tests share. The test plays a scenario of the test host
// against the program, logged in as the demo user, in a child of the test program under
// Xvfb; the child starts the program, waits until it has logged in and fills the screen
// with it before it works the lookups, and writes its findings.
#include "support/fixtures.h"
#include "support/hostscenario.h"

#include "app/startup.h"
#include "core/emulmain.h"
#include "shell/dataform.h"
#include "shell/kez.h"

#include <QFile>
#include <QGuiApplication>
#include <QMdiSubWindow>
#include <QScreen>

// In the child: every box noted, the program started under profile; once it has logged
// in, the main window and the application window fill the screen. The finding
// "LoggedIn" says whether it got there.
inline bool startLoggedIn(const QString& profile, QStringList& found) {
    noteEveryPrompt(150000);
    setCommandLine(profile);
    logo();
    const bool in = waitUntil([] { return mainRunCount() > 0 && emul().loginstate == 5 && dataformLoaded(); }, 60000);
    found << QStringLiteral("LoggedIn=%1").arg(in);
    if (!in) return false;
    kez().setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
    if (QMdiSubWindow* sub = dataform().subWindow()) sub->showMaximized();
    return true;
}

// In the child: the findings written with the boxes noted; 0, the child's exit code.
inline int finishChild(QStringList& found) {
    writeChildFindings(found << promptsFinding());
    return 0;
}

class LookupChildTest : public QorbinTest {
protected:
    void SetUp() override {
        QorbinTest::SetUp();
        if (const QString tool = missingXvfbTool(); !tool.isEmpty())
            GTEST_SKIP() << tool.toStdString() << " is not installed: no lookup under X";
    }
    // Plays scenario (with hostArgs) against the child switched on by childVar, logged in
    // as the demo user under profile with keep-alives off; the child photographs to the
    // artifact shotName, named to it by shotVar. False when the host did not start.
    bool runLookupChild(const QString& scenario, const QString& profile, const char* childVar, const char* shotVar,
                        const QString& shotName, const QStringList& hostArgs = {}) {
        const ::testing::AssertionResult started = startScenarioHost(host, scenario, 60, hostArgs);
        EXPECT_TRUE(started);
        if (!started) return false;
        writeDemoProfile(profile, host, {{"SendKeepAlives", 0}});
        const QString shot = artifactPath(shotName);
        QFile::remove(shot);
        child = runChildUnderXvfb(tmp->path(), configDir(), host, {{childVar, QStringLiteral("1")}, {shotVar, shot}},
                                  QStringLiteral("1600x900"), 170);
        return true;
    }
    // The host's events, the findings and the end of the child's output, for a failure.
    std::string context() {
        QStringList lines;
        for (auto it = child.findings.begin(); it != child.findings.end(); ++it) lines << it.key() + u'=' + it.value();
        return QString(lines.join(u'\n') + u'\n' + host.events().join(u'\n')).toStdString() + "\n" +
               child.run.output.right(3000).toStdString();
    }
    // The host's scenario passed (its last event says so).
    void expectScenarioPassed() {
        const QString line = host.waitForEvent(QStringLiteral("scenario "), 20000);
        EXPECT_TRUE(line.contains(QLatin1String("scenario passed"))) << line.toStdString() << host.errorOutput().toStdString();
        host.stop();
    }
    KezHostProcess host;
    ChildRun child;
};
