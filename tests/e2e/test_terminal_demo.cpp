// Terminal-only session against kezhost's demo application (login style NONE): the
// operator logs in by typing into the terminal, drives the Wyse 60 menu and the customer
// inquiry with keys, and the screen text, status line, function-key labels and account
// follow. A screenshot of the terminal is saved under the build folder (artifacts/).
#include "app/emulmain.h"
#include "link/session.h"
#include "platform/commandbars/commandbars.h"
#include "platform/termctl/termwind.h"
#include "support/fixtures.h"
#include "support/kezhost_process.h"
#include "terminal/terminal.h"
#include "terminal/termwind.h"

#include <QDir>
#include <QTest>
#include <QVBoxLayout>

namespace {

// A window named Dataform holding the terminal and the function-key command bars.
QWidget* makeWindow(CommandBars** bars) {
    auto* w = new QWidget();
    w->setObjectName(QStringLiteral("Dataform"));
    auto* fk = new CommandBars(w, QStringLiteral("FKEYBAR"));
    CommandBar* b1 = fk->add(QStringLiteral("Function Keys"), BarTop);
    for (int k = 1; k <= 10; ++k) b1->addControl(BarControlType::Button, 2000 + k, QStringLiteral("F%1").arg(k));
    CommandBar* b2 = fk->add(QStringLiteral("Shifted Function Keys"), BarTop);
    for (int k = 1; k <= 12; ++k) b2->addControl(BarControlType::Button, 2100 + k, QStringLiteral("S%1").arg(k));
    CommandBar* b3 = fk->add(QStringLiteral("Menu"), BarTop);
    CommandBarControl* plain = b3->addControl(BarControlType::Popup, 0, QStringLiteral("Standard Functions"));
    for (int k = 1; k <= 12; ++k) plain->commandBar()->addControl(BarControlType::Button, 1095, QString::number(k));
    CommandBarControl* shifted = b3->addControl(BarControlType::Popup, 0, QStringLiteral("Special Functions"));
    for (int k = 1; k <= 12; ++k) shifted->commandBar()->addControl(BarControlType::Button, 1097, QString::number(k));
    auto* box = new QWidget(w);
    box->setObjectName(QStringLiteral("termwindbox"));
    auto* layout = new QVBoxLayout(w);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(box);
    auto* inner = new QVBoxLayout(box);
    inner->setContentsMargins(0, 0, 0, 0);
    inner->addWidget(createTermwind(box));
    *bars = fk;
    return w;
}

}  // namespace

class TerminalDemo : public QorbinTest {
protected:
    void SetUp() override {
        QorbinTest::SetUp();
        sessionTable().clear();
        resetTermwind();
        EMULMAIN& e = emul();
        e.termrows = 26;
        e.loginstyle = QStringLiteral("NONE");
        e.loginstate = 0;
        e.guimode = 0;
        e.dashdefault = 0;
        e.hostversion = 6;
        const int pal[4][2] = {{0, 10}, {0, 2}, {0, 14}, {2, 0}};  // back, fore
        for (int s = 0; s < 4; ++s) {
            e.attrpalette[size_t(s)][1] = pal[s][0];
            e.attrpalette[size_t(s)][2] = pal[s][1];
        }
        window = makeWindow(&bars);
        window->show();
        window->resize(term()->sizeHint());
        term()->setFocus();
    }
    void TearDown() override {
        sessionTable().clear();
        delete window;
        resetTermwind();
        host.stop();
        QorbinTest::TearDown();
    }

    static TermWind* term() { return termwind(); }
    static QByteArray row(int r) { return term()->screen().rowText(r); }
    static bool screenShows(const QByteArray& text) { return GetTerm().contains(text); }
    ::testing::AssertionResult waitForText(const QByteArray& text) {
        if (waitUntil([&] { return screenShows(text); }, 10000)) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "no \"" << text.toStdString() << "\" on the screen:\n"
                                             << GetTerm().replace("\r\n", "|\n").toStdString();
    }
    static void type(const QString& text) {
        QTest::keyClicks(term(), text);
        QTest::keyClick(term(), Qt::Key_Return);
    }

    KezHostProcess host;
    QWidget* window = nullptr;
    CommandBars* bars = nullptr;
};

