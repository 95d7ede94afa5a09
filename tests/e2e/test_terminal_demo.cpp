// Terminal-only session against kezhost's demo application: the program starts with
// login style NONE (Main, the real Dataform and its terminal pane), the operator logs in
// by typing into the terminal control Dataform shows, drives the Wyse 60 menu and the
// customer inquiry with keys, and the screen text (GetTerm), status line, function-key
// labels and account follow.
//
// With QORBIN_TERMINAL_SHOT set (the Xvfb run of test_terminal_screenshot.cpp) the
// terminal is also photographed from the X server's screen into that file.
#include "app/startup.h"
#include "core/emulmain.h"
#include "link/session.h"
#include "platform/commandbars/commandbars.h"
#include "platform/termctl/termwind.h"
#include "shell/dataform.h"
#include "shell/kez.h"
#include "support/hostscenario.h"
#include "terminal/terminal.h"

#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QImage>
#include <QScreen>
#include <QSet>
#include <QTest>

namespace {

// The screen's pixels of the part of the widget that shows, as the X server holds them.
QImage screenPixels(QWidget* w) {
    QScreen* screen = w->screen();
    const QRect shown = w->visibleRegion().boundingRect();
    if (!screen || shown.isEmpty()) return {};
    const QPoint at = w->mapToGlobal(shown.topLeft()) - screen->geometry().topLeft();
    return screen->grabWindow(0, at.x(), at.y(), shown.width(), shown.height()).toImage();
}

// How many different colours an image holds (at most limit are counted).
int colourCount(const QImage& image, int limit = 16) {
    QSet<QRgb> seen;
    for (int y = 0; y < image.height() && seen.size() < limit; ++y)
        for (int x = 0; x < image.width() && seen.size() < limit; ++x) seen.insert(image.pixel(x, y));
    return int(seen.size());
}

}  // namespace

class TerminalDemo : public DemoHostTest {
protected:
    // The terminal control the program shows in Dataform's terminal pane.
    static TermWind* term() { return qobject_cast<TermWind*>(dataform().termwind); }
    static QByteArray row(int r) { return term()->screen().rowText(r); }
    ::testing::AssertionResult waitForText(const QByteArray& text) {
        if (waitUntil([&] { return GetTerm().contains(text); }, 10000)) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "no \"" << text.toStdString() << "\" on the screen:\n"
                                             << GetTerm().replace("\r\n", "|\n").toStdString()
                                             << "\nthe host's last events:\n"
                                             << demo.events().mid(std::max<qsizetype>(0, demo.events().size() - 8))
                                                    .join(u'\n').toStdString();
    }
    // Keys as the operator types them, into the terminal control.
    static void type(const QString& text) {
        QTest::keyClicks(term(), text);
        QTest::keyClick(term(), Qt::Key_Return);
    }
    static QString fkeyCaption(int bar, int key) { return dataform().FKEYBAR->bar(bar)->control(key)->caption(); }
};

TEST_F(TerminalDemo, LogInDriveTheMenuAndTheInquiry) {
    // The start-up as the splash runs it: terminal only, connected to the demo host.
    kez().show();
    Main();
    ASSERT_NE(checkstate(emul().sessionnumber), 0);
    ASSERT_NE(term(), nullptr);
    EXPECT_EQ(term(), termwind());  // the control DisplayTerm and GetTerm work on
    EXPECT_TRUE(term()->isVisible());
    EXPECT_TRUE(dataform().termwindbox->isVisible());
    EXPECT_EQ(emul().loginstate, 5);
    EXPECT_EQ(emul().guimode, 0);

    // The login dialogue, typed into the terminal.
    ASSERT_TRUE(waitForText("ENTER ACCOUNT NAME:"));
    type(QStringLiteral("demo"));
    ASSERT_TRUE(waitForText("OPERATOR CODE:"));
    type(QStringLiteral("GUEST"));

    // The identity request is answered and the menu is drawn.
    ASSERT_TRUE(waitForText("1. CUSTOMER INQUIRY"));
    ASSERT_TRUE(waitUntil([&] { return row(24).contains("Operator Guest User"); }));
    EXPECT_TRUE(demo.waitForEvent(QStringLiteral("terminal id"), 5000).contains(QLatin1String("QPMV" QORBIN_VERSION)));
    EXPECT_TRUE(row(0).startsWith(" KEZ DEMONSTRATION"));
    EXPECT_EQ(row(4).mid(20, 40), "\xda" + QByteArray(38, '\xc4') + "\xbf");
    EXPECT_EQ(row(6).at(20), '\xc3');
    EXPECT_EQ(row(8).mid(24, 19), "1. CUSTOMER INQUIRY");
    EXPECT_TRUE(row(24).startsWith("KEZ DEMO  Account:DEMO  Operator Guest User"));
    EXPECT_EQ(emul().account, "DEMO");
    EXPECT_TRUE(dataform().windowTitle().contains(QLatin1String("-DEMO-"))) << dataform().windowTitle().toStdString();
    // The host's function-key labels on Dataform's function-key bar.
    EXPECT_EQ(fkeyCaption(1, 1), QStringLiteral("Help"));
    EXPECT_EQ(fkeyCaption(1, 8), QStringLiteral("Log Off"));
    EXPECT_EQ(term()->cursorRow(), 20);
    EXPECT_EQ(term()->cursorColumn(), 12);

    // Under a real display: the terminal as the X server shows it, in a frame as large as
    // the screen (no window manager here to maximise it) so that all its rows show.
    if (const QString shot = qEnvironmentVariable("QORBIN_TERMINAL_SHOT"); !shot.isEmpty()) {
        QWidget* top = term()->window();
        top->setGeometry(top->screen()->availableGeometry());
        top->raise();
        top->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(top));
        const int rowsHigh = term()->Rows() * QFontMetrics(term()->font()).height();
        EXPECT_TRUE(waitUntil([&] { return term()->visibleRegion().boundingRect().height() >= rowsHigh; }, 10000))
            << "the terminal shows " << term()->visibleRegion().boundingRect().height() << " of " << rowsHigh
            << " pixels of its rows";
        term()->repaint();
        const QImage pixels = screenPixels(term());
        ASSERT_FALSE(pixels.isNull());
        EXPECT_GE(colourCount(pixels), 3) << "the terminal's pixels are blank";
        QDir().mkpath(QFileInfo(shot).absolutePath());
        EXPECT_TRUE(pixels.save(shot)) << shot.toStdString();
    }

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
