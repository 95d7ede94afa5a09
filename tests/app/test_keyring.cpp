// Passwords at rest in a real Secret Service. The test program runs itself again inside
// a private D-Bus session with its own gnome-keyring-daemon (fresh HOME), and once with
// no session bus at all; the KeyringChild tests do the work there.
#include "app/config.h"
#include "core/debuglog.h"
#include "core/emulmain.h"
#include "core/settings.h"
#include "link/kezlogin.h"
#include "platform/keyring/keyring.h"
#include "support/fixtures.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QStandardPaths>

namespace {

// Tests where saved passwords end up by running a second copy of this program in an environment
// built for the case. The parent tests prepare that environment, start the child and turn its exit
// code and printed output into their own result. The variable named here is the switch between the
// two roles: when it is set, the KeyringChild tests are registered before main runs, and the
// filter argument picks one of them. In the child, fillLogin sets the shared login state,
// SaveConfig stores it, and ReadStoredPassword, the raw settings file and the debug log show what
// was kept and where.
constexpr const char* childFlag = "QORBIN_KEYRING_CHILD";

struct ChildRun {
    bool started = false;
    // Stays -1 for a child that never started, crashed or was killed, so none of these can pass
    // for the success code 0.
    int exitCode = -1;
    QString output;
};

ChildRun runChild(const QString& filter, const QProcessEnvironment& env, const QString& program,
                  const QStringList& args) {
    QProcess p;
    p.setProcessEnvironment(env);
    // Test results and error output go into one text, which expectChildPassed searches and prints
    // on failure.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    ChildRun r;
    if (!p.waitForStarted(10000)) return r;
    r.started = true;
    // A child that hangs for three minutes is killed and then waited for, so that its exit status
    // is known below. A killed process does not count as a normal exit and gives -1.
    if (!p.waitForFinished(180000)) {
        p.kill();
        p.waitForFinished(5000);
    }
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.output = QString::fromLocal8Bit(p.readAll());
    (void)filter;
    return r;
}

// Starts from the parent's environment, so PATH and the like still work, then cuts the links to
// the user's own session.
QProcessEnvironment childEnv(const QString& home) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QLatin1String(childFlag), QStringLiteral("1"));
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // Each of these could lead the child to the real settings, bus, keyring or display.
    // GTEST_OUTPUT goes too, or the child would write its report to the place meant for the
    // parent's.
    for (const char* v : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR",
                          "DBUS_SESSION_BUS_ADDRESS", "GNOME_KEYRING_CONTROL", "XDG_CURRENT_DESKTOP",
                          "DISPLAY", "WAYLAND_DISPLAY", "QORBIN_CONFIG_DIR", "GTEST_OUTPUT"})
        env.remove(QLatin1String(v));
    return env;
}

// Passes, fails or skips as the child did.
void expectChildPassed(const ChildRun& r) {
    // ASSERT_TRUE and GTEST_SKIP leave only this function, not the calling test, so callers make
    // this their last step.
    ASSERT_TRUE(r.started) << "the child test program did not start";
    // A skip has to be seen before the checks below, because a skipped test does not count as
    // passed. With a failure in the same output, the failure wins.
    if (r.output.contains(QLatin1String("[  SKIPPED ]")) && !r.output.contains(QLatin1String("[  FAILED  ]")))
        GTEST_SKIP() << "skipped in the child: " << r.output.right(600).toStdString();
    EXPECT_EQ(r.exitCode, 0) << r.output.toStdString();
    // The exit code alone is not enough: a filter that matches no test also ends with 0, but
    // reports 0 tests passed.
    EXPECT_TRUE(r.output.contains(QLatin1String("[  PASSED  ] 1 test"))) << r.output.toStdString();
}

bool inChild() { return qEnvironmentVariableIsSet(childFlag); }

TEST(Keyring, PasswordsLiveInTheSecretService) {
    const QString dbusRun = QStandardPaths::findExecutable(QStringLiteral("dbus-run-session"));
    const QString daemon = QStandardPaths::findExecutable(QStringLiteral("gnome-keyring-daemon"));
    if (dbusRun.isEmpty() || daemon.isEmpty())
        GTEST_SKIP() << "dbus-run-session or gnome-keyring-daemon is not installed (packages dbus, gnome-keyring)";
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    // The shell gets "sh" as $0, the daemon as $1 and this program as $2. The daemon reads the
    // unlocking password from its standard input. If it fails, the script ends with 3. exec puts
    // the test program in the shell's place, so its exit code is the one handed on.
    const QString script = QStringLiteral(
        "echo -n PW | \"$1\" --unlock --components=secrets >/dev/null || exit 3; "
        "exec \"$2\" --gtest_filter=KeyringChild.RoundTrip");
    expectChildPassed(runChild(QString(), childEnv(home.path()), dbusRun,
                               {QStringLiteral("--"), QStringLiteral("sh"), QStringLiteral("-c"), script,
                                QStringLiteral("sh"), daemon, QCoreApplication::applicationFilePath()}));
}

