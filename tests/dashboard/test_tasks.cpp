// The Tasks pane, the task editor, task numbers and the calendar export against a
// SQLite database behind a file DSN (the real driver manager and SQLite ODBC driver).
#include "dashtest.h"

#include "core/apperror.h"
#include "core/emulmain.h"
#include "core/ui.h"
#include "dashboard/dashboard.h"
#include "dashboard/dashpanes.h"
#include "dashboard/taskedit.h"
#include "dashboard/tasks.h"
#include "platform/desktop/desktopshell.h"
#include "platform/odbc/odbcworker.h"
#include "platform/reportlist/reportlist.h"
#include "shell/dataform.h"
#include "support/loopbackhost.h"
#include "support/xvfb.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSet>
#include <QImage>
#include <QScreen>
#include <QTest>

namespace {

// Tests the task code from the inside out: first the text rules for stamps, keys and calendar
// files, then the counter, then the pane and editor on top of them. Database tests build a fresh
// SQLite file in a temporary folder and skip when none of the known driver paths exists. The pane
// tests fix the clock at 8:00 on 06/12/2007 and the zone to New York, so past or not past and the
// UTC times are predictable. They act through widgets and mouse events, then compare the list with
// rows read over a separate connection. Two tests start this same program again as a child, which
// finds its task in environment variables.
QString sqliteDriver() {
    for (const char* c : {"/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so",
                          "/usr/lib/aarch64-linux-gnu/odbc/libsqlite3odbc.so", "/usr/lib/odbc/libsqlite3odbc.so"})
        if (QFileInfo::exists(QString::fromLatin1(c))) return QString::fromLatin1(c);
    return {};
}

// A file DSN on a SQLite database in folder, with the two task tables.
bool makeTaskDatabase(const QString& folder, OdbcLogin& login, int counter) {
    const QString driver = sqliteDriver();
    if (driver.isEmpty()) return false;
    // The database itself needs no setup: SQLite creates the file named under DATABASE when it is
    // first written.
    login.dsnFile = QDir(folder).filePath(QStringLiteral("KEZ.ODBC.DSN"));
    QFile f(login.dsnFile);
    if (!f.open(QIODevice::WriteOnly)) return false;
    // Timeout is the driver's wait for a lock in milliseconds. The two-program test needs it,
    // since one program must wait while the other writes the counter.
    f.write("[ODBC]\r\nDRIVER=" + driver.toLocal8Bit() + "\r\nDATABASE=" +
            QDir(folder).filePath(QStringLiteral("kez.db")).toLocal8Bit() + "\r\nTimeout=60000\r\n");
    // Closed before the connection opens, so that the driver manager reads a complete file and not
    // one still in Qt's buffer.
    f.close();
    login.user = QStringLiteral("kez");
    login.password = QStringLiteral("kezpw");
    OdbcConnection c;
    c.open(login);
    c.exec(QStringLiteral("CREATE TABLE TASK_LISTS (Z_ID TEXT PRIMARY KEY, DESCRIPTION TEXT, DUE_DATE TEXT, "
                          "START_TIME TEXT, OPERATOR TEXT, COMPLETE TEXT DEFAULT 'N', stat_code TEXT)"));
    c.exec(QStringLiteral("CREATE TABLE TASK_COUNTER (CID TEXT PRIMARY KEY, COUNTER INTEGER)"));
    // COUNTER holds the next number to hand out, not the last one used: seeded with 41, the first
    // task gets 41 and the row then holds 42.
    c.exec(QStringLiteral("INSERT INTO TASK_COUNTER VALUES ('COUNTER', ?)"), {counter});
    return true;
}

// Text without an offset is read as local time, which suits stamps made from the plain date and
// time of a task.
QDateTime at(const char* text) { return QDateTime::fromString(QString::fromLatin1(text), Qt::ISODate); }

// ---- pure rules

TEST(TaskRules, StampReadsTheThreeTimeFormsAndComparesAsText) {
    // A leading space, a missing zero and a space before "am" make no difference to the stamp.
    for (const char* t : {"8:00am", " 8:00am", "08:00 am"})
        EXPECT_EQ(TaskStamp(QStringLiteral("06/12/2007"), QString::fromLatin1(t)), QStringLiteral("20070612080000")) << t;
    // In the twelve-hour form 12 am is hour 00 and 12 pm is hour 12; a time without am or pm is
    // taken as a 24-hour time.
    EXPECT_EQ(TaskStamp(QStringLiteral("06/12/2007"), QStringLiteral("12:30am")), QStringLiteral("20070612003000"));
    EXPECT_EQ(TaskStamp(QStringLiteral("06/12/2007"), QStringLiteral(" 12:30pm")), QStringLiteral("20070612123000"));
    EXPECT_EQ(TaskStamp(QStringLiteral("06/12/2007"), QStringLiteral("14:00")), QStringLiteral("20070612140000"));
    // Unreadable parts read as zeros; the stamp keeps its 14 digits.
    EXPECT_EQ(TaskStamp(QStringLiteral("soon"), QStringLiteral("lunch")), QStringLiteral("00000000000000"));
    // One impossible part spoils its whole half: month 13 zeroes the year too, and hour 25 gives
    // 000000.
    EXPECT_EQ(TaskStamp(QStringLiteral("13/45/2007"), QStringLiteral("25:00")), QStringLiteral("00000000000000"));

    const QString due = TaskStamp(QStringLiteral("06/12/2007"), QStringLiteral("8:00am"));
    // A task is past only when its stamp is less than now: at 08:00:00 it is not yet past, one
    // second later it is. Both sides have 14 digits, so comparing them as text gives the order in
    // time.
    EXPECT_FALSE(taskStampPast(due, at("2007-06-12T08:00:00")));
    EXPECT_TRUE(taskStampPast(due, at("2007-06-12T08:00:01")));
    EXPECT_FALSE(taskStampPast(due, at("2007-06-11T23:59:59")));
}

TEST(TaskRules, TimeKeyKeepsTheHostsQuirks) {
    struct Case {
        const char* date;
        const char* time;
        const char* key;
    };
    // These results differ from TaskStamp and must stay so. 12:30am keeps hour 12, 12:30pm becomes
    // 24 and 14:00 becomes 26, because 12 is added to it. An empty time counts as 0800. The year
    // is not cut to four digits, so 06/12/20071 gives a key of 13 digits, and a bare 2007 gets
    // month and day 00.
    for (const Case& c : {Case{"06/12/2007", "12:30am", "200706121230"}, Case{"06/12/2007", "12:30pm", "200706122430"},
                          Case{"06/12/2007", "08:00 am", "200706120800"}, Case{"06/12/2007", " 1:30pm", "200706121330"},
                          Case{"06/12/2007", "14:00", "200706122600"}, Case{"06/12/2007", "", "200706120800"},
                          Case{"2007", "8:00am", "200700000800"}, Case{"06/12/20071", "8:00am", "2007106120800"},
                          Case{"xx/yy/zz", "noon", "000000000000"}})
        EXPECT_EQ(TaskTimeKey(QString::fromLatin1(c.date), QString::fromLatin1(c.time)), QString::fromLatin1(c.key))
            << c.date << " " << c.time;
}

// ---- the calendar file

TEST(TaskExport, WritesTheEventInUtcByEachDatesRules) {
    // The zone is passed in, so the expected UTC times do not depend on the machine's own setting.
    const QTimeZone ny("America/New_York");
    ASSERT_TRUE(ny.isValid());
    // In June New York is four hours behind UTC: 8:00 becomes 12:00. The event lasts one hour, to
    // 13:00, and the alarm is half an hour before the start, at 11:30. The whole text is compared
    // byte for byte.
    EXPECT_EQ(OutlookTask(QStringLiteral("06/12/2007"), QStringLiteral("8:00am"), QStringLiteral("Call: A; B"), ny),
              QByteArray("BEGIN:VCALENDAR\r\nVERSION:1.0\r\nBEGIN: VEVENT\r\nDTSTART:20070612T120000Z\r\n"
                         "DTEND:20070612T130000Z\r\nSUMMARY:Call: A; B\r\nDALARM:20070612T113000Z\r\n"
                         "END:VEVENT\r\nEND:VCALENDAR\r\n\r\n"));
    // In January the difference is five hours, so the same clock time becomes 13:00 UTC.
    const QByteArray winter = OutlookTask(QStringLiteral("01/15/2007"), QStringLiteral("08:00 am"), {}, ny);
    EXPECT_TRUE(winter.contains("DTSTART:20070115T130000Z\r\n")) << winter.constData();
    // The alarm of a task just after midnight lies on the day before.
    const QByteArray early = OutlookTask(QStringLiteral("06/12/2007"), QStringLiteral("12:15am"), {}, ny);
    EXPECT_TRUE(early.contains("DTSTART:20070612T041500Z\r\n")) << early.constData();
    // The alarm is at 23:45 on 06/11 in New York, which is 03:45 on 06/12 in UTC.
    EXPECT_TRUE(early.contains("DALARM:20070612T034500Z\r\n")) << early.constData();
    // An event whose end crosses the change to summer time: each moment by its own rules.
    const QByteArray change = OutlookTask(QStringLiteral("03/11/2007"), QStringLiteral("1:30am"), {}, ny);
    // (2:30 does not exist that night: it is read as daylight time, 06:30 UTC.)
    EXPECT_TRUE(change.contains("DTSTART:20070311T063000Z\r\nDTEND:20070311T063000Z\r\n")) << change.constData();
    // A line break in a description cannot start a property of its own; 8-bit text.
    const QByteArray text = OutlookTask(QStringLiteral("06/12/2007"), QStringLiteral("8:00am"),
                                        QStringLiteral("Caf\u00e9\r\nDTSTART:1"), ny);
    // Each of the two line break characters becomes a space, so the injected text stays inside
    // SUMMARY, and the accented letter is written as the single byte E9.
    EXPECT_TRUE(text.contains("SUMMARY:Caf\xe9  DTSTART:1\r\nDALARM")) << text.constData();
    // A task without a time is at 8:00am, as everywhere else tasks are read.
    for (const char* none : {"", "  "})
        EXPECT_TRUE(OutlookTask(QStringLiteral("06/12/2007"), QLatin1String(none), {}, ny)
                        .contains("DTSTART:20070612T120000Z\r\n"))
            << '"' << none << '"';
    // Unlike TaskStamp, which turns unreadable text into zeros, the export throws, so no file with
    // an invented time can result.
    EXPECT_THROW(OutlookTask(QStringLiteral("06/12/2007"), QStringLiteral("lunch"), {}, ny), AppError);
    EXPECT_THROW(OutlookTask(QStringLiteral("June"), QStringLiteral("8:00am"), {}, ny), AppError);
}

// ---- task numbers from two programs at once

// The other program: takes 50 numbers on the database the parent names and prints them
// ("Child" suites are no tests of their own: the parent runs them).
TEST(TaskCounterChild, TakesNumbers) {
    // An ordinary run of all tests has no such variable and skips here. The parent sets it to the
    // DSN file of its own temporary database.
    const QString dsn = qEnvironmentVariable("QORBIN_TASK_COUNTER_DSN");
    if (dsn.isEmpty()) GTEST_SKIP() << "runs only as the second program of TwoProgramsNeverShareANumber";
    OdbcConnection c;
    c.open(OdbcLogin{dsn, QStringLiteral("kez"), QStringLiteral("kezpw")});
    QByteArray out;
    // The numbers are gathered in memory and written afterwards, so file output does not slow the
    // calls that should compete for the counter.
    for (int i = 0; i < 50; ++i) out += QByteArray::number(takeTaskNumber(c)) + '\n';
    QFile f(qEnvironmentVariable("QORBIN_TASK_COUNTER_OUT"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(out);
}

// Two separate processes are used because each then has its own connection and its own memory;
// only the database can keep their numbers apart.
TEST(TaskCounter, TwoProgramsNeverShareANumber) {
    QTemporaryDir dir;
    OdbcLogin login;
    if (!makeTaskDatabase(dir.path(), login, 41)) GTEST_SKIP() << "the SQLite ODBC driver is not installed";
    QProcess other;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QORBIN_TASK_COUNTER_DSN"), login.dsnFile);
    env.insert(QStringLiteral("QORBIN_TASK_COUNTER_OUT"), dir.filePath(QStringLiteral("other.txt")));
    other.setProcessEnvironment(env);
    // The filter makes this same executable run nothing but the child test.
    other.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=TaskCounterChild.TakesNumbers")});
    ASSERT_TRUE(other.waitForStarted());
    QList<int> numbers;
    OdbcConnection c;
    c.open(login);
    // This loop starts as soon as the child is running, without waiting for it, so that the two
    // can overlap.
    for (int i = 0; i < 50; ++i) numbers << takeTaskNumber(c);
    // The child's file is read only after it has ended; before that it could be missing or
    // incomplete.
    ASSERT_TRUE(other.waitForFinished(60000));
    ASSERT_EQ(other.exitCode(), 0) << other.readAll().constData();
    QFile f(dir.filePath(QStringLiteral("other.txt")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The text ends with a line break, so the split gives an empty last piece, which would
    // otherwise count as a number 0.
    for (const QByteArray& line : f.readAll().split('\n'))
        if (!line.isEmpty()) numbers << line.toInt();
    ASSERT_EQ(numbers.size(), 100);
    const QSet<int> distinct(numbers.begin(), numbers.end());
    EXPECT_EQ(distinct.size(), 100);
    EXPECT_EQ(*std::min_element(numbers.begin(), numbers.end()), 41);
    // 41 to 140 is exactly 100 values, so 100 distinct numbers with these limits also prove that
    // none was left out.
    EXPECT_EQ(*std::max_element(numbers.begin(), numbers.end()), 140);
}

TEST(TaskCounter, SevenDigitsAtMostAndNoRowGivesZero) {
    QTemporaryDir dir;
    OdbcLogin login;
    if (!makeTaskDatabase(dir.path(), login, 9999999)) GTEST_SKIP() << "the SQLite ODBC driver is not installed";
    OdbcConnection c;
    c.open(login);
    // The last number of seven digits is still handed out, and the counter then stands at
    // 10000000.
    EXPECT_EQ(taskNumberText(takeTaskNumber(c)), QStringLiteral("9999999"));
    // A try block instead of EXPECT_THROW, because the text of the error is checked as well.
    try {
        takeTaskNumber(c);
        ADD_FAILURE() << "a number past seven digits was handed out";
    } catch (const AppError& e) {
        EXPECT_EQ(e.description, QStringLiteral("No task number is left: the task counter is past 9999999."));
    }
    // The refused step was rolled back.
    EXPECT_EQ(c.query(QStringLiteral("SELECT COUNTER FROM TASK_COUNTER")).rows[0][0].toInt(), 10000000);
    c.exec(QStringLiteral("DELETE FROM TASK_COUNTER"));
    // Asked twice to show that a missing row gives 0 each time and does not start a new count at
    // the first call.
    EXPECT_EQ(takeTaskNumber(c), 0);
    EXPECT_EQ(takeTaskNumber(c), 0);
}

// ---- the pane and the editor

class TaskPaneTest : public DashTest {
protected:
    void SetUp() override {
        DashTest::SetUp();
        // A skip in the base SetUp returns only from that function, so it has to be checked here
        // before anything else is used.
        if (IsSkipped()) return;
        EMULMAIN& e = emul();
        e.workfolder = tmp->filePath(QStringLiteral("work"));
        e.operatorcode = QStringLiteral("OP1");
        OdbcLogin login;
        if (!makeTaskDatabase(tmp->path(), login, 41)) GTEST_SKIP() << "the SQLite ODBC driver is not installed";
        // This connection is for the checks. The program gets the same login through the three
        // emul() fields set below.
        db.open(login);
        start();
        e.dsnfile = login.dsnFile;
        e.odbcuser = login.user;
        e.odbcpassword = login.password;
        // With now fixed at 8:00 on 06/12, a task of 06/11 is past, one of 06/13 is not, and one
        // due at exactly 8:00 is not past either.
        setTaskClock([] { return at("2007-06-12T08:00:00"); });
        setTaskZone(QTimeZone("America/New_York"));
        // Records the path and reports success, so no calendar program is started by the tests.
        desktopshell::setOpener([this](const QUrl& u) {
            opened << u.toLocalFile();
            return true;
        });
        list = dataform().dashtasklist;
        showTasks();
    }
    void TearDown() override {
        // googletest calls TearDown even after a skip in SetUp, so nothing here may use list,
        // which can still be null. The opener has to be reset because its lambda holds a pointer
        // to this fixture.
        setTaskClock({});
        setTaskZone({});
        desktopshell::setOpener(nullptr);
        db.close();
        DashTest::TearDown();
    }
    // Shows the Tasks pane with its list's columns (the load's captions).
    void showTasks() {
        showPane(emul().docktaskid);
        // Cleared first, so that a second call does not add the columns twice.
        list->clearColumns();
        // The last of the eight columns gets width 0 and so takes no space in the list.
        for (int i = 0; i < 8; ++i) list->addColumn(i, QStringLiteral("c%1").arg(i), i == 7 ? 0 : 80);
        dataform().dashtaskframe->resize(900, 400);
        // A fixed size gives the cells real rectangles, which clickCell needs for its mouse
        // position.
        list->setGeometry(0, 40, 880, 300);
        settle();
    }
    // Adds a task through the entry row.
    void addFromRow(const QString& date, const QString& time, const QString& text) {
        TaskPane& p = taskPane();
        setDateBoxText(p.taskcalendar, date);
        p.tasktime->setEditText(time);
        // The text is set last on purpose: setting the time does not by itself check the "+"
        // button again, while setting the text does.
        p.tasktext->setText(text);
        ASSERT_TRUE(p.taskadd->isEnabled());
        p.taskadd->click();
    }
    void clickCell(int row, int item) {
        const QRect r = list->cellRect(row, item);
        ASSERT_TRUE(r.isValid()) << row << " " << item;
        // Just the release is sent, since the list acts on mouse up. It goes to the viewport,
        // whose coordinates cellRect uses.
        QTest::mouseRelease(list->viewport(), Qt::RightButton, {}, r.center());
    }
    QStringList tableRow(const QString& number) {
        const OdbcRows r = db.query(
            QStringLiteral("SELECT DESCRIPTION, DUE_DATE, START_TIME, OPERATOR FROM TASK_LISTS WHERE Z_ID = ?"), {number});
        // An empty list means there is no such task, in contrast to a stored task with empty
        // fields, which gives four strings.
        if (r.rows.isEmpty()) return {};
        QStringList out;
        for (const QVariant& v : r.rows[0]) out << v.toString();
        return out;
    }
    int counter() { return db.query(QStringLiteral("SELECT COUNTER FROM TASK_COUNTER")).rows[0][0].toInt(); }

    OdbcConnection db;
    // Not owned: it belongs to the data form and is fetched in SetUp.
    ReportList* list = nullptr;
    QStringList opened;
};

TEST_F(TaskPaneTest, PlusIsEnabledOnlyWithTimeAndText) {
    TaskPane& p = taskPane();
    // A day in half hours, beginning at midnight: entry 2 is 01:00 am and entry 47 is 11:30 pm.
    // The initial text "8:00 am" has no leading zero, unlike the list entries.
    ASSERT_EQ(p.tasktime->count(), 48);
    EXPECT_EQ(p.tasktime->itemText(0), QStringLiteral("12:00 am"));
    EXPECT_EQ(p.tasktime->itemText(2), QStringLiteral("01:00 am"));
    EXPECT_EQ(p.tasktime->itemText(47), QStringLiteral("11:30 pm"));
    EXPECT_EQ(p.tasktime->currentText(), QStringLiteral("8:00 am"));
    p.tasktext->clear();
    EXPECT_FALSE(p.taskadd->isEnabled());
    // The other half of the rule: a text without a time is not enough.
    p.tasktime->setEditText(QString());
    p.tasktext->setText(QStringLiteral("Call"));
    EXPECT_FALSE(p.taskadd->isEnabled());
    p.tasktime->setEditText(QStringLiteral("09:00 am"));
    EXPECT_FALSE(p.taskadd->isEnabled());  // checked again when a box loses the focus
    QFocusEvent out(QEvent::FocusOut);
    // sendEvent delivers at once, so the button can be checked on the next line without running
    // the event loop.
    QCoreApplication::sendEvent(p.tasktime, &out);
    EXPECT_TRUE(p.taskadd->isEnabled());
}

TEST_F(TaskPaneTest, AddingTakesTheNextNumberAndStoresTheTextAsTyped) {
    addFromRow(QStringLiteral("06/11/2007"), QStringLiteral("09:00 am"), QStringLiteral("Call O'Brien"));
    // The seeded 41 was used for this task, and the number is padded to seven digits as 0000041.
    EXPECT_EQ(counter(), 42);
    EXPECT_EQ(tableRow(QStringLiteral("0000041")),
              (QStringList{QStringLiteral("Call O'Brien"), QStringLiteral("06/11/2007"), QStringLiteral("09:00 am"),
                           QStringLiteral("OP1")}));
    ASSERT_EQ(list->rowCount(), 1);
    EXPECT_EQ(list->text(0, TaskItem::Number), QStringLiteral("0000041"));
    EXPECT_EQ(list->text(0, TaskItem::Status), QStringLiteral("Past"));  // due yesterday: past at once
    EXPECT_EQ(list->itemAt(0, TaskItem::Number)->tooltip, QStringLiteral("Maintain Task in Kez"));
    EXPECT_EQ(list->text(0, TaskItem::Key), QStringLiteral("200706110900"));
    // The date stays for the next task; time and text are emptied, "+" is off.
    TaskPane& p = taskPane();
    EXPECT_EQ(dateBoxText(p.taskcalendar), QStringLiteral("06/11/2007"));
    EXPECT_TRUE(p.tasktime->currentText().isEmpty());
    EXPECT_TRUE(p.tasktext->text().isEmpty());
    EXPECT_FALSE(p.taskadd->isEnabled());

    addFromRow(QStringLiteral("06/13/2007"), QStringLiteral("8:00 am"), QStringLiteral("Tomorrow"));
    EXPECT_EQ(list->text(1, TaskItem::Number), QStringLiteral("0000042"));
    // 06/13 lies after the fixed clock, so the status stays empty.
    EXPECT_EQ(list->text(1, TaskItem::Status), QString());
    EXPECT_EQ(counter(), 43);
}

TEST_F(TaskPaneTest, AFailingInsertKeepsTheCounterStep) {
    // Only the task insert fails; the counter update before it runs as usual.
    odbc::setStatementFault([](const QString& sql) -> std::optional<AppError> {
        if (sql.startsWith(QLatin1String("INSERT INTO TASK_LISTS"))) return AppError(-1, QStringLiteral("disk full"));
        return std::nullopt;
    });
    prompts.expectMsg(QStringLiteral("disk full in taskadd_Click"), vbIgnore);
    addFromRow(QStringLiteral("06/13/2007"), QStringLiteral("8:00 am"), QStringLiteral("Lost"));
    // The fault is a global hook and would hit later inserts too if it stayed set.
    odbc::setStatementFault({});
    EXPECT_TRUE(prompts.allAnswered());
    // The step to 42 stays although no task was stored. Number 41 is lost, which is harmless,
    // while giving it back could let two programs use it.
    EXPECT_EQ(counter(), 42);
    EXPECT_TRUE(tableRow(QStringLiteral("0000041")).isEmpty());
}

TEST_F(TaskPaneTest, ClicksDeleteExportMaintainAndEdit) {
    addFromRow(QStringLiteral("06/12/2007"), QStringLiteral("08:00 am"), QStringLiteral("First"));
    addFromRow(QStringLiteral("06/13/2007"), QStringLiteral("01:30 pm"), QStringLiteral("Second"));
    ASSERT_EQ(list->rowCount(), 2);

    // Outlook: the file replaces the earlier one and goes to the opener.
    clickCell(0, TaskItem::Export);
    // Both exports write the same TEMP.VCS, so the absence of "First" proves that the file was
    // replaced and not extended.
    clickCell(1, TaskItem::Export);
    const QString vcs = QDir(emul().workfolder).filePath(QStringLiteral("TEMP.VCS"));
    EXPECT_EQ(opened, (QStringList{vcs, vcs}));
    QFile f(vcs);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray written = f.readAll();
    EXPECT_TRUE(written.contains("SUMMARY:Second\r\n") && !written.contains("First")) << written.constData();
    // 1:30 pm in June is 13:30, four hours behind UTC, so 17:30.
    EXPECT_TRUE(written.contains("DTSTART:20070613T173000Z\r\n")) << written.constData();

    // A task without a time goes out at 8:00am.
    list->records().records[0].item(TaskItem::Time).value = QString();
    list->populate();
    clickCell(0, TaskItem::Export);
    ASSERT_EQ(opened.size(), 3);
    QFile empty(vcs);
    ASSERT_TRUE(empty.open(QIODevice::ReadOnly));
    EXPECT_TRUE(empty.readAll().contains("DTSTART:20070612T120000Z\r\n"));

    // A time that cannot be read fails before anything is written.
    QFile::remove(vcs);
    list->records().records[0].item(TaskItem::Time).value = QStringLiteral("lunch");
    list->populate();
    prompts.expectMsg(QStringLiteral("ERROR 13 Type mismatch in dashtasklist_MouseUp"), vbIgnore);
    clickCell(0, TaskItem::Export);
    EXPECT_FALSE(QFile::exists(vcs));
    // Still the three earlier calls: the opener is not reached when the time cannot be read.
    EXPECT_EQ(opened.size(), 3);

    // Task number off a menu screen: a message, nothing sent.
    emul().MENUSON = false;
    prompts.expectMsg(QStringLiteral("You must be at the menu to maintain tasks in Kez."));
    clickCell(0, TaskItem::Number);

    // Any other cell opens the editor on that task.
    clickCell(1, TaskItem::Status);
    taskedit* ed = taskeditForm();
    EXPECT_TRUE(ed->isVisible());
    EXPECT_EQ(dateBoxText(ed->taskdate), QStringLiteral("06/13/2007"));
    EXPECT_EQ(ed->tasktime->currentText(), QStringLiteral("01:30 pm"));
    EXPECT_EQ(ed->tasktext->text(), QStringLiteral("Second"));
    // taskrow() gives the row the editor was opened on.
    EXPECT_EQ(taskrow(), 1);
    ed->taskcancel->click();
    EXPECT_FALSE(ed->isVisible());

    // Delete: at once, from the list and the table.
    prompts.expectMsg(QStringLiteral("Task 0000041 has been deleted."));
    clickCell(0, TaskItem::Remove);
    EXPECT_TRUE(prompts.allAnswered());
    ASSERT_EQ(list->rowCount(), 1);
    // The remaining task moves up to row 0 and keeps its number.
    EXPECT_EQ(list->text(0, TaskItem::Number), QStringLiteral("0000042"));
    EXPECT_TRUE(tableRow(QStringLiteral("0000041")).isEmpty());

    // Below the last row: nothing.
    QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, QPoint(20, list->viewport()->height() - 2));
    EXPECT_EQ(list->rowCount(), 1);
}

TEST_F(TaskPaneTest, TaskNumberAtAMenuGoesToTheHost) {
    LoopbackHost host;
    ASSERT_TRUE(host.link());
    addFromRow(QStringLiteral("06/13/2007"), QStringLiteral("08:00 am"), QStringLiteral("Maintain"));
    emul().MENUSON = true;
    // Drops what was sent while linking, so that only the bytes of the click are compared.
    host.clearSent();
    clickCell(0, TaskItem::Number);
    // A fixed command line goes first and the task number follows as the next line, each ended by
    // a carriage return.
    EXPECT_EQ(host.sent(), QByteArray("001865\r0000041\r"));
}

TEST_F(TaskPaneTest, ResizeKeepsTheListBelowTheEntryRow) {
    QWidget* box = dataform().dashtaskframe;
    // The box's own resize runs the rule (no call of ours).
    const auto heightFor = [&](int boxPixels) {
        // The list gets a wrong width and height first, so a correct size afterwards can only come
        // from the box's resize.
        list->resize(list->width() - 7, 123);
        box->resize(box->width(), boxPixels);
        return list->height();
    };
    // Up to 350 twips the height stays; above, the list takes the box less 350.
    const int at350 = twipsToPixels(350);
    // Guards the rounding: the pixel height must not convert back to more than 350 twips, or the
    // next check would test the wrong side of the limit.
    ASSERT_LE(pixelsToTwips(at350), 350);
    EXPECT_EQ(heightFor(at350), 123);
    EXPECT_EQ(list->width(), box->width());
    // The first pixel past the limit. At 15 twips to a pixel, 350 twips give 23 pixels (345), and
    // 24 pixels are 360, leaving the list 10 twips.
    EXPECT_EQ(heightFor(at350 + 1), twipsToPixels(pixelsToTwips(at350 + 1) - 350));
    EXPECT_EQ(heightFor(100), twipsToPixels(pixelsToTwips(100) - 350));
}

TEST_F(TaskPaneTest, EditorListsTimesAndSavesNewTasks) {
    taskedit* ed = taskeditForm();
    ASSERT_EQ(ed->tasktime->count(), 48);
    // The editor's entries have a leading space and no zero, unlike the pane's. Its afternoon half
    // begins with 1:00pm at entry 24, so 12:30pm comes at the very end, not before 1:00pm.
    EXPECT_EQ(ed->tasktime->itemText(0), QStringLiteral(" 12:00am"));
    EXPECT_EQ(ed->tasktime->itemText(24), QStringLiteral(" 1:00pm"));
    EXPECT_EQ(ed->tasktime->itemText(45), QStringLiteral(" 11:30pm"));
    EXPECT_EQ(ed->tasktime->itemText(47), QStringLiteral(" 12:30pm"));
    EXPECT_EQ(ed->windowTitle(), QStringLiteral("Edit Task"));
    EXPECT_FALSE(ed->isModal());

    // A click on the pane's date box: a new task on that date at 8:00am.
    ed->tasktext->setText(QStringLiteral("Left over"));
    setDateBoxText(taskPane().taskcalendar, QStringLiteral("06/12/2007"));
    // The click goes to the line edit inside the date box, the part of the box a user would hit.
    QTest::mouseRelease(taskPane().taskcalendar->findChild<QLineEdit*>(), Qt::LeftButton);
    EXPECT_TRUE(ed->isVisible());
    // 999 stands for a new task, in place of a list row.
    EXPECT_EQ(taskrow(), 999);
    EXPECT_EQ(ed->tasktime->currentText(), QStringLiteral("8:00am"));
    EXPECT_EQ(dateBoxText(ed->taskdate), QStringLiteral("06/12/2007"));
    EXPECT_EQ(ed->tasktext->text(), QStringLiteral("Left over"));
    ed->tasksave->click();
    EXPECT_FALSE(ed->isVisible());
    // Tasks saved from the editor take their numbers from the same counter as the entry row.
    EXPECT_EQ(counter(), 42);
    EXPECT_EQ(tableRow(QStringLiteral("0000041")),
              (QStringList{QStringLiteral("Left over"), QStringLiteral("06/12/2007"), QStringLiteral("8:00am"),
                           QStringLiteral("OP1")}));
    ASSERT_EQ(list->rowCount(), 1);
    // A row added by the editor has no tooltip on its number, while one added through the entry
    // row does.
    EXPECT_EQ(list->itemAt(0, TaskItem::Number)->tooltip, QString());
    EXPECT_EQ(list->text(0, TaskItem::Status), QString());  // equal to now: not past
    // The editor empties its boxes after a save; an empty description and time are stored.
    EXPECT_EQ(dateBoxText(ed->taskdate), QString());
    EXPECT_TRUE(ed->tasktext->text().isEmpty());
    taskcalendar_Click();
    // Opening has just set the time to 8:00am, so it must be emptied afterwards. The editor,
    // unlike the "+" button, accepts an empty time and text.
    ed->tasktime->setEditText(QString());
    ed->tasksave->click();
    EXPECT_EQ(tableRow(QStringLiteral("0000042")),
              (QStringList{QString(), QStringLiteral("06/12/2007"), QString(), QStringLiteral("OP1")}));
}

TEST_F(TaskPaneTest, EditorSavesTheTaskItWasOpenedOn) {
    addFromRow(QStringLiteral("06/13/2007"), QStringLiteral("08:00 am"), QStringLiteral("A"));
    addFromRow(QStringLiteral("06/14/2007"), QStringLiteral("08:00 am"), QStringLiteral("B"));
    addFromRow(QStringLiteral("06/15/2007"), QStringLiteral("08:00 am"), QStringLiteral("C"));
    taskedit* ed = taskeditForm();

    // Opened on B (row 1); the list is reordered while the editor is open.
    clickCell(1, TaskItem::Text);
    // A goes from the front to the end, giving B, C, A. Row 1, where the editor was opened, now
    // holds C.
    list->records().moveRecord(0, 3);
    list->populate();
    ASSERT_EQ(list->text(1, TaskItem::Text), QStringLiteral("C"));
    ed->tasktext->setText(QStringLiteral("B last year"));
    setDateBoxText(ed->taskdate, QStringLiteral("06/14/2006"));
    ed->tasksave->click();
    // The save follows the task number, not the remembered row: B is changed and C, now in that
    // row, is untouched.
    EXPECT_EQ(tableRow(QStringLiteral("0000042")).value(0), QStringLiteral("B last year"));
    EXPECT_EQ(tableRow(QStringLiteral("0000043")).value(0), QStringLiteral("C"));
    // The row has to be looked up by number, since the move has changed B's index.
    const int b = findTaskRecord(*list, QStringLiteral("0000042"));
    ASSERT_GE(b, 0);
    const ReportItem* status = list->records().records[size_t(b)].itemAt(TaskItem::Status);
    EXPECT_EQ(status->value.toString(), QString());        // the text waits for the next load
    EXPECT_EQ(status->back, taskPastColor());               // the colour comes at once
    // The sort key is rebuilt from the new date at once, together with the colour.
    EXPECT_EQ(list->records().records[size_t(b)].itemAt(TaskItem::Key)->value.toString(),
              QStringLiteral("200606140800"));

    // Opened on C; C is deleted meanwhile: the save is refused and nothing changes.
    clickCell(findTaskRecord(*list, QStringLiteral("0000043")), TaskItem::Date);
    prompts.expectMsg(QStringLiteral("Task 0000043 has been deleted."));
    clickCell(findTaskRecord(*list, QStringLiteral("0000043")), TaskItem::Remove);
    ed->tasktext->setText(QStringLiteral("Lands elsewhere?"));
    prompts.expectMsg(QStringLiteral("Task 0000043 is no longer in your task list; nothing was saved."));
    ed->tasksave->click();
    EXPECT_TRUE(prompts.allAnswered());
    // The other tasks are checked because a save by row could have overwritten one of them after C
    // was removed.
    for (const char* n : {"0000041", "0000042"})
        EXPECT_NE(tableRow(QString::fromLatin1(n)).value(0), QStringLiteral("Lands elsewhere?"));

    // Cancel changes nothing.
    clickCell(0, TaskItem::Date);
    ed->tasktext->setText(QStringLiteral("Never saved"));
    ed->taskcancel->click();
    // The table is compared with whatever task row 0 holds, so the check does not depend on the
    // order left by the steps above.
    EXPECT_EQ(tableRow(list->text(0, TaskItem::Number)).value(0), list->text(0, TaskItem::Text));
    EXPECT_NE(list->text(0, TaskItem::Text), QStringLiteral("Never saved"));
}

// Photographs the Tasks pane with a past task and the editor (run in a child on Xvfb).
class TaskPaneChild : public TaskPaneTest {};

TEST_F(TaskPaneChild, PhotographThePaneAndTheEditor) {
    // The variable names the folder for the pictures; without it the test skips, as in a normal
    // run.
    const QString shots = qEnvironmentVariable("QORBIN_TASK_SHOTS");
    if (shots.isEmpty()) GTEST_SKIP() << "runs only under Xvfb through TaskScreenshot";
    // One task before the fixed date and one after it, so that the picture shows both looks.
    addFromRow(QStringLiteral("06/11/2007"), QStringLiteral("09:00 am"), QStringLiteral("Call O'Brien about the order"));
    addFromRow(QStringLiteral("06/14/2007"), QStringLiteral("02:30 pm"), QStringLiteral("Review open quotes"));
    dashSetup();
    settle();
    QWidget* box = dataform().dashtaskframe;
    // Runs the event loop for a while, so that layout and painting are finished before the picture
    // is taken.
    QTest::qWait(300);
    EXPECT_TRUE(box->grab().save(shots + QStringLiteral("/tasks-pane.png")));
    clickCell(1, TaskItem::Text);
    taskedit* ed = taskeditForm();
    QTest::qWait(300);
    EXPECT_TRUE(ed->grab().save(shots + QStringLiteral("/tasks-editor.png")));
}

TEST(TaskScreenshot, PaneAndEditorUnderXvfb) {
    if (const QString tool = missingXvfbTool(); !tool.isEmpty())
        GTEST_SKIP() << tool.toStdString() << " is not installed: no screenshot of the Tasks pane";
    const QString shots = artifactPath();
    // Pictures from an earlier run would otherwise pass the final check even if the child saved
    // none.
    QFile::remove(shots + QStringLiteral("/tasks-pane.png"));
    QFile::remove(shots + QStringLiteral("/tasks-editor.png"));
    QProcessEnvironment env = xvfbChildEnvironment();
    env.insert(QStringLiteral("QORBIN_TASK_SHOTS"), shots);
    const XvfbRun run = runUnderXvfb(env, {QStringLiteral("--gtest_filter=TaskPaneChild.PhotographThePaneAndTheEditor")});
    ASSERT_TRUE(run.ok) << run.output.toStdString();
    // A QImage is null when its file is missing or cannot be decoded, so this covers both; the
    // child's output is added to explain a failure.
    for (const char* name : {"/tasks-pane.png", "/tasks-editor.png"})
        EXPECT_FALSE(QImage(shots + QLatin1String(name)).isNull()) << name << "\n" << run.output.toStdString();
}

}  // namespace
