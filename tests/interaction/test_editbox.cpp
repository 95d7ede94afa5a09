// The edit box under the input fields: the key mapping, Tab kept from the focus chain,
// dropped and changed characters, the field request's settings and the calendar.
#include "fieldtest.h"

#include "platform/editbox/editbox.h"
#include "platform/termctl/keymap.h"
#include "support/xvfb.h"

#include <QCalendarWidget>
#include <QFile>
#include <QImage>
#include <QScreen>
#include <QTest>

// Function keys count up from 112, so F12 is 112 + 11 = 123. Tab and Backtab share 9, which leaves
// only the shift state to tell them apart. The percent sign must give 0: its Qt code is 37, the
// virtual key of the left arrow, so passing codes through unchanged would turn typing it into a
// cursor move.
TEST(KeyMapping, QtKeysToVirtualKeysAndShiftStates) {
    const struct {
        int qt;
        int vk;
    } keys[] = {{Qt::Key_F1, 112}, {Qt::Key_F12, 123}, {Qt::Key_F24, 135}, {Qt::Key_Pause, 19},
                {Qt::Key_Cancel, 19}, {Qt::Key_PageUp, 33}, {Qt::Key_PageDown, 34}, {Qt::Key_Up, 38},
                {Qt::Key_Down, 40}, {Qt::Key_Delete, 46}, {Qt::Key_Tab, 9}, {Qt::Key_Backtab, 9},
                {Qt::Key_Return, 13}, {Qt::Key_Enter, 13}, {Qt::Key_A, 65}, {Qt::Key_Percent, 0}};
    for (const auto& k : keys) EXPECT_EQ(keymap::virtualKey(k.qt), k.vk) << k.qt;
    EXPECT_EQ(keymap::shiftState(Qt::ShiftModifier), 1);
    // The states are bits that add up: Shift is 1, Ctrl with Alt is 6, and all three together are
    // 7.
    EXPECT_EQ(keymap::shiftState(Qt::ControlModifier | Qt::AltModifier), 6);
    EXPECT_EQ(keymap::shiftState(Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier), 7);
}

// Changes one setting at a time on a live box, to show that each takes effect at once and can be
// undone without losing the text.
TEST(EditBoxSettings, MaskStyleButtonAndDate) {
    EditBox e;
    e.resize(200, 24);
    e.setMaxChars(3);
    QTest::keyClicks(&e, QStringLiteral("12345"));
    EXPECT_EQ(e.text(), QStringLiteral("123"));
    // Zero means no limit, not a length of zero: the text stays and "45" is appended to "123".
    e.setMaxChars(0);
    QTest::keyClicks(&e, QStringLiteral("45"));
    EXPECT_EQ(e.text(), QStringLiteral("12345"));

    // Masking changes only what is displayed, one X for each character; text() still returns what
    // was typed.
    e.setMaskX(true);
    EXPECT_EQ(e.displayText(), QStringLiteral("XXXXX"));
    EXPECT_EQ(e.text(), QStringLiteral("12345"));
    e.setMaskX(false);
    EXPECT_EQ(e.displayText(), QStringLiteral("12345"));

    EXPECT_EQ(e.buttonWidth(), 0);
    // A field style can reserve room for a button inside the box, and style 0 gives that room
    // back.
    e.setFieldStyle(3, 99);
    EXPECT_GT(e.buttonWidth(), 0);
    e.setFieldStyle(0);
    EXPECT_EQ(e.buttonWidth(), 0);

    EditBox date;
    date.setDateMask(true);
    EXPECT_EQ(date.shownText(), QStringLiteral("__/__/__"));
    // Only digits are typed. The mask supplies the slashes, so 123124 reads as 12/31/24.
    QTest::keyClicks(&date, QStringLiteral("123124"));
    EXPECT_EQ(date.shownText(), QStringLiteral("12/31/24"));
    int picked = 0;
    date.onDateSelect = [&] { ++picked; };
    date.showCalendar();
    ASSERT_TRUE(date.calendarShown());
    // The calendar opens on the date in the field, with the two-digit year 24 taken as 2024.
    EXPECT_EQ(date.calendar()->selectedDate(), QDate(2024, 12, 31));
    // Picking a day closes the calendar, writes the date with a four-digit year and runs the
    // callback exactly once.
    date.pickDate(QDate(2025, 1, 5));
    EXPECT_FALSE(date.calendarShown());
    EXPECT_EQ(date.text(), QStringLiteral("01/05/2025"));
    EXPECT_EQ(picked, 1);
}

// Each kind of field takes Tab as a key (the focus stays), drops the Enter it answers
// and inserts the upper-cased letter its handler gives back.
class FieldControls : public FieldTest {};

