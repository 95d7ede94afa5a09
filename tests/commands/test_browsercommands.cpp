// The browser command B on the real browser engine.
#include "commandtest.h"

#include "core/apperror.h"
#include "core/emulmain.h"
#include "dashboard/dashpanes.h"
#include "platform/browser/browser.h"

#include <QFile>

using namespace bytes;

namespace {
class BrowserCommands : public CommandTest {
protected:
    void SetUp() override {
        CommandTest::SetUp();
        if (!Browser::engineBuiltIn()) GTEST_SKIP() << "this build has no browser engine";
        page = tmp->filePath(QStringLiteral("page.html"));
        QFile f(page);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<html><head><title>Kez Page</title></head><body>local</body></html>");
        f.close();
    }
    QString page;
};
}  // namespace

TEST_F(BrowserCommands, NavigateKeepDataAndRunScripts) {
    EMULMAIN& e = emul();
    hidePane(DashPaneIds::Browser);
    const QByteArray nav = cmd('B', "L" + page.toUtf8() + EOT);
    EXPECT_EQ(command(nav), nav);
    EXPECT_EQ(e.dockbrowser, DashPaneIds::Browser);
    EXPECT_EQ(e.commandarg, page.toUtf8());
    EXPECT_FALSE(paneHidden(DashPaneIds::Browser));
    EXPECT_FALSE(paneHidden(DashPaneIds::Browser));
    if (!dashBrowser().waitLoaded(30000)) GTEST_SKIP() << "the browser engine did not load a local page here";

    // Before any B D the script gets the empty text.
    prompts.expectMsg(QStringLiteral("java result Kez Page|0"));
    command(cmd('B', "Jdocument.title + '|' + data.length\x04"));

    // Data goes in as it is, quotes and all; it stays for every later script. B D does
    // not bring the pane up.
    hidePane(DashPaneIds::Browser);
    command(cmd('B', "Dit's \"quoted\"\\\x04"));
    EXPECT_TRUE(paneHidden(DashPaneIds::Browser));
    prompts.expectMsg(QStringLiteral("java result it's \"quoted\"\\"));
    command(cmd('B', "Jdata\x04"));
    EXPECT_FALSE(paneHidden(DashPaneIds::Browser));
    prompts.expectMsg(QStringLiteral("java result IT'S"));
    command(cmd('B', "Jdata.slice(0,4).toUpperCase()\x04"));
    EXPECT_EQ(e.scriptresult, "IT'S");

    // Nothing back: the text alone. A failing script is reported; after Ignore the
    // previous result shows.
    prompts.expectMsg(QStringLiteral("java result "));
    command(cmd('B', "Jvar unused = 1;\x04"));
    EXPECT_EQ(prompts.shown().back().text, "java result ");
    prompts.expectMsg(QStringLiteral("in QPTEvaluations"), vbIgnore).expectMsg(QStringLiteral("java result "));
    command(cmd('B', "Jnosuchfunction()\x04"));
    EXPECT_TRUE(prompts.allAnswered());
}

TEST_F(BrowserCommands, AScriptThatNeverAnswersIsAFailure) {
    command(cmd('B', "L" + page.toUtf8() + EOT));
    if (!dashBrowser().waitLoaded(30000)) GTEST_SKIP() << "the browser engine did not load a local page here";
    EXPECT_THROW(dashBrowser().runScript(QStringLiteral("while(true){}"), {}, 500), AppError);
}
