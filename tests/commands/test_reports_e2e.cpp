// End to end: kezhost plays the host with the scenario gui_reports.txt; the J commands
// run through the real receive road with this build's report engine. Nothing may be
// printed, exported or uploaded; the operator is told so in OK boxes, and the
// preview opens the report window, which says why it shows no report.
#include "commands/reportform.h"
#include "commands/reports.h"
#include "core/emulmain.h"
#include "core/text8bit.h"
#include "hostdb_fixture.h"
#include "link/kezlogin.h"
#include "link/receiveroad.h"
#include "link/senddata.h"
#include "link/session.h"
#include "platform/reportengine/reportengine.h"
#include "platform/uniobjects/uniobjects.h"
#include "shell/dataform.h"
#include "support/hostgateway.h"
#include "support/hostscenario.h"
#include "support/xvfb.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>

namespace {
class ReportsEndToEnd : public HostScenarioTest<QorbinTest> {
protected:
    void TearDown() override {
        endSession();
        delete reportformIfLoaded();
        emul().crystalreport.reset();
        emul().crystalapp.reset();
        setGatewayCaFile(QString());
        if (oldDataHome.isNull()) qunsetenv("XDG_DATA_HOME");
        else qputenv("XDG_DATA_HOME", oldDataHome);
        HostScenarioTest::TearDown();
    }
    QByteArray oldDataHome = qgetenv("XDG_DATA_HOME");
};
}  // namespace

TEST_F(ReportsEndToEnd, ReportsAreNeverTakenForDone) {
    if (!hostBuilt()) GTEST_SKIP() << "kezhost is not built";
    ASSERT_FALSE(reportEngine().available());
    const QString capture = dataDir() + QStringLiteral("/account/KEZ/FORM.ARCHIVE/CAPTURE");
    ASSERT_TRUE(startHost(QStringLiteral("gui_reports.txt"), HostStart().withOwnData()));
    const QStringList captureBefore = QDir(capture).entryList(QDir::Files | QDir::Hidden);

    auto strict = prompts.onUnexpected;
    prompts.onUnexpected = [](const QString&) {};
    dataform();
    prompts.onUnexpected = strict;
    EMULMAIN& e = emul();
    qputenv("XDG_DATA_HOME", tmp->filePath(QStringLiteral("xdg")).toLocal8Bit());
    useScratchFolders(tmp->path());
    useHostGateway(host);

    const QString notExported =
        QStringLiteral("This report cannot be exported to PDF: no report engine is available on this system.");
    prompts.expectMsg(QStringLiteral("This report cannot be printed: no report engine is available on this system."))
        .expectMsg(notExported)
        .expectMsg(notExported)
        .expectMsg(QStringLiteral("ERROR 9 Subscript out of range in QPTEvaluations"), vbIgnore)
        .expectMsg(QStringLiteral("Unable to open file FORM.ARCHIVE,REPORTS MISSING.rpt"))
        .expectMsg(QStringLiteral("Unable to open file FORM.ARCHIVE,"));

    ASSERT_TRUE(connectAndLogIn());
    ASSERT_TRUE(hostPassed(120000));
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
                                              artifactPath(QStringLiteral("reports_window.png")));
    QDir().mkpath(QFileInfo(shot).absolutePath());
    EXPECT_TRUE(f->grab().save(shot));
    ReportOpen chooser;
    chooser.show();
    EXPECT_TRUE(chooser.grab().save(QString(shot).replace(QStringLiteral(".png"), QStringLiteral("_chooser.png"))));
}

TEST(ReportsScreenshot, UnderXvfb) {
    if (const QString tool = missingXvfbTool(); !tool.isEmpty())
        GTEST_SKIP() << tool.toStdString() << " is not installed: no screenshot of the report window";
    const QString shot = artifactPath(QStringLiteral("reports_window_x11.png"));
    QFile::remove(shot);
    QProcessEnvironment env = xvfbChildEnvironment();
    env.insert(QStringLiteral("QORBIN_REPORTS_SHOT"), shot);
    const XvfbRun run = runUnderXvfb(env, {QStringLiteral("--gtest_filter=ReportsEndToEnd.ReportsAreNeverTakenForDone")});
    ASSERT_TRUE(run.ok) << run.output.toStdString();
    const QImage png(shot);
    ASSERT_FALSE(png.isNull()) << run.output.toStdString();
    EXPECT_GE(png.width(), 400);
}
