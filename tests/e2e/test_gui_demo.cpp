// GUI mode end to end: Main against kezhost's GUI demo (login NONE; the dashboard flag on,
// since only then does the program answer the identity request with "QPT"). The operator
// logs in at the terminal, then answers the host's screens in the input fields with QTest
// keys: the menu, the customer inquiry with its grid, the date filter updated in place, the
// pick list, an unknown customer's message, F8 and log off. Every answer the host received is checked
// against its event log.
//
// With QORBIN_GUI_DEMO_SHOT set (the Xvfb run of test_gui_demo_screenshot.cpp) the
// inquiry with its grid is also photographed into that file.
#include "app/startup.h"
#include "core/emulmain.h"
#include "e2e/guidemohost.h"
#include "interaction/hostgridmodel.h"
#include "interaction/yarlist.h"
#include "link/session.h"
#include "platform/editbox/editbox.h"
#include "screen/forms.h"
#include "shell/dataform.h"
#include "shell/kez.h"
#include "support/kezhost_process.h"
#include "support/shellfixture.h"
#include "terminal/terminal.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QTest>

#include <csignal>

namespace {

// The shown member of a pool whose text is text (trimmed), or nullptr. Labels out of use
// are parked far below the screen's rows.
template <typename T>
T* shown(ControlPool& pool, const QString& text) {
    for (int i = 0; i <= pool.ubound(); ++i)
        if (auto* w = qobject_cast<T*>(pool.get(i));
            w && !w->isHidden() && cellGeometry(w).top() < 30 && w->text().trimmed() == text)
            return w;
    return nullptr;
}

}  // namespace

class GuiDemo : public GuiDemoHostTest {
protected:
    // Waits for the host's event "demo screen <name>" (the count-th one) and until the
    // program has drawn the field request that came with it.
    ::testing::AssertionResult screen(const QString& name, int count = 1) {
        const QString event = QStringLiteral(" demo screen ") + name;
        const EMULMAIN& e = emul();
        if (waitUntil([&] { return demo.events().filter(event).size() >= count; }, 15000) &&
            waitUntil([&] { return e.rendering == 0 && e.fieldpending == 1 && e.lastanswered != e.fieldcounter; }, 15000))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "no screen \"" << name.toStdString() << "\"; host events:\n"
                                             << demo.events().join(u'\n').toStdString() << "\n"
                                             << demo.errorOutput().toStdString();
    }
    // The answers the host received, in order.
    QStringList answers() {
        QStringList out;
        for (const QString& ev : demo.events().filter(QStringLiteral(" demo answer ")))
            out << ev.section(QStringLiteral(" demo answer "), 1);
        return out;
    }
    static void type(QWidget* field, const QString& text) {
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Return);
    }
};

