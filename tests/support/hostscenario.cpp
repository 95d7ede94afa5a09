/*
 * Drives the program against a scripted host, either inside the test process or as a child on its
 * own X server. In process, startHost launches kezhost, connect hooks the token tap and opens
 * session 1, and logIn answers the prompts; the tap fills shown, which logIn and reached search.
 * For a child, the parent builds an environment and a profile, runs this same test binary, and
 * reads back a findings file that the child wrote. Prompts met in the child are collected in one
 * static list and can travel in that file.
 */
#include "support/hostscenario.h"

#include "core/emulmain.h"
#include "core/prompter.h"
#include "core/settings.h"
#include "link/receiveroad.h"
#include "link/senddata.h"
#include "link/session.h"
#include "qorbin_sourcedir.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

namespace {

const QString ScenarioFolder = QStringLiteral(QORBIN_SOURCE_DIR "/tools/kezhost/scenarios/");

QString scenarioPath(const QString& scenario) {
    return scenario.contains(QLatin1Char('/')) ? scenario : ScenarioFolder + scenario;
}

// The whole folder, empty folders too (the host writes into some of them).
bool copyFolder(const QString& from, const QString& to) {
    if (!QDir().mkpath(to)) return false;
    QDirIterator it(from, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // The remainder keeps its leading slash: with from "/a/data", the entry "/a/data/x/f"
        // gives "/x/f", which is appended to the target root.
        const QString target = to + path.mid(from.size());
        // QFile::copy never overwrites, so a file already present in the target makes the whole
        // copy fail, with what was copied so far left behind.
        if (it.fileInfo().isDir() ? !QDir().mkpath(target) : !QFile::copy(path, target)) return false;
    }
    return true;
}

}  // namespace

bool HostScenario::hostBuilt() { return QFile::exists(KezHostProcess::binaryPath()); }

