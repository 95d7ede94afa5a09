/*
 * Points the shared program state and the login form at one test host, giving both the same user,
 * password and account, and keeps the program's folders under a scratch directory.
 */
#include "support/hostgateway.h"

#include "core/emulmain.h"
#include "link/kezlogin.h"
#include "platform/uniobjects/uniobjects.h"
#include "support/kezhost_process.h"

#include <QDir>
#include <QLineEdit>

void useHostGateway(const KezHostProcess& host) {
    setGatewayCaFile(host.gatewayCaFile());
    EMULMAIN& e = emul();
    e.odbcuser = QStringLiteral("kez");
    e.odbcpassword = QStringLiteral("kezpw");
    e.account = QStringLiteral("KEZ");
    KezLogin& l = kezLogin();
    l.unidkpath->clear();
    // The host must be up already, since port() gives 0 until its ready line was read; port 4002
    // makes the box end in :4002.
    l.txthostname->setText(QStringLiteral("127.0.0.1:%1").arg(host.port(QStringLiteral("gateway"))));
    l.odbcusername->setText(e.odbcuser);
    l.odbcpassword->setText(e.odbcpassword);
    l.txtaccount->setText(e.account);
}

void useScratchFolders(const QString& scratch) {
    EMULMAIN& e = emul();
    e.workfolder = QDir(scratch).filePath(QStringLiteral("work"));
    e.docsfolder = QDir(scratch).filePath(QStringLiteral("docs"));
    e.dsnfile = e.docsfolder + QStringLiteral("/Reports/KEZ.ODBC.DSN");
    QDir().mkpath(e.workfolder);
    QDir().mkpath(e.docsfolder);
}
