// End to end: kezhost plays the host over Telnet with the scenario gui_commands.txt and
// checks every reply byte; the commands run through the real receive road onto
// Dataform. Message boxes are answered by the scripted prompter, modal windows through
// their named buttons.
#include "app/emulmain.h"
#include "dashboard/dashpanes.h"
#include "hostdb_fixture.h"
#include "interaction/inqlist.h"
#include "interaction/query.h"
#include "interaction/textinput.h"
#include "interaction/yarhelp.h"
#include "link/kezlogin.h"
#include "link/receiveroad.h"
#include "link/senddata.h"
#include "link/session.h"
#include "platform/browser/browser.h"
#include "platform/commandbars/commandbars.h"
#include "platform/uniobjects/uniobjects.h"
#include "shell/dataform.h"
#include "shell/hostpanels.h"
#include "support/fixtures.h"
#include "support/kezhost_process.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include "qorbin_sourcedir.h"

namespace {
class CommandsEndToEnd : public QorbinTest {
protected:
    void TearDown() override {
        linkTokenTap() = nullptr;
        sessionTable().clear();
        delete queryForm(false);
        setGatewayCaFile(QString());
        if (oldDataHome.isNull()) qunsetenv("XDG_DATA_HOME");
        else qputenv("XDG_DATA_HOME", oldDataHome);
        QorbinTest::TearDown();
    }
    QByteArray oldDataHome = qgetenv("XDG_DATA_HOME");
};
}  // namespace

