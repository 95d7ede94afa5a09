// End to end: kezhost plays the host with the scenario gui_reports.txt; the J commands
// run through the real receive road with this build's report engine. Nothing may be
// printed, exported or uploaded; the operator is told so in OK boxes, and the
// preview opens the report window, which says why it shows no report.
#include "app/emulmain.h"
#include "app/text8bit.h"
#include "commands/reportform.h"
#include "commands/reports.h"
#include "hostdb_fixture.h"
#include "link/kezlogin.h"
#include "link/receiveroad.h"
#include "link/senddata.h"
#include "link/session.h"
#include "platform/reportengine/reportengine.h"
#include "platform/uniobjects/uniobjects.h"
#include "qorbin_sourcedir.h"
#include "shell/dataform.h"
#include "support/fixtures.h"
#include "support/kezhost_process.h"
#include "support/xvfb.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>

namespace {
class ReportsEndToEnd : public QorbinTest {
protected:
    void TearDown() override {
        linkTokenTap() = nullptr;
        sessionTable().clear();
        delete reportformIfLoaded();
        emul().crystalreport.reset();
        emul().crystalapp.reset();
        setGatewayCaFile(QString());
        if (oldDataHome.isNull()) qunsetenv("XDG_DATA_HOME");
        else qputenv("XDG_DATA_HOME", oldDataHome);
        QorbinTest::TearDown();
    }
    QByteArray oldDataHome = qgetenv("XDG_DATA_HOME");
};
}  // namespace