TEST_F(FieldControls, EachFieldKindKeepsTabDropsEnterAndInsertsTheChangedCharacter) {
    EMULMAIN& e = emul();
    // Makes the key handler turn "a" into "A", which shows that the box inserts the handler's
    // character and not the one typed.
    e.uppercaseinput = 1;
    for (EditBox* f : {d->datainput, d->dateinput, d->dashinput, d->findinput}) {
        SCOPED_TRACE(f->objectName().toStdString());
        e.fieldpending = 1;
        e.lastanswered = "4";
        f->setFieldText(QString());
        e.typedkeys.clear();
        // Tab reaches key-down only: answered there, no character recorded.
        QTest::keyClick(f, Qt::Key_Tab);
        // The field is empty, so Tab's answer is a bare CR. Had Tab moved the focus instead,
        // nothing would have been sent.
        EXPECT_EQ(host.sent(), QByteArray("\r"));
        EXPECT_TRUE(e.typedkeys.isEmpty());
        // Armed again because Tab has just answered the field; the typing and the Enter below need
        // a pending one.
        e.fieldpending = 1;
        e.lastanswered = "4";
        if (f == d->dateinput) {
            QTest::keyClicks(f, QStringLiteral("010525"));
            EXPECT_EQ(f->shownText(), QStringLiteral("01/05/25"));
        } else {
            QTest::keyClicks(f, QStringLiteral("a"));
            EXPECT_EQ(f->text(), QStringLiteral("A"));
        }
        QTest::keyClick(f, Qt::Key_Return);
        // Stored because reading empties the buffer. Only the end is compared, so bytes sent
        // before the answer do not matter.
        const QByteArray got = host.sent();
        EXPECT_TRUE(got.endsWith(f == d->dateinput ? "01/05/25\r" : "A\r")) << got.toStdString();
        // Enter also clears the field, and an empty date field shows its bare mask instead of
        // nothing.
        EXPECT_EQ(f->shownText(), f == d->dateinput ? QStringLiteral("__/__/__") : QString());
    }
}

// Under a real X server (xvfb-run) the date field is photographed with its calendar
// open into tests/artifacts/calendar.png.
TEST(CalendarScreenshot, DateFieldWithItsCalendarOpen) {
    // The test plays two parts. With this variable set it is the child process that takes the
    // picture; without it, it is the parent that starts that child under a virtual X server and
    // checks the file.
    const QString shot = qEnvironmentVariable("QORBIN_CALENDAR_SHOT");
    if (!shot.isEmpty()) {
        QWidget window;
        window.setObjectName(QStringLiteral("AppWind"));
        window.resize(420, 300);
        auto* date = new EditBox(&window);
        date->setObjectName(QStringLiteral("dateinput"));
        date->setDateMask(true);
        date->setGeometry(20, 20, 120, 24);
        date->setFieldText(QStringLiteral("123124"));
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        date->showCalendar();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(date->calendar()));
        // Exposed windows may not have finished painting, so a little more time is allowed before
        // the grab.
        QTest::qWait(300);
        // The calendar is a separate window that can reach past its parent, so the area spans both
        // frames plus 4 pixels on each side.
        const QRect area = window.frameGeometry().united(date->calendar()->frameGeometry()).adjusted(-4, -4, 4, 4);
        // Window id 0 grabs from the screen itself, which puts both windows in one picture; the
        // coordinates are therefore screen positions.
        const QPixmap pm = window.screen()->grabWindow(0, area.x(), area.y(), area.width(), area.height());
        ASSERT_TRUE(pm.save(shot));
        // Ends the child here, so that it does not go on to start a child of its own.
        return;
    }
    if (const QString tool = missingXvfbTool(); !tool.isEmpty())
        GTEST_SKIP() << tool.toStdString() << " is not installed: no screenshot of the calendar";
    const QString out = artifactPath(QStringLiteral("calendar.png"));
    // Removes the picture of an earlier run, which could otherwise pass the checks below when the
    // child saves nothing.
    QFile::remove(out);
    QProcessEnvironment env = xvfbChildEnvironment();
    env.insert(QStringLiteral("QORBIN_CALENDAR_SHOT"), out);
    // The filter must spell this test's suite and name exactly; after a rename the child would
    // match no test and save no picture.
    const XvfbRun run = runUnderXvfb(env, {QStringLiteral("--gtest_filter=CalendarScreenshot.DateFieldWithItsCalendarOpen")},
                                     QStringLiteral("1024x768"), 60);
    ASSERT_TRUE(run.ok) << run.output.toStdString();
    const QByteArray& log = run.output;
    const QImage png(out);
    ASSERT_FALSE(png.isNull()) << log.toStdString();
    EXPECT_GE(png.height(), 150);
}
