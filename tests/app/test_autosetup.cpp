// The unattended set-up file: items, keys, quoting, the last item winning, ENCRYPT,
// and when the file is read at all.
#include "app/autosetup.h"
#include "app/config.h"
#include "core/apperror.h"
#include "core/emulmain.h"
#include "support/fixtures.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

namespace {

// Each row holds the file text and the four values expected from it; an empty expectation means
// that the key was missing, not recognised or given no value. The comparison also accepts a null
// QString, because Qt treats null and empty strings as equal.
TEST(AutoSetupParse, ItemsKeysAndQuoting) {
    struct Case {
        const char* file;
        const char* host;
        const char* user;
        const char* password;
        const char* account;
    };
    const Case cases[] = {
        {"hostname=server1", "server1", "", "", ""},                       // keys without regard to case
        {"HOSTNAME = server1", "", "", "", ""},                           // a blank before "=": no such key
        {"PASSWORD=pa,ss", "", "", "pa", ""},                             // a comma ends the item
        {"\"PASSWORD=pa,ss\"", "", "", "pa,ss", ""},                      // quoted: the whole text
        {"\"PASSWORD=line1\r\nline2\",USERNAME=u", "", "u", "line1\r\nline2", ""},  // quoted line ends
        {"USERNAME=u1,ACCOUNT=ACC1", "", "u1", "", "ACC1"},
        {"HOSTNAME=a\r\nHOSTNAME=b\nHOSTNAME=c", "c", "", "", ""},        // the last one wins
        {"  HOSTNAME=h1   \r\n\tUSERNAME=u1", "h1", "u1", "", ""},       // blanks around items
        {"PASSWORD=a=b==", "", "", "a=b==", ""},                          // further "=" are part of the value
        {"junk,=x,NOKEY=1,HOSTNAME=ok", "ok", "", "", ""},                // items without a known key
        {"\"HOSTNAME=q\" trailing,USERNAME=u", "q", "u", "", ""},         // text after the closing quote
        {"\"HOSTNAME=unterminated, still", "unterminated, still", "", "", ""},
        {"", "", "", "", ""},
    };
    for (const Case& c : cases) {
        // Adds the input text to a failure message, since all rows share the same four checks.
        SCOPED_TRACE(c.file);
        const AutoSetupValues v = parseAutoSetup(QByteArray(c.file));
        EXPECT_EQ(v.autohostname, QString::fromUtf8(c.host));
        EXPECT_EQ(v.autousername, QString::fromUtf8(c.user));
        EXPECT_EQ(v.autopassword, QString::fromUtf8(c.password));
        EXPECT_EQ(v.autoaccount, QString::fromUtf8(c.account));
    }
}

// The key is matched without regard to case but the value is compared as it stands, so even the
// blank in "ENCRYPT= Y" counts.
TEST(AutoSetupParse, EncryptOnlyWhenExactlyCapitalY) {
    EXPECT_FALSE(parseAutoSetup("ENCRYPT=y").encrypt);
    EXPECT_FALSE(parseAutoSetup("ENCRYPT=Yes").encrypt);
    EXPECT_FALSE(parseAutoSetup("ENCRYPT= Y").encrypt);
    EXPECT_TRUE(parseAutoSetup("encrypt=Y").encrypt);
    EXPECT_TRUE(parseAutoSetup("ENCRYPT=Y\nENCRYPT=N").encrypt);  // a later item does not undo it
}

TEST(AutoSetupParse, EveryKeyAndTheTextOfTheFile) {
    // The literal can run straight from \xBF into HOSTNAME because H is not a hex digit and so
    // ends the escape. PORT appears twice on purpose: the empty one at the end replaces 2323,
    // which shows that an empty value still counts as an item.
    const AutoSetupValues v = parseAutoSetup(
        "\xEF\xBB\xBFHOSTNAME=h,USERNAME=u,PASSWORD=p,PORT=2323,PROTOCOL=SSH,ACCOUNT=A,OPERATOR=o,"
        "OPERATORPASSWORD=op,LOGINSTYLE=UNIX,DASHMODE=0,PORT=");
    EXPECT_EQ(v.autohostname, QStringLiteral("h"));  // a leading byte-order mark is not part of the key
    EXPECT_EQ(v.autoport, QString());                 // PORT= leaves the registry's port in force
    EXPECT_EQ(v.autoprotocol, QStringLiteral("SSH"));
    EXPECT_EQ(v.autooperator, QStringLiteral("o"));
    EXPECT_EQ(v.autooperatorpassword, QStringLiteral("op"));
    EXPECT_EQ(v.autologinstyle, QStringLiteral("UNIX"));
    EXPECT_EQ(v.autodashmode, QStringLiteral("0"));
    // Not UTF-8: the Windows code page.
    EXPECT_EQ(parseAutoSetup("USERNAME=Jos\xE9").autousername, QStringLiteral("Jos\u00E9"));
}

TEST(AutoSetupParse, HostileInputEndsAndStaysBounded) {
    QByteArray big;
    // Builds 800,000 bytes in which quotes, commas, equals signs and carriage returns alternate,
    // so items open and close constantly without ever naming a known key.
    for (int i = 0; i < 200000; ++i) big += "\",=\r";
    const AutoSetupValues a = parseAutoSetup(big);
    EXPECT_TRUE(a.autohostname.isEmpty());
    // With the nine bytes of "HOSTNAME=" in front, the value alone already runs past
    // AutoSetupMaxBytes, and USERNAME starts ten bytes beyond it.
    QByteArray huge(AutoSetupMaxBytes, 'x');
    huge.prepend("HOSTNAME=");
    huge += "\nUSERNAME=beyond";  // past the bound: never read
    const AutoSetupValues b = parseAutoSetup(huge);
    EXPECT_TRUE(b.autousername.isEmpty());
    EXPECT_LE(b.autohostname.size(), AutoSetupMaxBytes);
}

// Places the download folder below the scratch folder, so that each test can supply its own
// autosetup.ini. HOME and XDG_CONFIG_HOME are both redirected because on Linux QStandardPaths uses
// either of them to find that folder.
class AutoSetupFile : public QorbinTest {
protected:
    void SetUp() override {
        QorbinTest::SetUp();
        oldHome = qgetenv("HOME");
        // qgetenv returns a null array for an unset variable, which TearDown uses to choose
        // between unsetting and restoring.
        oldXdg = qgetenv("XDG_CONFIG_HOME");
        qputenv("HOME", tmp->path().toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", tmp->filePath(QStringLiteral(".config")).toLocal8Bit());
        downloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
        // Stops before anything is created if the folder still resolves outside the scratch
        // folder. A fatal failure here skips the test body, but TearDown still runs and restores
        // the environment.
        ASSERT_TRUE(downloads.startsWith(tmp->path())) << downloads.toStdString();
        QDir().mkpath(downloads);
    }
    void TearDown() override {
        qputenv("HOME", oldHome);
        if (oldXdg.isNull()) qunsetenv("XDG_CONFIG_HOME");
        else qputenv("XDG_CONFIG_HOME", oldXdg);
        QorbinTest::TearDown();
    }
    void write(const QByteArray& content) {
        QFile f(QDir(downloads).filePath(QStringLiteral("autosetup.ini")));
        // WriteOnly on its own truncates, so a second write within a test replaces the earlier
        // content completely.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    }

    QByteArray oldHome, oldXdg;
    QString downloads;
};

// The same file is present for both calls and only profilename changes. The stale host name shows
// that a call with a profile clears old values as well as leaving the file unread.
TEST_F(AutoSetupFile, ReadOnlyWithoutAProfile) {
    write("HOSTNAME=server1,USERNAME=u1,ACCOUNT=ACC1,DASHMODE=0\r\n");
    emul().profilename = QStringLiteral("P1");
    emul().autohostname = QStringLiteral("stale");
    ProfileCheck();
    EXPECT_TRUE(emul().autohostname.isEmpty());
    EXPECT_TRUE(emul().autousername.isEmpty());

    emul().profilename.clear();
    ProfileCheck();
    EXPECT_EQ(emul().autohostname, QStringLiteral("server1"));
    EXPECT_EQ(emul().autousername, QStringLiteral("u1"));
    EXPECT_EQ(emul().autoaccount, QStringLiteral("ACC1"));
    EXPECT_EQ(emul().autodashmode, QStringLiteral("0"));
}

TEST_F(AutoSetupFile, NoFileLeavesEverythingEmpty) {
    emul().autohostname = QStringLiteral("stale");
    ReadAutoSetup();
    EXPECT_TRUE(emul().autohostname.isEmpty());
    // Creates a directory under the file's own name, so the path exists but cannot be read as a
    // file.
    QDir().mkpath(QDir(downloads).filePath(QStringLiteral("autosetup.ini")));  // a folder is no file
    ReadAutoSetup();
    EXPECT_TRUE(emul().autohostname.isEmpty());
}

TEST_F(AutoSetupFile, EncodedPasswordsAreDecodedOnlyWithEncryptY) {
    // ENCRYPT comes after both passwords, so decoding has to wait until the items have been read.
    write("PASSWORD=c2VjcmV0,OPERATORPASSWORD=b3Blcg==,ENCRYPT=Y");
    ReadAutoSetup();
    EXPECT_EQ(emul().autopassword, QStringLiteral("secret"));
    EXPECT_EQ(emul().autooperatorpassword, QStringLiteral("oper"));

    write("PASSWORD=c2VjcmV0,ENCRYPT=y");
    ReadAutoSetup();
    EXPECT_EQ(emul().autopassword, QStringLiteral("c2VjcmV0"));
    // The second file has no OPERATORPASSWORD, so the "oper" from the first reading must be gone.
    EXPECT_TRUE(emul().autooperatorpassword.isEmpty());

    // The asterisk is outside the Base64 alphabet, so this password cannot be decoded strictly.
    write("HOSTNAME=h,PASSWORD=c2Vj*mV0,ENCRYPT=Y");
    try {
        ReadAutoSetup();
        // Without this line the test would pass silently if no exception came.
        ADD_FAILURE() << "a bad encoded password must stop the reading";
    } catch (const AppError& e) {
        EXPECT_EQ(e.number, 2);
    }
    // The host name is already in emul() when the exception leaves ReadAutoSetup, so a caller that
    // catches it finds the values partly filled.
    EXPECT_EQ(emul().autohostname, QStringLiteral("h"));  // values read until then stay
}

}  // namespace