TEST_F(ReportsEndToEnd, ReportsAreNeverTakenForDone) {
    if (!QFile::exists(KezHostProcess::binaryPath())) GTEST_SKIP() << "kezhost is not built";
    ASSERT_FALSE(reportEngine().available());
    const QString data = tmp->filePath(QStringLiteral("data"));
    ASSERT_TRUE(copyTree(QStringLiteral(QORBIN_SOURCE_DIR "/tools/kezhost/data"), data));
    const QString capture = data + QStringLiteral("/account/KEZ/FORM.ARCHIVE/CAPTURE");
    const QStringList captureBefore = QDir(capture).entryList(QDir::Files | QDir::Hidden);
    KezHostProcess host;
    ASSERT_TRUE(host.start({QStringLiteral("--scenario"),
                            QStringLiteral(QORBIN_SOURCE_DIR "/tools/kezhost/scenarios/gui_reports.txt"),
                            QStringLiteral("--once"), QStringLiteral("--data"), data}))
        << host.error().toStdString();

    auto strict = prompts.onUnexpected;
    prompts.onUnexpected = [](const QString&) {};
    dataform();
    prompts.onUnexpected = strict;
    EMULMAIN& e = emul();
    qputenv("XDG_DATA_HOME", tmp->filePath(QStringLiteral("xdg")).toLocal8Bit());
    e.workfolder = tmp->filePath(QStringLiteral("work"));
    e.docsfolder = tmp->filePath(QStringLiteral("docs"));
    e.dsnfile = e.docsfolder + QStringLiteral("/Reports/KEZ.ODBC.DSN");
    QDir().mkpath(e.workfolder);
    QDir().mkpath(e.docsfolder);
    e.odbcuser = QStringLiteral("kez");
    e.odbcpassword = QStringLiteral("kezpw");
    e.account = QStringLiteral("KEZ");
    setGatewayCaFile(host.gatewayCaFile());
    kezLogin().unidkpath->clear();
    kezLogin().txthostname->setText(QStringLiteral("127.0.0.1:%1").arg(host.port(QStringLiteral("gateway"))));
    kezLogin().odbcusername->setText(e.odbcuser);
    kezLogin().odbcpassword->setText(e.odbcpassword);
    kezLogin().txtaccount->setText(e.account);

    const QString notExported =
        QStringLiteral("This report cannot be exported to PDF: no report engine is available on this system.");
    prompts.expectMsg(QStringLiteral("This report cannot be printed: no report engine is available on this system."))
        .expectMsg(notExported)
        .expectMsg(notExported)
        .expectMsg(QStringLiteral("ERROR 9 Subscript out of range in QPTEvaluations"), vbIgnore)
        .expectMsg(QStringLiteral("Unable to open file FORM.ARCHIVE,REPORTS MISSING.rpt"))
        .expectMsg(QStringLiteral("Unable to open file FORM.ARCHIVE,"));

    e.loginstate = 5;
    e.guimode = 0;
    e.hostversion = 6;
    sessionTable().clear();
    createsession(1);
    setprotocol(QStringLiteral("Telnet"), 1);
    tconnect(1, QStringLiteral("127.0.0.1"), host.port(QStringLiteral("telnet")));
    ASSERT_NE(checkstate(1), 0);
    QByteArray shown;
    linkTokenTap() = [&](const QByteArray& token) { shown += token; };
    const QList<QPair<QByteArray, QByteArray>> answers = {
        {"login: ", "demo\r"}, {"Password: ", "demo\r"}, {"ENTER ACCOUNT NAME: ", "DEMO\r"}, {"OPERATOR CODE: ", "GUEST\r"}};
    qsizetype from = 0;
    for (const auto& pair : answers) {
        ASSERT_TRUE(waitUntil([&] { return shown.indexOf(pair.first, from) >= 0; }, 15000))
            << "no prompt " << pair.first.constData() << "; host: " << host.errorOutput().toStdString();
        from = shown.indexOf(pair.first, from) + pair.first.size();
        senddata(pair.second);
    }
    ASSERT_EQ(host.waitForExit(120000), 0) << host.errorOutput().toStdString();
    EXPECT_TRUE(prompts.allAnswered()) << prompts.unexpected().join(u'\n').toStdString();
    for (const auto& box : prompts.shown()) {
        if (!box.text.startsWith(QStringLiteral("ERROR"))) {
            EXPECT_EQ(box.buttons & 0x0F, vbOKOnly) << box.text.toStdString();
        }
    }

    // Nothing was written or uploaded.
    EXPECT_FALSE(QFile::exists(e.workfolder + QStringLiteral("/x.pdf")));
    EXPECT_EQ(QDir(capture).entryList(QDir::Files | QDir::Hidden), captureBefore);
    // The preview's window, captioned with the last command argument.
    ReportForm* f = reportformIfLoaded();
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(f->isVisible());
    EXPECT_EQ(f->windowTitle(), win1252ToString(e.commandarg));
    EXPECT_EQ(f->arv->shownText(), QStringLiteral("No report engine is available on this system to show SALES.rpt."));
    EXPECT_FALSE(f->ardesign->isEnabled());

    // Pictures of the window and its chooser (tests/artifacts, not sources; the
    // screenshot test below asks for them from an X server).
    const QString shot = qEnvironmentVariable("QORBIN_REPORTS_SHOT",
                                              QStringLiteral(QORBIN_SOURCE_DIR "/tests/artifacts/reports_window.png"));
    QDir().mkpath(QFileInfo(shot).absolutePath());
    EXPECT_TRUE(f->grab().save(shot));
    ReportOpen chooser;
    chooser.show();
    EXPECT_TRUE(chooser.grab().save(QString(shot).replace(QStringLiteral(".png"), QStringLiteral("_chooser.png"))));
}

TEST(ReportsScreenshot, UnderXvfb) {
    if (const QString tool = missingXvfbTool(); !tool.isEmpty())
        GTEST_SKIP() << tool.toStdString() << " is not installed: no screenshot of the report window";
    const QString shot = QStringLiteral(QORBIN_SOURCE_DIR "/tests/artifacts/reports_window_x11.png");
    QFile::remove(shot);
    QProcessEnvironment env = xvfbChildEnvironment();
    env.insert(QStringLiteral("QORBIN_REPORTS_SHOT"), shot);
    const XvfbRun run = runUnderXvfb(env, {QStringLiteral("--gtest_filter=ReportsEndToEnd.ReportsAreNeverTakenForDone")});
    ASSERT_TRUE(run.ok) << run.output.toStdString();
    const QImage png(shot);
    ASSERT_FALSE(png.isNull()) << run.output.toStdString();
    EXPECT_GE(png.width(), 400);
}
