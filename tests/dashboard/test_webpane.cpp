// The web pane's page events: the listener's messages and debug lines, and a real
// page in the browser engine raising events that reach the test host's event log.
#include "dashtest.h"

#include "core/debuglog.h"
#include "core/emulmain.h"
#include "core/settings.h"
#include "dashboard/dashpanes.h"
#include "dashboard/webpane.h"
#include "hostdb/hostdb.h"
#include "link/kezlogin.h"
#include "platform/browser/browser.h"
#include "platform/uniobjects/uniobjects.h"
#include "shell/dataform.h"
#include "support/hostgateway.h"
#include "support/kezhost_process.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include "qorbin_sourcedir.h"

namespace {

// A file that can't be opened gives an empty array, so a log that doesn't exist yet reads the same
// as an empty one and measures as length 0.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Fixture that records each message handed to the web event logger in logged, and reads the debug
// log from a remembered offset, so a test compares only what its own events produced.
class WebPane : public DashTest {
protected:
    void SetUp() override {
        DashTest::SetUp();
        if (IsSkipped()) return;
        // The lambda holds this fixture's pointer, so it must be removed before the fixture goes
        // away; TearDown does that first.
        setWebEventLogger([this](const QByteArray& m) { logged << m; });
    }
    void TearDown() override {
        setWebEventLogger(nullptr);
        CloseDebugLog();
        DashTest::TearDown();
    }
    // Turns the debug log on in the scratch folder; the lines written after it.
    void debugOn() {
        EMULMAIN& e = emul();
        e.debugfolder = tmp->filePath(QStringLiteral("docs")) + u'/';
        e.debugfile = QStringLiteral("debug.txt");
        QDir().mkpath(e.debugfolder);
        // The setting and the folder have to be in place before the open call below; the debugon
        // check confirms that the log really started.
        WriteConfigValue(QStringLiteral("DebuggingMode"), 1);
        OpenDebugLogAtStartup();
        ASSERT_EQ(e.debugon, 1);
        // Whatever opening the log wrote is counted here, so that newLines() leaves it out.
        header = readAll(debugLogPath()).size();
    }
    QByteArray newLines() { return readAll(debugLogPath()).mid(header); }

