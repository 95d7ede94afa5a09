// The ODBC set-up: uci.config merge, the fetched file DSN, and a query through it.
#include "hostdb_fixture.h"

#include "core/apperror.h"
#include "core/emulmain.h"
#include "core/emulmain.h"
#include "hostdb/hostdb.h"
#include "hostdb/hostdb_internal.h"
#include "link/kezlogin.h"
#include "platform/odbc/odbc.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

namespace {

class CheckodbcTest : public HostdbTest {
protected:
    void SetUp() override {
        HostdbTest::SetUp();
        if (IsSkipped()) return;
        // The default UniDK folder lies under the user's data folder.
        oldDataHome = qgetenv("XDG_DATA_HOME");
        // This comes after the base SetUp, which provides tmp.
        qputenv("XDG_DATA_HOME", tmp->filePath(QStringLiteral("xdg")).toLocal8Bit());
    }
    void TearDown() override {
        // A null value means the variable was not set at all, so it is removed again and not left
        // behind as an empty one.
        if (oldDataHome.isNull()) qunsetenv("XDG_DATA_HOME");
        else qputenv("XDG_DATA_HOME", oldDataHome);
        HostdbTest::TearDown();
    }
    static QByteArray read(const QString& path) {
        QFile f(path);
        // The marker keeps a missing file apart from an empty one when contents are compared.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    QString uciConfig() const { return defaultUnidkPath() + QStringLiteral("/Config/uci.config"); }
    QString reports() const { return emul().docsfolder + QStringLiteral("/Reports"); }
    QByteArray oldDataHome;
};

// What the copied account's uci.config.kez should add to the config. Its first line, "<KEZ>", is
// the one the merge looks for.
const QByteArray kHostLines = "<KEZ>\r\nDBMSTYPE = UNIVERSE\r\nnetwork = TCP/IP\r\nservice = uvserver\r\nhost = 127.0.0.1\r\n";

TEST_F(CheckodbcTest, FirstRunMakesConfigAndDsnFiles) {
    EXPECT_EQ(defaultUnidkPath(), tmp->filePath(QStringLiteral("xdg/Qorbin/U2/UniDK")));
    // After C++ escaping the argument is \\REPORTS, the host folder the records are fetched from.
    ASSERT_EQ(Checkodbc(QStringLiteral("\\\\REPORTS")), 1);
    // On a first run the config starts as the section header alone. The merge then adds two line
    // breaks and the host's lines, which gives the two blank lines in between.
    EXPECT_EQ(read(uciConfig()), "[ODBC DATA SOURCES]\r\n\r\n\r\n" + kHostLines);

    // The short DSN: the host's lines, then the user line; never a password.
    const QByteArray dsn = read(reports() + QStringLiteral("/KEZ.ODBC.SHORT.DSN"));
    EXPECT_TRUE(dsn.startsWith("[ODBC]\nDRIVER=")) << dsn.constData();
    // The line before USER ends in a bare LF and the USER line itself in CRLF, so the check pins
    // both endings.
    EXPECT_TRUE(dsn.endsWith("\nUSER=kez\r\n")) << dsn.constData();
    EXPECT_FALSE(dsn.contains("kezpw"));
    EXPECT_FALSE(dsn.contains("PASSWORD"));
    EXPECT_EQ(read(emul().dsnfile), dsn);
    EXPECT_EQ(read(reports() + QStringLiteral("/KEZ.DSN")), dsn);
    const QStringList written = {reports() + QStringLiteral("/KEZ.ODBC.SHORT.DSN"), emul().dsnfile,
                                 reports() + QStringLiteral("/KEZ.DSN")};
    // The mask 0x7077 keeps the owner, group and other bits and leaves out Qt's separate "user"
    // bits, which describe the current user. What remains must be owner read and write, so nobody
    // else can read the files.
    for (const QString& p : written)
        EXPECT_EQ(int(QFileInfo(p).permissions() & 0x7077), int(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
            << p.toStdString();

    // A second call does the same work and leaves the same files.
    ASSERT_EQ(Checkodbc(QStringLiteral("\\\\REPORTS")), 1);
    EXPECT_EQ(read(uciConfig()), "[ODBC DATA SOURCES]\r\n\r\n\r\n" + kHostLines);
    EXPECT_EQ(read(emul().dsnfile), dsn);
    // The user line must not pile up when Checkodbc runs again over files it has already made.
    EXPECT_EQ(read(emul().dsnfile).count("USER="), 1);
}

TEST_F(CheckodbcTest, MergeComparesWholeLines) {
    // The config file is written by hand before Checkodbc has run, so its folder has to be made
    // first.
    QDir().mkpath(defaultUnidkPath() + QStringLiteral("/Config"));
    struct Case {
        const char* name;
        QByteArray config;
        QByteArray hostFirst;
        bool appended;
    };
    // The merge searches the config for the host file's first line as a whole line. "<KEZ>OLD"
    // contains "<KEZ>" but is a different line, so the host's lines are appended. A comma or
    // quotes in the line must not split it, and an empty host file adds nothing.
    const Case cases[] = {
        {"already there", "[ODBC DATA SOURCES]\r\n<KEZ>\r\nhost = x\r\n", "<KEZ>", false},
        {"only inside a longer line", "[ODBC DATA SOURCES]\r\n<KEZ>OLD\r\n", "<KEZ>", true},
        {"first line holds a comma", "[ODBC DATA SOURCES]\r\n<KEZ>,\"quoted\"\r\n", "<KEZ>,\"quoted\"", false},
        {"empty host file", "[ODBC DATA SOURCES]\r\n", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile f(uciConfig());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.config);
        f.close();
        // The host record uses bare LF, while the expected config has CRLF, so the merge has to
        // convert the line ends.
        const QByteArray host = c.hostFirst.isEmpty() ? QByteArray() : c.hostFirst + "\nsecond\n";
        putRecord(QStringLiteral("FORM.ARCHIVE,REPORTS"), QStringLiteral("uci.config.kez"), host);
        ASSERT_EQ(Checkodbc(QStringLiteral("\\\\REPORTS")), 1);
        ASSERT_EQ(Checkodbc(QStringLiteral("\\\\REPORTS")), 1);  // never appended twice
        // For the second case this is the old config, two line breaks, then "<KEZ>" and "second",
        // each ended by CRLF. In the other cases the config must stay as it was, byte for byte.
        const QByteArray want = c.appended ? c.config + "\r\n\r\n" + c.hostFirst + "\r\nsecond\r\n" : c.config;
        EXPECT_EQ(read(uciConfig()), want);
    }
}

// The default folder is made on a first run, but a folder entered in the form must already hold
// Config. Without it Checkodbc shows the message, answers 0 and makes no DSN.
TEST_F(CheckodbcTest, UnidkPathWithoutConfigFolder) {
    const QString unidk = tmp->filePath(QStringLiteral("unidk"));
    QDir().mkpath(unidk);
    kezLogin().unidkpath->setText(unidk);
    prompts.expectMsg(QStringLiteral("Unable to find ") + unidk + QStringLiteral("/Config, Dashboard functions unavailable."));
    EXPECT_EQ(Checkodbc(QStringLiteral("\\\\REPORTS")), 0);
    EXPECT_FALSE(QFileInfo::exists(emul().dsnfile));
    // The old Windows default means this machine's default folder.
    kezLogin().unidkpath->setText(QStringLiteral("C:\\U2\\UniDK"));
    EXPECT_EQ(unidkPath(), defaultUnidkPath());
}

TEST_F(CheckodbcTest, FailedFetchAnswersZeroEvenWithAStaleCopy) {
    // The leftover has the name of the record to be fetched and lies in the work folder. If the
    // failed fetch went unnoticed, its "<STALE>" line would be merged as though the host had sent
    // it.
    QFile stale(emul().workfolder + QStringLiteral("/uci.config.kez"));
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.write("<STALE>\r\n");
    stale.close();
    // With the record gone from the host's copy, the fetch has to fail.
    QFile::remove(account() + QStringLiteral("/FORM.ARCHIVE/REPORTS/uci.config.kez"));
    prompts.expectMsg(QStringLiteral("Unable to open file FORM.ARCHIVE,REPORTS uci.config.kez"));
    EXPECT_EQ(Checkodbc(QStringLiteral("\\\\REPORTS")), 0);
    EXPECT_FALSE(read(uciConfig()).contains("<STALE>"));
    EXPECT_FALSE(QFileInfo::exists(emul().dsnfile));

    // The same for the DSN itself.
    putRecord(QStringLiteral("FORM.ARCHIVE,REPORTS"), QStringLiteral("uci.config.kez"), "<KEZ>\n");
    QFile::remove(account() + QStringLiteral("/FORM.ARCHIVE/REPORTS/KEZ.ODBC.SHORT.DSN"));
    prompts.expectMsg(QStringLiteral("Unable to open file FORM.ARCHIVE,REPORTS KEZ.ODBC.SHORT.DSN"));
    EXPECT_EQ(Checkodbc(QStringLiteral("\\\\REPORTS")), 0);
    EXPECT_FALSE(QFileInfo::exists(emul().dsnfile));
}

// A copy that cannot replace its target (here a folder in its place) is passed over, the
// other copy is still made, and the answer is 0: no stale DSN passes for a ready one.
TEST_F(CheckodbcTest, RefusedCopyAnswersZero) {
    // Makes a folder under the very name of the DSN file, so the copy cannot be put there.
    QDir().mkpath(emul().dsnfile);
    EXPECT_EQ(Checkodbc(QStringLiteral("\\\\REPORTS")), 0);
    EXPECT_TRUE(QFileInfo(emul().dsnfile).isDir());
    EXPECT_TRUE(read(reports() + QStringLiteral("/KEZ.DSN")).endsWith("\nUSER=kez\r\n"));
    // Once the folder is gone the same call answers 1, which shows that the folder alone caused
    // the 0.
    QDir().rmdir(emul().dsnfile);
    EXPECT_EQ(Checkodbc(QStringLiteral("\\\\REPORTS")), 1);
}

TEST_F(CheckodbcTest, AccountDsnNameIsCleaned) {
    EXPECT_EQ(accountDsnName(QStringLiteral("KEZ")), QStringLiteral("KEZ.DSN"));
    // The dots and slashes are dropped and the letters kept, so an account name cannot lead the
    // file out of its folder.
    EXPECT_EQ(accountDsnName(QStringLiteral("../../etc/x")), QStringLiteral("etcx.DSN"));
    EXPECT_EQ(accountDsnName(QString()), QStringLiteral(".DSN"));
}

TEST_F(CheckodbcTest, QueryThroughTheFetchedFileDsn) {
    ASSERT_EQ(Checkodbc(QStringLiteral("\\\\REPORTS")), 1);
    ASSERT_FALSE(read(emul().dsnfile).contains("kezpw"));
    {
        // The inner block ends db and its queries before closeOdbc is called, because Qt wants no
        // database or query object left on a connection that is being removed. The password is
        // passed in here, as the DSN file does not hold it.
        QSqlDatabase db = openFileDsn(QStringLiteral("hostdb-test"), emul().dsnfile, emul().odbcuser,
                                      emul().odbcpassword);
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec(QStringLiteral("SELECT A_CUST_NO, NAME FROM CUST_MAST ORDER BY A_CUST_NO")));
        QStringList names;
        while (q.next()) names << q.value(0).toString() + QLatin1Char('=') + q.value(1).toString();
        EXPECT_EQ(names, QStringList({QStringLiteral("C100=ACME PLUMBING"), QStringLiteral("C200=BAKER HARDWARE"),
                                      QStringLiteral("C300=CORNER SUPPLY")}));
        // Values that would add keywords stay inside their braces.
        QSqlQuery t(db);
        ASSERT_TRUE(t.exec(QStringLiteral("SELECT COUNT(*) FROM TASK_LISTS WHERE COMPLETE = 'N'")));
        ASSERT_TRUE(t.next());
        EXPECT_EQ(t.value(0).toInt(), 12);   // the test operators' 8 and the demo operator's 4
    }
    closeOdbc(QStringLiteral("hostdb-test"));
    // A missing DSN file raises an error and does not come back as an unopened database.
    EXPECT_THROW(openFileDsn(QStringLiteral("hostdb-bad"), tmp->filePath(QStringLiteral("none.DSN")), QStringLiteral("u"),
                             QStringLiteral("p")),
                 AppError);
}

TEST(OdbcConnectionString, KeywordsOfTheFileThenUserAndPassword) {
    QTemporaryDir dir;
    const QString dsn = dir.filePath(QStringLiteral("KEZ.ODBC.DSN"));
    QFile f(dsn);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The sample has a doubled CR after USER, an old password and a second section. None of them
    // may show in the result: USER and PASSWORD give way to the arguments, and X=1 lies outside
    // [ODBC].
    f.write("[ODBC]\r\nDRIVER=/lib/x.so\r\nDATABASE=/a;b\r\nUSER=kez\r\r\nPASSWORD=old\r\n[Other]\r\nX=1\r\n");
    f.close();
    // A value with a semicolon is put in braces, and a closing brace inside it is doubled: "p;w}d"
    // becomes "{p;w}}d}". Plain values such as /lib/x.so stay bare.
    EXPECT_EQ(odbcConnectionString(dsn, QStringLiteral("kez"), QStringLiteral("p;w}d")),
              QStringLiteral("DRIVER=/lib/x.so;DATABASE={/a;b};UID=kez;PWD={p;w}}d}"));
    EXPECT_THROW(odbcConnectionString(dir.filePath(QStringLiteral("none")), {}, {}), AppError);
}

}  // namespace
