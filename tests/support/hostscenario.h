#pragma once
// End-to-end runs against the test host. kezhost plays a scenario over Telnet on loopback
// and checks every byte the program answers: its exit code 0 says the whole script passed.
//
//   class OrdersEndToEnd : public HostScenarioTest<ShellTest> {};   // or <QorbinTest>
//   TEST_F(OrdersEndToEnd, Something) {
//       ASSERT_TRUE(startHost("gui_orders.txt"));   // --scenario <file> --once; see HostStart
//       emul().screencolumns = 84;                  // any state wanted before the link opens
//       ASSERT_TRUE(connectAndLogIn());             // Telnet session 1, the four login answers
//       ASSERT_TRUE(reached("MARK"));               // the host sent MARK (all it sent: `shown`)
//       senddata("answer\r");
//       EXPECT_TRUE(hostPassed());                  // kezhost ended by itself with exit code 0
//   }
// TearDown drops the token tap and the sessions before the base fixture's own TearDown.
// The program itself in a child on an X server of its own: see the second half below.
#include "support/kezhost_process.h"
#include "support/shellfixture.h"
#include "support/xvfb.h"

#include <QByteArray>
#include <QMap>
#include <QPair>
#include <QProcessEnvironment>
#include <QVariant>

#include <functional>
#include <initializer_list>
#include <utility>

// How startHost() starts kezhost, e.g. HostStart().withOwnData().editing(...).
struct HostStart {
    QStringList args;                        // more kezhost arguments
    bool once = true;                        // --once: the host ends after its one session
    bool ownData = false;                    // --data with a copy of the host's data (dataDir())
    std::function<void(QByteArray&)> edit;   // changes the scenario's text before it is played

    HostStart& withOwnData() {
        ownData = true;
        return *this;
    }
    HostStart& editing(std::function<void(QByteArray&)> change) {
        edit = std::move(change);
        return *this;
    }
};

class HostScenario {
public:
    // scenario: a file name under tools/kezhost/scenarios, or a path.
    ::testing::AssertionResult startHost(const QString& scenario, const HostStart& how = {});
    // Opens Telnet session 1 to the host as the terminal does (login state 5, terminal
    // mode, the host version given), with every token the receive road routes kept in shown.
    ::testing::AssertionResult connect(int hostversion = 6);
    // Answers the demo user's four login prompts, each once it has been shown.
    ::testing::AssertionResult logIn();
    ::testing::AssertionResult connectAndLogIn(int hostversion = 6);
    // Waits until the host has sent marker.
    ::testing::AssertionResult reached(const QByteArray& marker, int timeoutMs = 20000);
    // Waits for the host to end by itself and wants exit code 0 (its script all passed).
    ::testing::AssertionResult hostPassed(int timeoutMs = 30000);
    // The host's own data folder (with ownData).
    QString dataDir() const { return m_scratch + QStringLiteral("/hostdata"); }
    // True when this build has kezhost (a test that may skip without it asks first).
    static bool hostBuilt();
    // The text of a scenario under tools/kezhost/scenarios (empty when there is none).
    static QByteArray scenarioText(const QString& name);

    KezHostProcess host;
    QByteArray shown;  // everything the host sent, as the receive road routed it

protected:
    void endSession();
    QString m_scratch;
};

template <class Base>
class HostScenarioTest : public Base, public HostScenario {
protected:
    void SetUp() override {
        Base::SetUp();
        m_scratch = this->tmp->path();
    }
    void TearDown() override {
        endSession();
        Base::TearDown();
    }
};

// A shell test against kezhost's demo application in terminal mode: the demo started with
// login style NONE, the profile naming it (the dashboard off), the login form filled from
// the settings; `demo` is stopped and the sessions closed at the end.
class DemoHostTest : public ShellTest {
protected:
    void SetUp() override;
    void TearDown() override;
    KezHostProcess demo;
};

// ---- The program itself in a child of the test program on an X server of its own ----
//
//   int runChild(const QString& profile) {                 // the child's work
//       const QStringList& asked = noteEveryPrompt();    // every box noted and cancelled
//       setCommandLine(profile); logo();                 // the splash starts Main
//       ... writeChildFindings({QStringLiteral("LoggedIn=1"), ...}); return 0;
//   }
//   const auto* child = runAsChildWhen("QORBIN_X_CHILD", runChild);
//   // in the test: a private home, the profile's settings, then the child under Xvfb
//   ProgramHome home(tmp->path());  writeProfile("layouta", {{"HostPort", port}, ...});
//   QProcessEnvironment env = programEnvironment(home, configDir(), host);
//   env.insert("QORBIN_X_CHILD", "layouta");  env.insert(childFindingsVar, file);
//   runUnderXvfb(env, {});  readChildFindings(file).value("LoggedIn");

// When the variable var is set, this test program is such a child: run(value) does its
// work instead of the tests and its result is the exit code.
const ::testing::Environment* runAsChildWhen(const char* var, int (*run)(const QString& value));
// In the child: a prompter that notes every box it is shown and was not told to expect
// (and answers it as cancelled), and an end with exit code 3 after limitMs. The list of
// boxes noted; childPrompter() is that prompter, for the boxes a child expects.
const QStringList& noteEveryPrompt(int limitMs = 100000);
class ScriptedPrompter;
ScriptedPrompter& childPrompter();
// The finding "Prompts=<the boxes noted, each on one line, joined by " | ">".
QString promptsFinding();
// The file the child writes its findings to, as "key=value" lines.
inline constexpr const char* childFindingsVar = "QORBIN_CHILD_FINDINGS";
void writeChildFindings(const QStringList& lines);
QMap<QString, QString> readChildFindings(const QString& path);

// A private HOME (with Documents and Downloads) and XDG runtime folder under a scratch folder.
struct ProgramHome {
    explicit ProgramHome(const QString& under);
    QString home, runtime;
};
// base with the home's folders, the settings folder and the host's gateway (port and CA).
QProcessEnvironment programEnvironment(const ProgramHome& home, const QString& configDir, const KezHostProcess& host,
                                       QProcessEnvironment base = xvfbChildEnvironment());
// Writes the settings of a profile.
void writeProfile(const QString& profile, std::initializer_list<std::pair<const char*, QVariant>> values);
// Starts host playing scenario (a file under tools/kezhost/scenarios) on its own, each
// step waiting up to stepSeconds; more: further kezhost arguments.
::testing::AssertionResult startScenarioHost(KezHostProcess& host, const QString& scenario, int stepSeconds,
                                             const QStringList& more = {});
// Runs this test program as a child under xvfb-run on one screen of size, bounded by
// seconds: a private home under scratch, the settings folder configDir, host's gateway,
// the variables vars (the child switch's among them) and a findings file under scratch.
struct ChildRun {
    XvfbRun run;
    QMap<QString, QString> findings;
};
ChildRun runChildUnderXvfb(const QString& scratch, const QString& configDir, const KezHostProcess& host,
                           std::initializer_list<std::pair<const char*, QString>> vars, const QString& size,
                           int seconds);
// Writes a profile that logs the demo user in to host's Telnet service with operator OP1
// and login style UNIX, no login form and the dashboard on; then the values given.
void writeDemoProfile(const QString& profile, const KezHostProcess& host,
                      std::initializer_list<std::pair<const char*, QVariant>> values = {});
