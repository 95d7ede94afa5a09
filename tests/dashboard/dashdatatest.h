/*
 * Starts a kezhost process of the test's own on copied data and points the ODBC values, the login
 * form and the report hook at it, so that dashload queries tables a test may change. The host has
 * to run before its CA file and port can be read, and Dataform is loaded before the login fields
 * are filled. A test writes records or runs SQL, calls load, then compares the returned log lines
 * and the cells of the lists. TearDown takes back the process-wide changes to environment, locale,
 * CA file and report hook.
 */
#pragma once
// Dashboard tests over ODBC: a copy of the test host's data with its gateway (the real
// driver manager and the SQLite ODBC driver behind the fetched file DSN), Dataform
// loaded, the dashboard on.
#include "dashtest.h"

#include "core/emulmain.h"
#include "core/timinglog.h"
#include "dashboard/dashboard.h"
#include "dashboard/dashdata.h"
#include "link/kezlogin.h"
#include "platform/odbc/odbcworker.h"
#include "platform/reportlist/reportlist.h"
#include "platform/uniobjects/uniobjects.h"
#include "shell/dataform.h"
#include "support/kezhost_process.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QLocale>
#include <QRegularExpression>
#include <functional>

class DashData : public DashTest {
protected:
    void SetUp() override {
        DashTest::SetUp();
        // A skip in the base SetUp returns only from that function, so it is checked here before a
        // host is started.
        if (IsSkipped()) return;
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        // qgetenv gives a null array for an unset variable and an empty one for a variable set to
        // nothing; TearDown relies on the difference.
        oldDataHome = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", tmp->filePath(QStringLiteral("xdg")).toLocal8Bit());
        ASSERT_TRUE(KezHostProcess::copyDefaultData(dataDir()));
        if (!host.start(QStringList{QStringLiteral("--data"), dataDir()} + hostArgs()))
            FAIL() << "kezhost: " << host.error().toStdString();
        // Dataform loads against the shared host; the data comes from this test's own.
        start();
        setGatewayCaFile(host.gatewayCaFile());
        setDefaultGatewayPort(host.port(QStringLiteral("gateway")));
        EMULMAIN& e = emul();
        e.workfolder = tmp->filePath(QStringLiteral("work"));
        e.docsfolder = tmp->filePath(QStringLiteral("docs"));
        e.dsnfile = e.docsfolder + QStringLiteral("/Reports/KEZ.ODBC.DSN");
        e.reportsfolder = QStringLiteral("\\\\REPORTS");
        QDir().mkpath(e.workfolder);
        QDir().mkpath(e.docsfolder);
        e.odbcuser = QStringLiteral("kez");
        e.odbcpassword = QStringLiteral("kezpw");
        e.account = QStringLiteral("KEZ");
        KezLogin& l = kezLogin();
        l.unidkpath->clear();
        // The port is known only once the host runs. The default gateway port above has the same
        // value.
        l.txthostname->setText(QStringLiteral("127.0.0.1:%1").arg(host.port(QStringLiteral("gateway"))));
        l.odbcusername->setText(e.odbcuser);
        l.odbcpassword->setText(e.odbcpassword);
        l.txtaccount->setText(e.account);
        e.dashdefault = 1;
        reports.clear();
        savedOpener = dash::openReport;
        // Records file and caption as one string, such as "SALES.RPT|Rate", and opens nothing. It
        // captures this, so it must not outlive the fixture.
        dash::openReport = [this](const QString& file, const QString& caption) {
            reports << file + QLatin1Char('|') + caption;
            dataform().unsetCursor();
        };
    }
    void TearDown() override {
        // Empty when SetUp ended before the swap; assigning it then would wipe the real opener.
        if (savedOpener) dash::openReport = savedOpener;
        // A test may leave a statement fault set; it would still be there for the next one.
        odbc::setStatementFault({});
        host.stop();
        setGatewayCaFile(QString());
        if (oldDataHome.isNull()) qunsetenv("XDG_DATA_HOME");
        else qputenv("XDG_DATA_HOME", oldDataHome);
        QLocale::setDefault(QLocale::c());
        DashTest::TearDown();
    }
    // More options for the host (a scenario for the Telnet side, say).
    virtual QStringList hostArgs() const { return {}; }
    QString dataDir() const { return tmp->filePath(QStringLiteral("data")); }
    QString account() const { return dataDir() + QStringLiteral("/account/KEZ"); }
    // A comma in the file name becomes a subfolder: "FORM.ARCHIVE,REPORTS" with "SALES.RPT" is
    // written to FORM.ARCHIVE/REPORTS/SALES.RPT below the account. An existing record is replaced
    // whole. A failed open fails the test but returns only from here, so the caller goes on.
    void putRecord(const QString& file, const QString& id, const QByteArray& bytes) {
        QString dir = account() + QLatin1Char('/') + file;
        dir.replace(QLatin1Char(','), QLatin1Char('/'));
        QDir().mkpath(dir);
        QFile f(dir + QLatin1Char('/') + id);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    void setVersion(const QByteArray& v) { putRecord(QStringLiteral("KEZ.CONTROL"), QStringLiteral("VERSION"), v); }
    // A refresh for the operator; the timing lines it wrote (times taken off).
    QStringList load(const QString& op) {
        emul().operatorcode = op;
        // The log keeps the lines of earlier loads, so its size before the call marks where the
        // new ones begin.
        const qsizetype before = timingLogText().size();
        dashload(-1);
        return lines(timingLogText().mid(before));
    }
    static QStringList lines(const QByteArray& log) {
        QStringList out;
        // Takes 12-hour and 24-hour times: "9:05:07 AM Shortcut Load started. " and "14:05:07
        // Shortcut Load started. " both leave " Shortcut Load started. ", leading space included.
        // A time further on in the line stays.
        static const QRegularExpression time(QStringLiteral("^\\d{1,2}[:.]\\d{2}[:.]\\d{2}(\\s?[AaPp]\\.?[Mm]\\.?)?"));
        for (const QByteArray& l : log.split('\n')) {
            QString t = QString::fromLatin1(l);
            if (t.endsWith(QLatin1Char('\r'))) t.chop(1);
            if (t.isEmpty()) continue;
            out << t.remove(time);
        }
        return out;
    }
    // Runs statements on the test database (through the DSN the load fetched).
    void sql(const QStringList& statements) {
        OdbcConnection c;
        c.open(DashConnectionString());
        for (const QString& s : statements) c.exec(s);
    }
    static QStringList column(ReportList* l, int item) {
        QStringList out;
        for (int r = 0; r < l->rowCount(); ++r) {
            // A missing item and a null value both read as "<null>", which keeps them apart from
            // an empty text.
            const ReportItem* it = l->itemAt(r, item);
            out << (it && !it->value.isNull() ? it->value.toString() : QStringLiteral("<null>"));
        }
        return out;
    }

    KezHostProcess host;
    QByteArray oldDataHome;
    QStringList reports;
    std::function<void(const QString&, const QString&)> savedOpener;
};
