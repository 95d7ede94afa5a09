#pragma once
// The operator's tasks (host table TASK_LISTS): date and time texts, the past rule,
// the sort key, task numbers from the shared counter, the list records, the Tasks
// pane and the calendar export.
#include "core/state/dashboardstate.h"

#include <QByteArray>
#include <QColor>
#include <QDateTime>
#include <QString>
#include <QTimeZone>
#include <functional>

class Dataform;
class OdbcConnection;
class QComboBox;
class QFont;
class QWidget;
class QDateEdit;
class QLineEdit;
class QPushButton;
class ReportList;
struct ReportRecord;

// ---- dates and times of tasks (pure; computing never fails)

// "yyyymmddhhmmss" of a date text (month first, "MM/dd/yyyy") and a time text ("8:00am",
// " 8:00am", "08:00 am", "14:00"; an empty time counts as 8:00am). A date or time that
// cannot be read gives zeros for its part, so the stamp always has 14 digits.
QString TaskStamp(const QString& date, const QString& time);
// The stamp of a moment.
QString taskStampOf(const QDateTime& when);
// True when the stamp is lower than the stamp of now (equal is not past).
bool taskStampPast(const QString& stamp, const QDateTime& now);
// "yyyymmddhhmm" for ordering: parts by their leading digits (none: 0), zero-filled;
// a part longer than its width is kept whole.
QString TaskTimeKey(const QString& date, const QString& time);
// A time text read as a time of day ("am"/"pm" on the 12-hour clock, else 24-hour; an
// empty or blank text is 8:00am); an invalid QTime when it cannot be read.
QTime readTaskTime(const QString& time);
// A date text read month first; an invalid QDate when it cannot be read.
QDate readTaskDate(const QString& date);

// The clock tasks compare with (the system clock unless a test sets one).
QDateTime taskNow();
void setTaskClock(std::function<QDateTime()> clock);

// ---- task numbers and statements

// Task numbers run up to this (seven digits).
inline constexpr int LastTaskNumber = 9999999;
// "0000042" for 42.
QString taskNumberText(int n);
// Takes the next task number from TASK_COUNTER in one transaction on c (which must be
// open): one increment, then the new value read back. No counter row gives 0. A
// counter past LastTaskNumber is rolled back and raises AppError.
int takeTaskNumber(OdbcConnection& c);
void insertTask(OdbcConnection& c, const QString& number, const QString& text, const QString& date,
                const QString& time, const QString& op);
void updateTask(OdbcConnection& c, const QString& number, const QString& text, const QString& date,
                const QString& time, const QString& op);
void deleteTask(OdbcConnection& c, const QString& number);

// ---- records of dashtasklist

// Item indexes of a task record.
namespace TaskItem {
inline constexpr int Date = 0, Time = 1, Text = 2, Status = 3, Remove = 4, Export = 5, Number = 6, Key = 7;
}
// The colour of a past status (Windows value 10389751).
QColor taskPastColor();
// Where a record comes from: the load, the pane's "+" or the editor.
enum class TaskSource { Load, Pane, Editor };
// A task record; status is "Past" or the host's status. alternate: the load's colour
// of the icon cells.
ReportRecord makeTaskRecord(TaskSource source, const QString& number, const QString& date, const QString& time,
                            const QString& text, const QString& status, const QColor& alternate = {});
// The index of the record carrying that task number; -1 when none.
int findTaskRecord(const ReportList& list, const QString& number);

// ---- the calendar export

// The UTC moment of a local date and time in zone.
QDateTime LocalToUtc(const QDateTime& local, const QTimeZone& zone);
// The file text of one task: a one-hour event with an alarm 30 minutes before it,
// times in UTC, Windows-1252. AppError 13 for a date or time that cannot be read.
QByteArray OutlookTask(const QString& tdate, const QString& ttime, const QString& ttext, const QTimeZone& zone);
// Writes TEMP.VCS in workfolder anew and hands it to the desktop.
void dashtaskoutlook(const QString& tdate, const QString& ttime, const QString& ttext);
// The zone the export converts from (the system zone unless a test sets one).
void setTaskZone(const QTimeZone& zone);

// ---- the Tasks pane

// The pane's entry row (made with the pane's box).
TaskPane& taskPane();
// Builds the entry row in dashtaskframe and connects the list.
void buildTaskPane(Dataform& d);
// The row the editor shows (999: a new task).
int& taskrow();
// Handlers.
void dashtasklist_MouseUp(int x, int y);
void taskadd_Click();
void taskcalendar_Click();
void taskaddEnable();
void dashtaskframeResize();

// A date box's text ("MM/dd/yyyy", "" when empty) and setting it from a text.
QString dateBoxText(const QDateEdit* box);
void setDateBoxText(QDateEdit* box, const QString& text);
// The pane's and the editor's font (Arial 9.75 bold) and placing a control in twips.
QFont taskFont();
// place names the control and hands it back.
void placeTwips(QWidget* w, const QString& name, int left, int top, int width, int height);
template <class W>
W* place(W* w, const QString& name, int left, int top, int width, int height) {
    placeTwips(w, name, left, top, width, height);
    return w;
}
// A date box that can be empty, in the tasks' format.
QDateEdit* makeTaskDateBox(QWidget* parent, const QString& name);