TEST_F(TerminalDemo, LogInDriveTheMenuAndTheInquiry) {
    ASSERT_TRUE(host.start({QStringLiteral("--demo"), QStringLiteral("--login"), QStringLiteral("NONE")}))
        << host.error().toStdString();
    createsession(1);
    setprotocol(QStringLiteral("Telnet"), 1);
    tconnect(1, QStringLiteral("127.0.0.1"), host.port(QStringLiteral("telnet")));
    ASSERT_NE(checkstate(1), 0);

    // The login dialogue, typed into the terminal.
    ASSERT_TRUE(waitForText("ENTER ACCOUNT NAME:"));
    type(QStringLiteral("demo"));
    ASSERT_TRUE(waitForText("OPERATOR CODE:"));
    type(QStringLiteral("GUEST"));

    // The identity request is answered and the menu is drawn.
    ASSERT_TRUE(waitForText("1. CUSTOMER INQUIRY"));
    ASSERT_TRUE(waitUntil([&] { return row(24).contains("Operator Guest User"); }));
    EXPECT_TRUE(host.waitForEvent(QStringLiteral("terminal id"), 5000).contains(QLatin1String("QPMV" QORBIN_VERSION)));
    EXPECT_EQ(emul().loginstate, 5);
    EXPECT_TRUE(row(0).startsWith(" KEZ DEMONSTRATION"));
    EXPECT_EQ(term()->screen().cell(0, 1).back, 2);  // reverse video title bar
    EXPECT_EQ(row(4).mid(20, 40), "\xda" + QByteArray(38, '\xc4') + "\xbf");
    EXPECT_EQ(row(6).at(20), '\xc3');
    EXPECT_EQ(row(8).mid(24, 19), "1. CUSTOMER INQUIRY");
    EXPECT_TRUE(row(24).startsWith("KEZ DEMO  Account:DEMO  Operator Guest User"));
    EXPECT_EQ(emul().account, "DEMO");
    EXPECT_EQ(bars->bar(1)->control(1)->caption(), "Help");
    EXPECT_EQ(bars->bar(1)->control(8)->caption(), "Log Off");
    EXPECT_EQ(term()->cursorRow(), 20);
    EXPECT_EQ(term()->cursorColumn(), 12);

    // A wrong choice is answered in reverse video; F1 shows the help line.
    type(QStringLiteral("7"));
    ASSERT_TRUE(waitForText("NOT A MENU OPTION"));
    QTest::keyClick(term(), Qt::Key_F1);
    ASSERT_TRUE(waitUntil([&] { return row(22).contains("1 CUSTOMER INQUIRY   F8 LOG OFF"); }));

    // The inquiry: a customer's record and invoices in a box.
    type(QStringLiteral("1"));
    ASSERT_TRUE(waitForText("CUSTOMER INQUIRY"));
    ASSERT_TRUE(waitForText("CUSTOMER NO:"));
    type(QStringLiteral("1001"));
    ASSERT_TRUE(waitForText("ACME HARDWARE LTD"));
    EXPECT_EQ(row(5).mid(16, 17), "ACME HARDWARE LTD");
    EXPECT_TRUE(row(13).mid(4).startsWith("INV5001"));
    EXPECT_TRUE(row(14).mid(4).startsWith("INV5002"));
    ASSERT_TRUE(waitForText("ENTER ANOTHER NUMBER, OR F8 TO GO BACK"));

    // The screenshot (not part of the sources).
    const QString dir = QDir(qEnvironmentVariable("QORBIN_BUILD_DIR", QDir::tempPath())).filePath("artifacts");
    QDir().mkpath(dir);
    EXPECT_TRUE(term()->grab().save(QDir(dir).filePath(QStringLiteral("terminal-demo.png"))));

    // Backspace edits the field; an unknown number is refused.
    QTest::keyClicks(term(), QStringLiteral("99"));
    QTest::keyClick(term(), Qt::Key_Backspace);
    type(QStringLiteral("9"));
    ASSERT_TRUE(waitForText("CUSTOMER 99 NOT FOUND"));

    // F8 goes back to the menu, and from there logs off.
    QTest::keyClick(term(), Qt::Key_F8);
    ASSERT_TRUE(waitUntil([&] { return row(0).contains("MAIN MENU"); }));
    QTest::keyClick(term(), Qt::Key_F8);
    ASSERT_TRUE(waitForText("LOGGED OFF"));
}
