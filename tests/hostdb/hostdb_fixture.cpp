/*
 * Gives the host database tests a private kezhost process and a client set up to reach it. SetUp
 * copies the account data into the test's temporary folder, starts the host on that copy, then
 * fills the shared EMULMAIN state and the login form. The order counts, since login() builds the
 * host name from the port of the running host. TearDown undoes the process-wide settings again.
 */
#include "hostdb_fixture.h"

#include "core/emulmain.h"
#include "link/kezlogin.h"
#include "platform/uniobjects/uniobjects.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include "qorbin_sourcedir.h"

bool copyTree(const QString& from, const QString& to) {
    QDir src(from);
    if (!src.exists() || !QDir().mkpath(to)) return false;
    // The iterator gives folders as entries of their own, so empty folders reach the copy too.
    QDirIterator it(from, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString target = QDir(to).filePath(src.relativeFilePath(path));
        if (it.fileInfo().isDir()) {
            if (!QDir().mkpath(target)) return false;
        } else if (!QFile::copy(path, target)) {
            return false;
        }
    }
    return true;
}

void HostdbTest::SetUp() {
    QorbinTest::SetUp();
    ASSERT_TRUE(copyTree(QStringLiteral(QORBIN_SOURCE_DIR "/tools/kezhost/data"), dataDir()));
    if (!host.start(QStringList{QStringLiteral("--data"), dataDir()} + hostArgs()))
        FAIL() << "kezhost: " << host.error().toStdString();
    ASSERT_NE(host.port(QStringLiteral("gateway")), 0) << "kezhost has no gateway service";
    setGatewayCaFile(host.gatewayCaFile());
    EMULMAIN& e = emul();
    e.workfolder = tmp->filePath(QStringLiteral("work"));
    e.docsfolder = tmp->filePath(QStringLiteral("docs"));
    e.dsnfile = e.docsfolder + QStringLiteral("/Reports/KEZ.ODBC.DSN");
    QDir().mkpath(e.workfolder);
    QDir().mkpath(e.docsfolder);
    // With this field empty, CheckodbcTest works in the default UniDK folder.
    kezLogin().unidkpath->clear();
    login();
}

void HostdbTest::TearDown() {
    host.stop();
    setGatewayCaFile(QString());
    unloadKezLogin();
    QorbinTest::TearDown();
}

QString HostdbTest::dataDir() const { return tmp->filePath(QStringLiteral("data")); }
QString HostdbTest::account() const { return dataDir() + QStringLiteral("/account/KEZ"); }

void HostdbTest::putRecord(const QString& file, const QString& id, const QByteArray& bytes) {
    QString dir = account() + QLatin1Char('/') + file;
    // A comma parts a file from its subfile: "FORM.ARCHIVE,REPORTS" becomes
    // "FORM.ARCHIVE/REPORTS". The id is added afterwards, so a comma in it stays.
    dir.replace(QLatin1Char(','), QLatin1Char('/'));
    QDir().mkpath(dir);
    QFile f(dir + QLatin1Char('/') + id);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

QByteArray HostdbTest::hostRecord(const QString& file, const QString& id) const {
    QString dir = account() + QLatin1Char('/') + file;
    dir.replace(QLatin1Char(','), QLatin1Char('/'));
    QFile f(dir + QLatin1Char('/') + id);
    // A missing record and an empty one both come back as an empty array.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString HostdbTest::hostName() const {
    return QStringLiteral("127.0.0.1:%1").arg(host.port(QStringLiteral("gateway")));
}

void HostdbTest::login(const QString& user, const QString& password, const QString& account) {
    EMULMAIN& e = emul();
    e.odbcuser = user;
    e.odbcpassword = password;
    e.account = account;
    // This resets the host name, so a test that wants another host must set it after login().
    kezLogin().txthostname->setText(hostName());
    kezLogin().odbcusername->setText(user);
    kezLogin().odbcpassword->setText(password);
    kezLogin().txtaccount->setText(account);
}
