// End to end: kezhost plays the host over Telnet with the scenario gui_commands.txt and
// checks every reply byte; the commands run through the real receive road onto
// Dataform. Message boxes are answered by the scripted prompter, modal windows through
// their named buttons.
#include "core/emulmain.h"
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
#include "support/hostgateway.h"
#include "support/hostscenario.h"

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

namespace {
class CommandsEndToEnd : public HostScenarioTest<QorbinTest> {
protected:
    void TearDown() override {
        endSession();
        delete queryForm(false);
        setGatewayCaFile(QString());
        if (oldDataHome.isNull()) qunsetenv("XDG_DATA_HOME");
        else qputenv("XDG_DATA_HOME", oldDataHome);
        HostScenarioTest::TearDown();
    }
    QByteArray oldDataHome = qgetenv("XDG_DATA_HOME");
};
}  // namespace

TEST_F(CommandsEndToEnd, EveryLetterThroughTheReceiveRoad) {
    if (!hostBuilt()) GTEST_SKIP() << "kezhost is not built";

    // A local page for the browser part; without a browser engine that part is dropped.
    const QString page = tmp->filePath(QStringLiteral("page.html"));
    {
        QFile f(page);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<html><head><title>Kez Page</title></head><body>local</body></html>");
    }
    bool withBrowser = Browser::engineBuiltIn();
    if (withBrowser) {
        Browser probe;
        probe.navigate(page);
        withBrowser = probe.waitLoaded(30000);
    }
    const auto browserPart = [&](QByteArray& script) {
        if (withBrowser) {
            script.replace("@PAGE@", page.toUtf8());
        } else {
            const qsizetype from = script.indexOf("# browser");
            script.remove(from, script.indexOf("# end browser") - from);
        }
    };
    ASSERT_TRUE(startHost(QStringLiteral("gui_commands.txt"), HostStart().withOwnData().editing(browserPart)));

    // The main window loads without a host database (its operator record is skipped);
    // then the lookup's database client set-up reaches the host's gateway.
    auto strict = prompts.onUnexpected;
    prompts.onUnexpected = [](const QString&) {};
    dataform().AppWind->setUserScale(84, 26);
    dataform().AppWind->resize(840, 520);  // 10 x 20 pixels a cell, for the picture below
    prompts.onUnexpected = strict;
    EMULMAIN& e = emul();
    qputenv("XDG_DATA_HOME", tmp->filePath(QStringLiteral("xdg")).toLocal8Bit());
    useScratchFolders(tmp->path());
    e.reportsfolder = QStringLiteral("\\\\REPORTS");  // the host's reports share
    useHostGateway(host);  // the gateway speaks TLS with its test certificate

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

    ASSERT_TRUE(connectAndLogIn());
    ASSERT_TRUE(hostPassed(90000));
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
    d.AppWind->grab().save(artifactPath(QStringLiteral("commands_appwind.png")));
    q->grab().save(artifactPath(QStringLiteral("commands_query.png")));
}