TEST(Keyring, NoSecretServiceMeansNoPasswordSaved) {
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    QProcessEnvironment env = childEnv(home.path());
    // Set after childEnv has removed the real address. It names a socket that does not exist in
    // the fresh folder, and a given address keeps the bus library from looking for a session bus
    // elsewhere.
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
               QStringLiteral("unix:path=") + home.filePath(QStringLiteral("no-bus-here")));
    expectChildPassed(runChild(QString(), env, QCoreApplication::applicationFilePath(),
                               {QStringLiteral("--gtest_filter=KeyringChild.NoService")}));
}

// The child's tests exist only in the child (registered below).
class KeyringChild : public QorbinTest {
protected:
    // The login form is shared through kezLogin(), so it is unloaded before and after each test,
    // both times while the base fixture is set up.
    void SetUp() override {
        QorbinTest::SetUp();
        unloadKezLogin();
    }
    void TearDown() override {
        unloadKezLogin();
        QorbinTest::TearDown();
    }
    // A file that cannot be opened gives an empty array, in which no password would be found
    // either. RoundTrip therefore asserts that the result is not empty before it searches.
    QByteArray settingsFile() const {
        QFile f(settingsFilePath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // The host password is held in emul(), the other two in the form's fields. An empty argument
    // stands for a password the user has cleared.
    void fillLogin(const QString& host, const QString& oper, const QString& odbc) {
        KezLogin& l = kezLogin();
        l.saveuser->setChecked(true);
        emul().hostuser = QStringLiteral("user1");
        emul().hostpassword = host;
        l.txtaccount->setText(QStringLiteral("ACC1"));
        l.txtoperatorpassword->setText(oper);
        l.odbcpassword->setText(odbc);
    }
};

class RoundTrip : public KeyringChild {
    void TestBody() override;
};

void RoundTrip::TestBody() {
    // Tries one throwaway secret first, so a service that is present but refuses to store leads to
    // a skip instead of a row of failures.
    const keyring::Result probe = keyring::writeSecret(QStringLiteral("probe"), QStringLiteral("x"));
    if (!probe.ok) GTEST_SKIP() << "the Secret Service did not take a password: " << probe.error.toStdString();

    // The debug log is on while the passwords are saved and read.
    WriteConfigValue(QStringLiteral("DebuggingMode"), 1);
    emul().debugfolder = tmp->path() + u'/';
    emul().debugfile = QStringLiteral("debug.txt");
    OpenDebugLogAtStartup();
    // Without an open log, the search for passwords in it would prove nothing.
    ASSERT_TRUE(debugLogIsOpen());

    const QString hostPw = QStringLiteral("Host-Pw-7781");
    const QString operPw = QStringLiteral("Oper-Pw-5523");
    const QString odbcPw = QStringLiteral("Odbc-Pw-9902");
    fillLogin(hostPw, operPw, odbcPw);
    SaveConfig();

    // The start-up read gives them back.
    EXPECT_EQ(ReadStoredPassword(QStringLiteral("password")), hostPw);
    EXPECT_EQ(ReadStoredPassword(QStringLiteral("OperatorPass")), operPw);
    EXPECT_EQ(ReadStoredPassword(QStringLiteral("ODBCPassword")), odbcPw);
    EXPECT_EQ(ReadConfigValue(QStringLiteral("encrypted")).toInt(), int(PasswordInKeyring));
    EXPECT_EQ(ReadConfigValue(QStringLiteral("encryptedoper")).toInt(), int(PasswordInKeyring));
    EXPECT_EQ(ReadConfigValue(QStringLiteral("encryptedodbc")).toInt(), int(PasswordInKeyring));
    EXPECT_EQ(ReadConfigValue(QStringLiteral("Account")).toString(), QStringLiteral("ACC1"));

    // Nowhere in the settings file or the debug log, in clear or in Base64.
    CloseDebugLog();
    // Read only after the log is closed, so that lines still buffered are in the file.
    QFile log(emul().debugfolder + emul().debugfile);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QByteArray logText = log.readAll();
    const QByteArray file = settingsFile();
    ASSERT_FALSE(file.isEmpty());
    for (const QString& pw : {hostPw, operPw, odbcPw}) {
        for (const QByteArray& form : {pw.toUtf8(), pw.toUtf8().toBase64()}) {
            EXPECT_FALSE(file.contains(form)) << form.toStdString();
            EXPECT_FALSE(logText.contains(form)) << form.toStdString();
        }
    }

    // Each profile keeps its own.
    emul().profilename = QStringLiteral("P2");
    // P2 has no ODBC password while the unnamed profile has one. The empty read below shows that a
    // profile does not fall back to the other's secret.
    fillLogin(QStringLiteral("other-host-pw"), QString(), QString());
    SaveConfig();
    EXPECT_EQ(ReadStoredPassword(QStringLiteral("password")), QStringLiteral("other-host-pw"));
    EXPECT_EQ(ReadStoredPassword(QStringLiteral("ODBCPassword")), QString());
    emul().profilename.clear();
    EXPECT_EQ(ReadStoredPassword(QStringLiteral("password")), hostPw);

    // An emptied password leaves the keyring too.
    fillLogin(hostPw, QString(), odbcPw);
    SaveConfig();
    EXPECT_EQ(ReadConfigValue(QStringLiteral("encryptedoper")).toInt(), int(PasswordAsStored));
    // The middle part of the key is the profile name, empty here, hence the two slashes. notFound
    // tells a deleted entry from a call that failed.
    EXPECT_TRUE(keyring::readSecret(QStringLiteral("Kez for Windows//operatorpass")).notFound);

    // A Base64 value written by an older set-up is still read.
    WriteConfigValue(QStringLiteral("encryptedodbc"), 1);
    // The keyring still holds odbcPw from the save above. The flag 1 decides that the text in the
    // settings file is decoded instead, so the read gives "old-odbc".
    WriteConfigString(QStringLiteral("ODBCPassword"), QStringLiteral("b2xkLW9kYmM="));
    EXPECT_EQ(ReadStoredPassword(QStringLiteral("ODBCPassword")), QStringLiteral("old-odbc"));
}

class NoService : public KeyringChild {
    void TestBody() override;
};

void NoService::TestBody() {
    WriteConfigValue(QStringLiteral("encrypted"), 1);
    WriteConfigString(QStringLiteral("password"), QStringLiteral("b2xk"));  // an older save: "old"
    fillLogin(QStringLiteral("Host-Pw-1"), QStringLiteral("Oper-Pw-1"), QString());
    prompts.expectMsg(QStringLiteral("The passwords could not be saved"));
    SaveConfig();

    const QByteArray file = settingsFile();
    EXPECT_FALSE(file.contains("Host-Pw-1"));
    EXPECT_FALSE(file.contains("Oper-Pw-1"));
    EXPECT_FALSE(file.contains(QByteArray("Oper-Pw-1").toBase64()));
    // Nothing in their place; the rest was saved.
    EXPECT_EQ(ReadStoredPassword(QStringLiteral("password")), QStringLiteral("old"));
    // The host password had an older value, which stays. The operator password had none, so the
    // failed save must leave it empty.
    EXPECT_TRUE(ReadConfigValue(QStringLiteral("OperatorPass")).isEmpty());
    EXPECT_EQ(ReadConfigValue(QStringLiteral("Account")).toString(), QStringLiteral("ACC1"));
    EXPECT_EQ(ReadConfigValue(QStringLiteral("username")).toString(), QStringLiteral("user1"));
    EXPECT_EQ(ReadConfigValue(QStringLiteral("encryptedodbc")).toInt(), int(PasswordAsStored));

    // Passwords an earlier save put in the keyring read as empty, after one message for
    // the whole run: start-up goes on.
    for (const char* flag : {"encrypted", "encryptedoper", "encryptedodbc"})
        WriteConfigValue(QLatin1String(flag), int(PasswordInKeyring));
    prompts.expectMsg(QStringLiteral("Passwords cannot be kept"));
    for (const char* value : {"password", "OperatorPass", "ODBCPassword"})
        EXPECT_EQ(ReadStoredPassword(QLatin1String(value)), QString()) << value;
    // One message came from the failed save and one from the three reads together.
    EXPECT_EQ(prompts.shown().size(), 2u);
}

// Runs during static initialisation, so the tests are known before the test run starts; a normal
// run registers nothing. Both factories return KeyringChild* because GoogleTest takes the fixture
// type from that return type and wants the same one throughout a suite.
[[maybe_unused]] const bool childTestsRegistered = [] {
    if (!inChild()) return false;
    ::testing::RegisterTest("KeyringChild", "RoundTrip", nullptr, nullptr, __FILE__, __LINE__,
                            []() -> KeyringChild* { return new RoundTrip; });
    ::testing::RegisterTest("KeyringChild", "NoService", nullptr, nullptr, __FILE__, __LINE__,
                            []() -> KeyringChild* { return new NoService; });
    return true;
}();

}  // namespace
