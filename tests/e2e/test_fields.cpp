// The host input fields against kezhost's gui_fields.txt over Telnet: the real Dataform
// draws each field request and the test presses the operator's keys in the field, the
// date calendar, the inquiry list, a grid cell and the find box. The host expects each
// answer byte for byte, so a stray or doubled answer fails its next step.
#include "core/emulmain.h"
#include "interaction/inqlist.h"
#include "link/receiveroad.h"
#include "link/senddata.h"
#include "link/session.h"
#include "platform/editbox/editbox.h"
#include "qorbin_sourcedir.h"
#include "shell/dataform.h"
#include "shell/kez.h"
#include "support/hostscenario.h"
#include "terminal/terminal.h"

#include <QFile>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QTableView>
#include <QTest>

class FieldsEndToEnd : public HostScenarioTest<ShellTest> {
protected:
    // Waits until field request number counter is drawn and the host waits.
    ::testing::AssertionResult asked(int counter) {
        const EMULMAIN& e = emul();
        if (waitUntil([&] { return e.fieldcounter == QByteArray::number(counter) && e.rendering == 0 && e.fieldpending == 1; },
                      15000))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "field request " << counter << " not drawn (counter "
                                             << e.fieldcounter.toStdString() << ", answered "
                                             << e.lastanswered.toStdString() << "); host: "
                                             << host.events().join(u'|').right(600).toStdString()
                                             << host.errorOutput().toStdString();
    }
    ::testing::AssertionResult listShown() {
        if (waitUntil([] { return !inquiryPanel().panel->isHidden(); }, 15000)) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "no inquiry list; host: " << host.errorOutput().toStdString();
    }
};

TEST_F(FieldsEndToEnd, EachKeyAnswersTheHostExactly) {
    ASSERT_TRUE(startHost(QStringLiteral("gui_fields.txt")));
    EMULMAIN& e = emul();
    Dataform& d = dataform();
    kez().show();
    d.subWindow()->showMaximized();
    kez().resize(1280, 900);
    e.downlinefeed = 0;
    e.keepalive = 0;
    e.screencolumns = 84;
    e.fieldcounter = "1";
    ASSERT_TRUE(connectAndLogIn());

    // Kind 1 with the display text QTY: 12 Enter; then 5 and F5 on the answered screen.
    ASSERT_TRUE(asked(2));
    EXPECT_EQ(d.datainput->text(), QStringLiteral("QTY"));
    QTest::keyClicks(d.datainput, QStringLiteral("12"));
    QTest::keyClick(d.datainput, Qt::Key_Return);
    EXPECT_TRUE(d.datainput->text().isEmpty()) << d.datainput->text().toStdString();
    QTest::keyClicks(d.datainput, QStringLiteral("5"));
    QTest::keyClick(d.datainput, Qt::Key_F5);

    // The data value emptied, Up.
    ASSERT_TRUE(asked(3));
    EXPECT_EQ(d.datainput->text(), QStringLiteral("00012"));
    d.datainput->selectAll();
    QTest::keyClick(d.datainput, Qt::Key_Backspace);
    QTest::keyClick(d.datainput, Qt::Key_Up);

    ASSERT_TRUE(asked(4));
    QTest::keyClicks(d.datainput, QStringLiteral("7"));
    QTest::keyClick(d.datainput, Qt::Key_Down);

    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
    } keys[] = {{Qt::Key_PageDown, Qt::ShiftModifier},
                {Qt::Key_Delete, Qt::ShiftModifier},
                {Qt::Key_F1, Qt::ShiftModifier},
                {Qt::Key_F1, Qt::ControlModifier}};
    int counter = 5;
    for (const auto& k : keys) {
        ASSERT_TRUE(asked(counter++));
        QTest::keyClick(d.datainput, k.key, k.mods);
    }

    // The date field: typed, then picked in its calendar.
    ASSERT_TRUE(asked(counter++));
    EXPECT_EQ(e.fieldkind, QByteArray("3"));
    QTest::keyClicks(d.dateinput, QStringLiteral("123124"));
    QTest::keyClick(d.dateinput, Qt::Key_Return);
    ASSERT_TRUE(asked(counter++));
    d.dateinput->showCalendar();
    ASSERT_TRUE(d.dateinput->calendarShown());
    d.dateinput->pickDate(QDate(2025, 1, 5));
    EXPECT_EQ(d.dateinput->text(), QStringLiteral("01/05/2025"));
    EXPECT_EQ(e.fieldpending, 0);

    // The inquiry list: double-click, Enter and F8 on its second line.
    ASSERT_TRUE(asked(counter++));
    QListWidget* list = inquiryPanel().list;
    ASSERT_TRUE(listShown());
    ASSERT_GE(list->count(), 2);
    EXPECT_TRUE(list->item(1)->text().startsWith(QLatin1Char(' ')));
    list->setCurrentRow(1);
    Q_EMIT list->itemDoubleClicked(list->item(1));
    EXPECT_EQ(e.skiplistclick, 1);
    ASSERT_TRUE(listShown());
    list->setCurrentRow(1);
    QTest::keyClick(list, Qt::Key_Return);
    ASSERT_TRUE(listShown());
    QTest::keyClick(list, Qt::Key_F8);

    // The grid cell the request names: edited to 9, Enter.
    ASSERT_TRUE(asked(counter++));
    auto* grid = d.findChild<QTableView*>(QStringLiteral("igrid_2"));
    ASSERT_NE(grid, nullptr);
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_9);
    auto* cell = grid->findChild<EditBox*>(QStringLiteral("igridcell"));
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->text(), QStringLiteral("9"));
    QTest::keyClick(cell, Qt::Key_Return);

    // Plain text: the find box.
    ASSERT_TRUE(waitUntil([&] { return shown.contains("SEARCH") && e.fieldpending == 1; }, 15000));
    QTest::keyClicks(d.findinput, QStringLiteral("ABC"));
    QTest::keyClick(d.findinput, Qt::Key_Return);
    EXPECT_TRUE(d.findinput->text().isEmpty());

    // Ctrl+Pause: ETX, and the host's Wyse text then goes to the terminal.
    ASSERT_TRUE(asked(counter++));
    QTest::keyClick(d.datainput, Qt::Key_Pause, Qt::ControlModifier);
    EXPECT_EQ(e.guimode, 0);
    EXPECT_TRUE(waitUntil([] { return GetTerm().contains("BACK IN TERMINAL MODE"); }, 15000)) << GetTerm().toStdString();
    EXPECT_TRUE(hostPassed());
}