TEST_F(CommandsEndToEnd, EveryLetterThroughTheReceiveRoad) {
    QFile source(QStringLiteral(QORBIN_SOURCE_DIR "/tools/kezhost/scenarios/gui_commands.txt"));
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    if (!QFile::exists(KezHostProcess::binaryPath())) GTEST_SKIP() << "kezhost is not built";

    // A local page for the browser part; without a browser engine that part is dropped.
    const QString page = tmp->filePath(QStringLiteral("page.html"));
    {
        QFile f(page);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<html><head><title>Kez Page</title></head><body>local</body></html>");
    }
    QByteArray script = source.readAll();
    bool withBrowser = Browser::engineBuiltIn();
    if (withBrowser) {
        Browser probe;
        probe.navigate(page);
        withBrowser = probe.waitLoaded(30000);
    }
    if (withBrowser) {
        script.replace("@PAGE@", page.toUtf8());
    } else {
        const qsizetype from = script.indexOf("# browser");
        script.remove(from, script.indexOf("# end browser") - from);
    }
    const QString scenario = tmp->filePath(QStringLiteral("gui_commands.txt"));
    {
        QFile f(scenario);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(script);
    }
    const QString data = tmp->filePath(QStringLiteral("data"));
    ASSERT_TRUE(copyTree(QStringLiteral(QORBIN_SOURCE_DIR "/tools/kezhost/data"), data));
    KezHostProcess host;
    ASSERT_TRUE(host.start({QStringLiteral("--scenario"), scenario, QStringLiteral("--once"), QStringLiteral("--data"),
                            data}))
        << host.error().toStdString();

    // The main window loads without a host database (its operator record is skipped);
    // then the lookup's database client set-up reaches the host's gateway.
    auto strict = prompts.onUnexpected;
    prompts.onUnexpected = [](const QString&) {};
    dataform().AppWind->setUserScale(84, 26);
    dataform().AppWind->resize(840, 520);  // 10 x 20 pixels a cell, for the picture below
    prompts.onUnexpected = strict;
    EMULMAIN& e = emul();
    qputenv("XDG_DATA_HOME", tmp->filePath(QStringLiteral("xdg")).toLocal8Bit());
    e.workfolder = tmp->filePath(QStringLiteral("work"));
    e.docsfolder = tmp->filePath(QStringLiteral("docs"));
    e.reportsfolder = QStringLiteral("\\\\REPORTS");  // the host's reports share
    e.dsnfile = e.docsfolder + QStringLiteral("/Reports/KEZ.ODBC.DSN");
    QDir().mkpath(e.workfolder);
    QDir().mkpath(e.docsfolder);
    e.odbcuser = QStringLiteral("kez");
    e.odbcpassword = QStringLiteral("kezpw");
    e.account = QStringLiteral("KEZ");
    setGatewayCaFile(host.gatewayCaFile());  // the gateway speaks TLS with its test certificate
    kezLogin().unidkpath->clear();
    kezLogin().txthostname->setText(QStringLiteral("127.0.0.1:%1").arg(host.port(QStringLiteral("gateway"))));
    kezLogin().odbcusername->setText(e.odbcuser);
    kezLogin().odbcpassword->setText(e.odbcpassword);
    kezLogin().txtaccount->setText(e.account);

    // Message boxes in the order the host asks for them.
    prompts.expectMsg(QStringLiteral("Record is locked"))
        .expectMsg(QStringLiteral("No items found"))
        .expectMsg(QStringLiteral("Are You sure you want to Terminate this session ?"), vbCancel)
        .expectMsg(QStringLiteral("Too Many Lines in QPTEvaluations"));
    if (withBrowser) prompts.expectMsg(QStringLiteral("java result Kez Page|hello"));

    // Modal windows: what they showed, then their named buttons.
    QStringList helpShown;
    QString inputText;
    QTimer modals;
    QObject::connect(&modals, &QTimer::timeout, [&] {
        QWidget* w = QApplication::activeModalWidget();
        if (!w) return;
        if (w->objectName() == QLatin1String("YarHelp")) {
            auto* h = static_cast<YarHelp*>(w);
            for (int i = 0; i < h->HELPBOX->count(); ++i) helpShown << h->HELPBOX->item(i)->text();
            h->endhelp->click();
        } else if (w->objectName() == QLatin1String("TextInput")) {
            auto* t = static_cast<TextInput*>(w);
            inputText = t->TextBox->toPlainText();
            t->OkButton->click();
        }
    });
    modals.start(20);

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
        const QByteArray& prompt = pair.first;
        ASSERT_TRUE(waitUntil([&] { return shown.indexOf(prompt, from) >= 0; }, 15000))
            << "no prompt " << prompt.constData() << "; host: " << host.errorOutput().toStdString();
        from = shown.indexOf(prompt, from) + prompt.size();
        senddata(pair.second);
    }
    const int code = host.waitForExit(90000);
    ASSERT_EQ(code, 0) << host.errorOutput().toStdString();
    EXPECT_TRUE(prompts.allAnswered());

    // What the commands left on the windows and in the state.
    Dataform& d = dataform();
    EXPECT_EQ(e.guimode, 1);
    EXPECT_EQ(e.CHECKZZ, 1);
    EXPECT_EQ(e.captiontext, "Order Entry\x04");
    // The help box's lines (the menu screens that follow clear the screen and hide it).
    EXPECT_EQ(contextHelpList()->count(), 2);
    EXPECT_EQ(contextHelpList()->item(0)->text(), "First line");
    // The row-24 error emptied the earlier panel's caption (the menu screens later hid it).
    EXPECT_EQ(errorPanel()->text(), "");
    ASSERT_EQ(dashfindlistRecords().size(), 2);
    EXPECT_EQ(dashfindlistRecords()[1][0].text, "CUS\r");
    Query* q = queryForm(false);
    ASSERT_NE(q, nullptr);
    EXPECT_TRUE(q->isVisible());
    EXPECT_EQ(q->flabel(1)->property("Tag").toString(), "3");
    EXPECT_FALSE(q->querybox(2)->isVisible());
    const InquiryPanel inq = inquiryPanel();
    ASSERT_NE(inq.header, nullptr);
    EXPECT_EQ(inq.header->text(), "CodeName");
    EXPECT_GT(inq.list->count(), 0);
    EXPECT_EQ(e.listactive, -1);  // the inquiry list waits for its answer
    EXPECT_EQ(inputText, "one\ntwo");
    EXPECT_EQ(helpShown, (QStringList{"First help", "Second help"}));
    EXPECT_EQ(e.custlookupmode, "M");
    EXPECT_EQ(d.YarCustBar->activeMenuBar()->control(3)->text(), "C100");
    EXPECT_EQ(e.screennames[e.screennumber], "ORDER$");
    if (withBrowser) {
        EXPECT_EQ(e.scriptresult, "Kez Page|hello");
        EXPECT_FALSE(paneHidden(DashPaneIds::Browser));
    }

    // Pictures of what the operator saw, for looking at (tests/artifacts, not sources).
    QDir().mkpath(QStringLiteral(QORBIN_SOURCE_DIR "/tests/artifacts"));
    d.AppWind->grab().save(QStringLiteral(QORBIN_SOURCE_DIR "/tests/artifacts/commands_appwind.png"));
    q->grab().save(QStringLiteral(QORBIN_SOURCE_DIR "/tests/artifacts/commands_query.png"));
}
