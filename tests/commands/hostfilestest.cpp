/*
 * Builds a private copy of the host's data tree, starts a host process on it and points the login
 * form at that host's gateway. The archive helpers read and write the copy directly on disk, so a
 * test can prepare or check records without a host command. Teardown undoes the process-wide
 * settings before the base fixture goes.
 */
#include "hostfilestest.h"

#include "core/emulmain.h"
#include "hostdb_fixture.h"
#include "link/kezlogin.h"
#include "platform/desktop/desktopshell.h"
#include "platform/uniobjects/uniobjects.h"
#include "qorbin_sourcedir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>

void HostFilesTest::SetUp() {
    CommandTest::SetUp();
    // A skip or fatal failure in the base set-up returns only from that function, so it has to be
    // checked again here.
    if (IsSkipped() || HasFatalFailure()) return;
    const QString data = tmp->filePath(QStringLiteral("data"));
    ASSERT_TRUE(copyTree(QStringLiteral(QORBIN_SOURCE_DIR "/tools/kezhost/data"), data));
    if (!gateway.start({QStringLiteral("--data"), data}))
        FAIL() << "kezhost: " << gateway.error().toStdString();
    setGatewayCaFile(gateway.gatewayCaFile());
    EMULMAIN& e = emul();
    e.workfolder = work();
    QDir().mkpath(e.workfolder);
    e.account = QStringLiteral("KEZ");
    e.odbcuser = QStringLiteral("kez");
    e.odbcpassword = QStringLiteral("kezpw");
    kezLogin().unidkpath->clear();
    // The port is asked of the running gateway, so this has to follow start().
    kezLogin().txthostname->setText(QStringLiteral("127.0.0.1:%1").arg(gateway.port(QStringLiteral("gateway"))));
    kezLogin().odbcusername->setText(e.odbcuser);
    kezLogin().odbcpassword->setText(e.odbcpassword);
    kezLogin().txtaccount->setText(e.account);
    // The lambda holds this fixture, so TearDown has to remove it before the object dies.
    desktopshell::setOpener([this](const QUrl& u) {
        opened << u;
        return true;
    });
}

void HostFilesTest::TearDown() {
    desktopshell::setOpener(nullptr);
    gateway.stop();
    setGatewayCaFile(QString());
    unloadKezLogin();
    CommandTest::TearDown();
}

QString HostFilesTest::archiveFile(const QString& folder, const QString& name) const {
    return tmp->filePath(QStringLiteral("data/account/KEZ/FORM.ARCHIVE/") + folder + QLatin1Char('/') + name);
}

QByteArray HostFilesTest::archiveRecord(const QString& folder, const QString& name) const {
    return readFile(archiveFile(folder, name));
}

void HostFilesTest::putArchiveRecord(const QString& folder, const QString& name, const QByteArray& bytes) const {
    QFile f(archiveFile(folder, name));
    QDir().mkpath(QFileInfo(f).absolutePath());
    // A failed assert leaves only this helper; the calling test runs on unless it checks for fatal
    // failures.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

QString HostFilesTest::work(const QString& name) const {
    const QString dir = tmp->filePath(QStringLiteral("work"));
    return name.isEmpty() ? dir : dir + QLatin1Char('/') + name;
}

QString HostFilesTest::writeFile(const QString& name, const QByteArray& bytes) const {
    const QString path = tmp->filePath(name);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(bytes);
    return path;
}

// A file that cannot be opened reads the same as an empty one.
QByteArray HostFilesTest::readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
