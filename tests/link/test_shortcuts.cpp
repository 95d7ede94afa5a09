// Saved-session shortcuts: the desktop entry written in a private home, quoting of the
// Exec line, hostile names refused, and opening a saved session.
#include "support/fixtures.h"

#include "core/emulmain.h"
#include "link/shortcuts.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

// Runs the menu commands that save and open a session and examines the desktop entry they write.
// SetUp moves the home and configuration folders into the temporary folder before it asks for the
// desktop, and skips the test if the desktop still lies elsewhere. prompts supplies the session
// name as if typed, and sessionStarter() receives what would be started. TearDown gives the
// process its old environment back, since later tests in the same program share it.
class ShortcutsTest : public QorbinTest {
protected:
    void SetUp() override {
        QorbinTest::SetUp();
        oldHome = qgetenv("HOME");
        oldConfig = qgetenv("XDG_CONFIG_HOME");
        const QString home = QDir(tmp->path()).filePath(QStringLiteral("home"));
        QDir().mkpath(home);
        qputenv("HOME", home.toLocal8Bit());
        // The configuration folder moves too, because on Linux Qt reads the place of the desktop
        // from user-dirs.dirs in it, and a real one could name the real desktop.
        qputenv("XDG_CONFIG_HOME", (home + QStringLiteral("/.config")).toLocal8Bit());
        desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
        // The fixture's private home must hold the desktop, or this test would write
        // into a real one.
        if (!desktop.startsWith(QDir::homePath()) || !QDir::homePath().startsWith(QDir::tempPath()))
            GTEST_SKIP() << "no private home folder for the desktop: " << desktop.toStdString();
        QDir().mkpath(desktop);
    }
    void TearDown() override {
        // The starter set in a test refers to that test's local variables, so it must not outlive
        // the test.
        sessionStarter() = nullptr;
        qputenv("HOME", oldHome);
        // qgetenv returns an empty value for a variable that was not set; it is removed again and
        // not left behind empty.
        if (oldConfig.isEmpty()) qunsetenv("XDG_CONFIG_HOME");
        else qputenv("XDG_CONFIG_HOME", oldConfig);
        QorbinTest::TearDown();
    }
    QString read(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    QString desktop;
    QByteArray oldHome, oldConfig;
};

TEST_F(ShortcutsTest, ExecQuotingFollowsTheDesktopEntryRules) {
    EXPECT_EQ(desktopExecQuote(QStringLiteral("plain")), QStringLiteral("plain"));
    EXPECT_EQ(desktopExecQuote(QStringLiteral("two words")), QStringLiteral("\"two words\""));
    EXPECT_EQ(desktopExecQuote(QStringLiteral("a$b`c\"d\\e")), QStringLiteral("\"a\\$b\\`c\\\"d\\\\e\""));
    EXPECT_EQ(desktopExecQuote(QStringLiteral("50%")), QStringLiteral("50%%"));
    EXPECT_EQ(desktopExecQuote(QString()), QStringLiteral("\"\""));
}

TEST_F(ShortcutsTest, SaveSessionWritesTheShortcutAndOpenStartsTheProgram) {
    prompts.expectInput(QStringLiteral("Enter Session Name"), QStringLiteral("Branch$1"));
    prompts.expectMsg(QStringLiteral("Configuration Branch$1 has been saved. "));
    menu_savesession();
    EXPECT_TRUE(prompts.allAnswered());
    EXPECT_EQ(emul().profilename, QStringLiteral("Branch$1"));
    const QString path = desktop + QStringLiteral("/Branch$1.desktop");
    ASSERT_TRUE(QFile::exists(path));
    // Branch$1 becomes "Branch\$1" by the quoting and "Branch\\$1" in the file; the C++ literal
    // doubles these two backslashes once more.
    const QString text = read(path);
    EXPECT_TRUE(text.startsWith(QStringLiteral("[Desktop Entry]\n")));
    // "$" quoted for the Exec line, then its backslash escaped for the string value.
    EXPECT_TRUE(text.contains(QStringLiteral(" \"Branch\\\\$1\"\n"))) << text.toStdString();

    QStringList started;
    // The starter only notes the arguments and reports success, so no program runs.
    sessionStarter() = [&](const QString&, const QStringList& args) {
        started = args;
        return true;
    };
    menu_opensession();
    EXPECT_EQ(started, QStringList{QStringLiteral("Branch$1")}) << "the profile is one argument";

    // Emptied, or the arguments of the first opening would still be there to see.
    started.clear();
    emul().profilename = QStringLiteral("Nowhere");
    menu_opensession();
    EXPECT_TRUE(started.isEmpty()) << "no shortcut: nothing happens";
}

TEST_F(ShortcutsTest, HostileAndCancelledNamesWriteNothing) {
    emul().profilename = QStringLiteral("before");
    // The names would leave the folder, make a hidden file, point into a subfolder, or add a line
    // to the entry.
    for (const QString& bad : {QStringLiteral("../evil"), QStringLiteral(".hidden"), QStringLiteral("a/b"),
                               QStringLiteral("x\ny")}) {
        SCOPED_TRACE(bad.toStdString());
        prompts.expectInput(QStringLiteral("Enter Session Name"), bad);
        prompts.expectMsg(QStringLiteral("can not be used as a file name"));
        menu_savesession();
        EXPECT_TRUE(prompts.allAnswered());
        EXPECT_EQ(emul().profilename, QStringLiteral("before"));
    }
    // nullopt is a cancelled input box: no message follows and the profile name stays.
    prompts.expectInput(QStringLiteral("Enter Session Name"), std::nullopt);
    menu_savesession();
    EXPECT_EQ(emul().profilename, QStringLiteral("before"));
    EXPECT_TRUE(QDir(desktop).entryList(QDir::Files).isEmpty());
    // From the desktop folder, "../evil" would lead to this place in the home folder.
    EXPECT_FALSE(QFile::exists(QDir::homePath() + QStringLiteral("/evil.desktop")));
    // The path is a usable one; the empty second argument is what makes the call return false.
    EXPECT_FALSE(CreateShortcut(desktop + QStringLiteral("/x.desktop"), QString(), {}, {}, {}, 0, 5));
}