TEST_F(GuiDemo, OneRequestFromKeyToDrawnScreen) {
    EMULMAIN& e = emul();
    Dataform& d = dataform();
    const QString shot = qEnvironmentVariable("QORBIN_GUI_DEMO_SHOT");
    kez().show();
    // Under a real display the frame fills the screen from the start, as a maximised one
    // would (no window manager here), so that the screens are drawn at that size.
    if (!shot.isEmpty()) kez().setGeometry(kez().screen()->availableGeometry());
    else kez().resize(1280, 900);
    Main();
    ASSERT_NE(checkstate(e.sessionnumber), 0);

    // The login at the terminal.
    ASSERT_TRUE(waitUntil([] { return GetTerm().contains("ENTER ACCOUNT NAME:"); }, 15000)) << GetTerm().toStdString();
    type(d.termwind, QStringLiteral("demo"));
    ASSERT_TRUE(waitUntil([] { return GetTerm().contains("OPERATOR CODE:"); }, 15000)) << GetTerm().toStdString();
    type(d.termwind, QStringLiteral("GUEST"));

    // The menu: a data screen with its labels, a box and the selection field, focused.
    ASSERT_TRUE(screen(QStringLiteral("menu")));
    EXPECT_EQ(e.guimode, 1);
    EXPECT_TRUE(e.DATAON);
    EXPECT_FALSE(d.AppWind->isHidden());
    EXPECT_NE(shown<QLabel>(d.normaldisplay, QStringLiteral("KEZ DEMONSTRATION")), nullptr);
    QLabel* choice = shown<QLabel>(d.normaldisplay, QStringLiteral("1. Customer inquiry"));
    ASSERT_NE(choice, nullptr);
    EXPECT_EQ(cellGeometry(choice).topLeft(), QPointF(25, 8));
    EXPECT_NE(shown<QLabel>(d.dimdisplay, QStringLiteral("Selection")), nullptr);
    EXPECT_FALSE(d.box.get(1)->isHidden());
    EXPECT_EQ(cellGeometry(d.datainput).topLeft(), QPointF(32, 15));
    EXPECT_TRUE(d.datainput->isEnabled());
    EXPECT_EQ(QApplication::focusWidget(), d.datainput);

    // "1" and Enter reach the host as "1" CR; the inquiry is drawn.
    type(d.datainput, QStringLiteral("1"));
    ASSERT_TRUE(screen(QStringLiteral("inquiry")));
    EXPECT_NE(shown<QLabel>(d.normaldisplay, QStringLiteral("CUSTOMER INQUIRY")), nullptr);
    EXPECT_NE(shown<QLabel>(d.dimdisplay, QStringLiteral("Customer No")), nullptr);
    EXPECT_EQ(shown<QLabel>(d.normaldisplay, QStringLiteral("1. Customer inquiry")), nullptr);
    EXPECT_EQ(cellGeometry(d.datainput).topLeft(), QPointF(17, 3));
    EXPECT_EQ(e.uppercaseinput, 1);

    // A customer number and Enter; keys typed before the host's next field request reach
    // the host as nothing (the host is held still meanwhile, so they surely come first).
    ASSERT_EQ(::kill(pid_t(demo.processId()), SIGSTOP), 0);
    type(d.datainput, QStringLiteral("1001"));
    EXPECT_EQ(e.lastanswered, e.fieldcounter);
    type(d.datainput, QStringLiteral("77"));
    ASSERT_EQ(::kill(pid_t(demo.processId()), SIGCONT), 0);
    ASSERT_TRUE(screen(QStringLiteral("customer 1001")));
    QLabel* name = shown<QLabel>(d.normaldisplay, QStringLiteral("ACME HARDWARE LTD"));
    QLabel* city = shown<QLabel>(d.normaldisplay, QStringLiteral("SPRINGFIELD"));
    QLabel* balance = shown<QLabel>(d.normaldisplay, QStringLiteral("1,250.00"));
    ASSERT_TRUE(name && city && balance);
    EXPECT_TRUE(balance->alignment() & Qt::AlignRight);
    // The box round the address, drawn with the inquiry.
    EXPECT_EQ(cellGeometry(d.box.get(1)), QRectF(16, 6, 34, 3));
    QWidget* grid = d.igrid.get(1);
    ASSERT_NE(grid, nullptr);
    EXPECT_FALSE(grid->isHidden());
    EXPECT_EQ(hostGridModel(1)->cellText(1, 1), "INV5001");
    EXPECT_EQ(hostGridModel(1)->cellText(2, 3), "750.00");
    EXPECT_EQ(hostGridModel(1)->cellText(3, 1), "");
    QLineEdit* status = shown<QLineEdit>(d.reversedisplay, QStringLiteral("2 OPEN INVOICES, BALANCE 1,250.00"));
    EXPECT_NE(status, nullptr);
    // The date field where the host last wrote, with its length.
    EXPECT_EQ(e.fieldkind, QByteArray("3"));
    EXPECT_TRUE(d.dateinput->isEnabled());
    EXPECT_FALSE(d.datainput->isEnabled());
    EXPECT_EQ(cellGeometry(d.dateinput).topLeft(), QPointF(47, 3));
    EXPECT_EQ(e.fieldlength, 8);

    if (!shot.isEmpty()) {
        ASSERT_TRUE(QTest::qWaitForWindowExposed(d.window()));
        QTest::qWait(500);
        const QImage image = d.AppWind->grab().toImage();
        QDir().mkpath(QFileInfo(shot).absolutePath());
        EXPECT_TRUE(image.save(shot)) << shot.toStdString();
    }

    // The date answer filters the invoices in place: the labels keep their members.
    type(d.dateinput, QStringLiteral("011024"));
    ASSERT_TRUE(screen(QStringLiteral("filter \"01/10/24\"")));
    EXPECT_EQ(hostGridModel(1)->cellText(1, 1), "INV5002");
    EXPECT_EQ(hostGridModel(1)->cellText(2, 1), "");
    EXPECT_EQ(shown<QLabel>(d.normaldisplay, QStringLiteral("ACME HARDWARE LTD")), name);
    EXPECT_EQ(shown<QLabel>(d.normaldisplay, QStringLiteral("SPRINGFIELD")), city);
    EXPECT_EQ(shown<QLabel>(d.normaldisplay, QStringLiteral("1,250.00")), balance);
    EXPECT_NE(shown<QLineEdit>(d.reversedisplay, QStringLiteral("1 OPEN SINCE 01/10/24")), nullptr);
    EXPECT_TRUE(d.datainput->isEnabled());
    EXPECT_EQ(cellGeometry(d.datainput).topLeft(), QPointF(17, 3));

    // "?" opens the host's pick list; the city row under a customer picks that customer
    // (a row that begins with a blank answers the row above it).
    type(d.datainput, QStringLiteral("?"));
    YarList* list = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (list = yarList(false)) && list->isVisible() && list->listbox->rowCount() == 6; },
                          15000));
    EXPECT_EQ(list->listbox->model()->index(4, 0).data().toString(), QStringLiteral("1003  CORNER GARAGE"));
    list->listbox->setCurrentIndex(list->listbox->model()->index(5, 0));
    QTest::keyClick(list->listbox, Qt::Key_Return);
    ASSERT_TRUE(screen(QStringLiteral("customer 1003")));
    EXPECT_EQ(yarList(false), nullptr);
    EXPECT_NE(shown<QLabel>(d.normaldisplay, QStringLiteral("CORNER GARAGE")), nullptr);
    EXPECT_EQ(shown<QLabel>(d.normaldisplay, QStringLiteral("ACME HARDWARE LTD")), nullptr);
    EXPECT_EQ(hostGridModel(1)->cellText(1, 1), "INV5010");
    type(d.dateinput, QStringLiteral("010124"));
    ASSERT_TRUE(screen(QStringLiteral("filter \"01/01/24\"")));
    EXPECT_EQ(hostGridModel(1)->cellText(1, 1), "INV5010");

    // An unknown customer: the host's message on row 24, answered with CR after OK.
    prompts.expectMsg(QStringLiteral("CUSTOMER 9999 NOT FOUND"));
    type(d.datainput, QStringLiteral("9999"));
    ASSERT_TRUE(screen(QStringLiteral("error")));
    ASSERT_TRUE(waitUntil([&] { return answers().size() >= 9; }, 15000)) << answers().join(u' ').toStdString();
    EXPECT_TRUE(prompts.allAnswered());

    // F8 goes back to the menu; 9 logs off and the host closes the link.
    ASSERT_TRUE(waitUntil([&] { return e.fieldpending == 1 && e.lastanswered != e.fieldcounter; }, 15000));
    QTest::keyClick(d.datainput, Qt::Key_F8);
    ASSERT_TRUE(screen(QStringLiteral("menu"), 2));
    type(d.datainput, QStringLiteral("9"));
    EXPECT_FALSE(demo.waitForEvent(QStringLiteral("demo logged off"), 15000).isEmpty());
    EXPECT_TRUE(waitUntil([&] { return checkstate(e.sessionnumber) == 0; }, 15000));

    const QStringList got = answers();
    ASSERT_FALSE(got.isEmpty());
    EXPECT_TRUE(got[0].startsWith(QLatin1String("\"QPTV"))) << got[0].toStdString();
    EXPECT_EQ(got.mid(1), (QStringList{QStringLiteral("\"1\\r\""), QStringLiteral("\"1001\\r\""),
                                       QStringLiteral("\"01/10/24\\r\""), QStringLiteral("\"?\\r\""),
                                       QStringLiteral("\"4\\r\""), QStringLiteral("\"01/01/24\\r\""),
                                       QStringLiteral("\"9999\\r\""),
                                       QStringLiteral("\"\\r\""), QStringLiteral("\"\\x01G\\r\""),
                                       QStringLiteral("\"9\\r\"")}));
}