QByteArray HostScenario::scenarioText(const QString& name) {
    QFile f(scenarioPath(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

::testing::AssertionResult HostScenario::startHost(const QString& scenario, const HostStart& how) {
    if (!hostBuilt()) return ::testing::AssertionFailure() << "kezhost is not built";
    QString file = scenarioPath(scenario);
    if (!QFile::exists(file)) return ::testing::AssertionFailure() << "no scenario " << file.toStdString();
    if (how.edit) {
        QByteArray text = scenarioText(scenario);
        how.edit(text);
        file = m_scratch + QLatin1Char('/') + QFileInfo(file).fileName();
        // f closes at the end of this block, so the buffered text is in the file before kezhost
        // opens it.
        QFile f(file);
        if (!f.open(QIODevice::WriteOnly) || f.write(text) != text.size())
            return ::testing::AssertionFailure() << "cannot write " << file.toStdString();
    }
    QStringList args{QStringLiteral("--scenario"), file};
    if (how.once) args << QStringLiteral("--once");
    if (how.ownData) {
        if (!copyFolder(QStringLiteral(QORBIN_SOURCE_DIR "/tools/kezhost/data"), dataDir()))
            return ::testing::AssertionFailure() << "cannot copy the host's data into " << dataDir().toStdString();
        args << QStringLiteral("--data") << dataDir();
    }
    if (!host.start(args + how.args)) return ::testing::AssertionFailure() << host.error().toStdString();
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult HostScenario::connect(int hostversion) {
    // Hooked up before the link opens so that the first prompt cannot be missed. The lambda holds
    // this, which is why endSession() has to remove it before the object goes.
    linkTokenTap() = [this](const QByteArray& token) { shown += token; };
    EMULMAIN& e = emul();
    e.loginstate = 5;  // the operator answers the login prompts at the terminal
    e.guimode = 0;
    e.hostversion = hostversion;
    sessionTable().clear();
    createsession(1);
    setprotocol(QStringLiteral("Telnet"), 1);
    tconnect(1, QStringLiteral("127.0.0.1"), host.port(QStringLiteral("telnet")));
    if (checkstate(1) == 0)
        return ::testing::AssertionFailure() << "no link to kezhost; host: " << host.errorOutput().toStdString();
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult HostScenario::logIn() {
    const QList<QPair<QByteArray, QByteArray>> answers = {
        {"login: ", "demo\r"}, {"Password: ", "demo\r"}, {"ENTER ACCOUNT NAME: ", "DEMO\r"}, {"OPERATOR CODE: ", "GUEST\r"}};
    // Each search starts just after the previous prompt, so old text cannot match twice. If shown
    // is "host login: ", the prompt is found at 5, its 7 characters move from to 12, and
    // "Password: " is looked for from there.
    qsizetype from = 0;
    for (const auto& pair : answers) {
        const QByteArray& prompt = pair.first;
        if (!waitUntil([&] { return shown.indexOf(prompt, from) >= 0; }, 15000))
            return ::testing::AssertionFailure() << "no prompt " << prompt.constData()
                                                 << "; host: " << host.errorOutput().toStdString();
        from = shown.indexOf(prompt, from) + prompt.size();
        senddata(pair.second);
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult HostScenario::connectAndLogIn(int hostversion) {
    if (auto linked = connect(hostversion); !linked) return linked;
    return logIn();
}

::testing::AssertionResult HostScenario::reached(const QByteArray& marker, int timeoutMs) {
    // Searches all of shown from its start, so a marker that arrived before this call succeeds at
    // once.
    if (waitUntil([&] { return shown.contains(marker); }, timeoutMs)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "no " << marker.constData() << "; host: " << host.errorOutput().toStdString();
}

::testing::AssertionResult HostScenario::hostPassed(int timeoutMs) {
    const int code = host.waitForExit(timeoutMs);
    if (code == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "kezhost exit " << code << (code == -2 ? " (still running)" : "") << ": "
                                         << host.errorOutput().toStdString();
}

void HostScenario::endSession() {
    linkTokenTap() = nullptr;
    sessionTable().clear();
}

void DemoHostTest::SetUp() {
    ShellTest::SetUp();
    // A skip in the base SetUp returns only from that function, so it has to be checked here
    // before a host is started.
    if (IsSkipped()) return;
    ASSERT_TRUE(demo.start({QStringLiteral("--demo"), QStringLiteral("--login"), QStringLiteral("NONE")}))
        << demo.error().toStdString();
    // Terminal mode: login style NONE and the dashboard off (the demo speaks Wyse 60).
    setting(QStringLiteral("Login"), QStringLiteral("NONE"));
    setting(QStringLiteral("DashDefault"), 0);
    // The port is known only once the demo is up, so the settings are written after the start and
    // the form is filled from them last.
    setting(QStringLiteral("HostPort"), demo.port(QStringLiteral("telnet")));
    loginFormFromSettings();
}

void DemoHostTest::TearDown() {
    sessionTable().clear();
    demo.stop();
    ShellTest::TearDown();
}

namespace {

// Turns the test program into a child: Google Test runs an environment's SetUp before the first
// test, and when the variable is set the process ends in there, so no test runs. An empty value
// still counts as set.
class ChildSwitch : public ::testing::Environment {
public:
    ChildSwitch(const char* var, int (*run)(const QString&)) : m_var(var), m_run(run) {}
    void SetUp() override {
        if (!qEnvironmentVariableIsSet(m_var)) return;
        const int rc = m_run(qEnvironmentVariable(m_var));
        // _Exit skips static destructors and exit handlers and need not flush stdio, so buffered
        // output is written out first.
        std::fflush(nullptr);
        std::_Exit(rc);
    }

private:
    const char* m_var;
    int (*m_run)(const QString&);
};

}  // namespace

const ::testing::Environment* runAsChildWhen(const char* var, int (*run)(const QString& value)) {
    // Google Test takes ownership of the environment and deletes it. Registration has to happen
    // before RUN_ALL_TESTS, which a namespace-scope variable initialised with this call ensures.
    return ::testing::AddGlobalTestEnvironment(new ChildSwitch(var, run));
}

ScriptedPrompter& childPrompter() {
    static ScriptedPrompter noted;
    return noted;
}

namespace {
QStringList& askedInChild() {
    static QStringList asked;
    return asked;
}
}  // namespace

const QStringList& noteEveryPrompt(int limitMs) {
    childPrompter().onUnexpected = [](const QString& what) { askedInChild() << what; };
    setPrompter(&childPrompter());
    // The timer fires only while events are processed, and _Exit then ends the child without
    // writing findings.
    QTimer::singleShot(limitMs, [] { std::_Exit(3); });
    return askedInChild();
}

QString promptsFinding() {
    // A copy, so flattening the line breaks leaves the noted list as it was. The finding must stay
    // on one line, because the reader splits the file at line breaks.
    QStringList boxes = askedInChild();
    for (QString& b : boxes) b.replace(u'\n', u' ');
    return QStringLiteral("Prompts=") + boxes.join(QStringLiteral(" | "));
}

void writeChildFindings(const QStringList& lines) {
    // Opening write-only empties the file, so one call has to carry all findings; a second call
    // replaces the first.
    QFile f(qEnvironmentVariable(childFindingsVar));
    if (f.open(QIODevice::WriteOnly)) f.write(lines.join(u'\n').toUtf8() + '\n');
}

QMap<QString, QString> readChildFindings(const QString& path) {
    QMap<QString, QString> out;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return out;
    for (const QByteArray& line : f.readAll().split('\n')) {
        // Splits at the first "=", so "Prompts=a=b" gives the value "a=b". Lines without a key are
        // dropped, and a repeated key keeps its last value.
        const int eq = int(line.indexOf('='));
        if (eq > 0) out.insert(QString::fromUtf8(line.left(eq)), QString::fromUtf8(line.mid(eq + 1)));
    }
    return out;
}

ProgramHome::ProgramHome(const QString& under)
    : home(QDir(under).filePath(QStringLiteral("home"))), runtime(QDir(under).filePath(QStringLiteral("runtime"))) {
    for (const QString& d : QStringList{home + QStringLiteral("/Documents"), home + QStringLiteral("/Downloads"), runtime})
        QDir().mkpath(d);
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

QProcessEnvironment programEnvironment(const ProgramHome& home, const QString& configDir, const KezHostProcess& host,
                                       QProcessEnvironment env) {
    env.insert(QStringLiteral("HOME"), home.home);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.home + QStringLiteral("/.config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.home + QStringLiteral("/.local/share"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.runtime);
    env.insert(QStringLiteral("QORBIN_CONFIG_DIR"), configDir);
    env.insert(QStringLiteral("QORBIN_GATEWAY_PORT"), QString::number(host.port(QStringLiteral("gateway"))));
    env.insert(QStringLiteral("QORBIN_GATEWAY_CA_FILE"), host.gatewayCaFile());
    return env;
}

void writeProfile(const QString& profile, std::initializer_list<std::pair<const char*, QVariant>> values) {
    const QString before = emul().profilename;
    // WriteConfigValue takes no profile, so the current profile name is switched for the writes
    // and put back afterwards.
    emul().profilename = profile;
    for (const auto& v : values) WriteConfigValue(QLatin1String(v.first), v.second);
    emul().profilename = before;
}

::testing::AssertionResult startScenarioHost(KezHostProcess& host, const QString& scenario, int stepSeconds,
                                             const QStringList& more) {
    // Unlike startHost, this adds no --once; pass it in more when the host should end after one
    // session.
    if (host.start(more + QStringList{QStringLiteral("--scenario"), ScenarioFolder + scenario,
                                      QStringLiteral("--step-seconds"), QString::number(stepSeconds)}))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << host.error().toStdString();
}

ChildRun runChildUnderXvfb(const QString& scratch, const QString& configDir, const KezHostProcess& host,
                           std::initializer_list<std::pair<const char*, QString>> vars, const QString& size,
                           int seconds) {
    const QString findings = QDir(scratch).filePath(QStringLiteral("findings.txt"));
    QProcessEnvironment env = programEnvironment(ProgramHome(scratch), configDir, host);
    for (const auto& v : vars) env.insert(QLatin1String(v.first), v.second);
    // Set after vars, so the path read back below wins over one given by the caller.
    env.insert(QLatin1String(childFindingsVar), findings);
    ChildRun r;
    r.run = runUnderXvfb(env, {}, size, seconds);
    r.findings = readChildFindings(findings);
    return r;
}

void writeDemoProfile(const QString& profile, const KezHostProcess& host,
                      std::initializer_list<std::pair<const char*, QVariant>> values) {
    writeProfile(profile, {{"HOSTNAME", QStringLiteral("127.0.0.1")},
                           {"HostPort", host.port(QStringLiteral("telnet"))},
                           {"Account", QStringLiteral("KEZ")},
                           {"Operator", QStringLiteral("OP1")},
                           {"OperatorPass", QStringLiteral("x")},
                           {"username", QStringLiteral("demo")},
                           {"password", QStringLiteral("demo")},
                           {"ODBCUser", QStringLiteral("kez")},
                           {"ODBCPassword", QStringLiteral("kezpw")},
                           {"Login", QStringLiteral("UNIX")},
                           {"showlogin", 0},
                           {"DashDefault", 1}});
    // Written second so that the caller's values replace the defaults: {"DashDefault", 0} leaves
    // the dashboard off.
    writeProfile(profile, values);
}