    QList<QByteArray> logged;
    qsizetype header = 0;
};

TEST_F(WebPane, EachEventMakesOneLoggerCallWithTheDataValue) {
    debugOn();
    const QByteArray p = emul().logprefix;
    struct Case {
        // No value and an empty value are different cases: both give the message
        // "click|btnOrder|", but only the empty one adds a KEZDATA line to the debug log.
        std::optional<QString> data;
        const char* message;
        const char* lines;
    };
    for (const Case& c : {Case{std::nullopt, "click|btnOrder|", ""},
                          Case{QStringLiteral("42"), "click|btnOrder|42", "Browser returned KEZDATA value of :42\r\n"},
                          Case{QString(), "click|btnOrder|", "Browser returned KEZDATA value of :\r\n"},
                          Case{QStringLiteral("a|b"), "click|btnOrder|a|b", "Browser returned KEZDATA value of :a|b\r\n"}}) {
        logged.clear();
        // Moves the offset past the previous case's lines; otherwise they would show up again in
        // this case's comparison.
        header = readAll(debugLogPath()).size();
        browser_GenericListener(QStringLiteral("click"), QStringLiteral("btnOrder"), c.data);
        EXPECT_EQ(logged, QList<QByteArray>{QByteArray(c.message)});
        QByteArray expected = p + "Browser Received event: click from btnOrder using the generic listener\r\n";
        // An empty lines string means that only the "Received event" line is expected, as in the
        // nullopt case.
        if (*c.lines) expected += p + c.lines;
        EXPECT_EQ(newLines(), expected) << c.message;
    }
    // With the debug log off nothing is written; the call happens all the same.
    CloseDebugLog();
    emul().debugon = 0;
    const QByteArray before = readAll(debugLogPath());
    logged.clear();
    browser_GenericListener(QStringLiteral("load"), QStringLiteral("page"), QStringLiteral("7"));
    EXPECT_EQ(logged, QList<QByteArray>{QByteArray("load|page|7")});
    EXPECT_EQ(readAll(debugLogPath()), before);
}

TEST_F(WebPane, PageEventsReachTheLoggerInOrder) {
    if (!Browser::engineBuiltIn()) GTEST_SKIP() << "this build has no browser engine";
    start();
    const QString page = QStringLiteral(QORBIN_SOURCE_DIR "/tests/dashboard/data/webpane.html");
    Browser& b = dashBrowser();
    b.navigate(page);
    if (!b.waitLoaded(30000)) GTEST_SKIP() << "the browser engine did not load a local page here";
    b.runScript(QStringLiteral("document.getElementById('btnOrder').click()"), {});
    // The click's event arrives asynchronously, so each step waits for its entry before the next
    // script runs; this keeps the order compared below fixed.
    ASSERT_TRUE(waitUntil([&] { return logged.size() >= 1; }, 20000));
    // The field is emptied before the click, so both of this button's events end in a bare "|".
    // One entry is there already and two more make the 3 waited for.
    b.runScript(QStringLiteral("document.getElementById('KezData').value = ''; "
                               "document.getElementById('btnTwice').click()"), {});
    ASSERT_TRUE(waitUntil([&] { return logged.size() >= 3; }, 20000));
    b.runScript(QStringLiteral("document.getElementById('btnNoData').click()"), {});
    ASSERT_TRUE(waitUntil([&] { return logged.size() >= 4; }, 20000));
    // Compares the whole list, so a doubled or stray event recorded by now fails too. The last
    // entry, from btnNoData, is expected to carry the name btnOrder.
    EXPECT_EQ(logged, (QList<QByteArray>{"click|btnOrder|42", "first|btnTwice|", "second|btnTwice|", "click|btnOrder|"}));
    // The browser fills its box at the top left corner.
    showPane(BrowserPaneId);
    settle();
    QWidget* box = dataform().dashweb;
    ASSERT_TRUE(box->isVisible());
    EXPECT_EQ(b.geometry(), QRect(QPoint(0, 0), box->size()));
}

// The whole way: the page's click reaches the test host's WEB.EVENTS through WEBEVENT.
TEST_F(WebPane, AClickReachesTheHostsEventLog) {
    if (!Browser::engineBuiltIn()) GTEST_SKIP() << "this build has no browser engine";
    // Takes out the recorder from SetUp; this test looks at the host's file instead of logged.
    setWebEventLogger(nullptr);
    const QString data = tmp->filePath(QStringLiteral("data"));
    // The host runs on a copy in the scratch folder, so the events it logs land there.
    ASSERT_TRUE(KezHostProcess::copyDefaultData(data));
    KezHostProcess host;
    if (!host.start({QStringLiteral("--data"), data})) FAIL() << "kezhost: " << host.error().toStdString();
    start();
    useHostGateway(host);
    emul().operatorcode = QStringLiteral("OP1");

    Browser& b = dashBrowser();
    b.navigate(QStringLiteral(QORBIN_SOURCE_DIR "/tests/dashboard/data/webpane.html"));
    if (!b.waitLoaded(30000)) GTEST_SKIP() << "the browser engine did not load a local page here";
    b.runScript(QStringLiteral("document.getElementById('btnOrder').click()"), {});
    const QString log = data + QStringLiteral("/account/KEZ/WEB.EVENTS/LOG");
    // Rereads the file until the entry appears. EXPECT rather than ASSERT lets the host still be
    // stopped after a failure.
    EXPECT_TRUE(waitUntil([&] { return readAll(log).contains("click|btnOrder|42"); }, 20000)) << readAll(log).constData();
    host.stop();
    setGatewayCaFile(QString());
}

}  // namespace
