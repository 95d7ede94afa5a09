// Task dates and times, task numbers, statements, records and the calendar export.
#include "dashboard/tasks.h"

#include "core/apperror.h"
#include "core/emulmain.h"
#include "core/text8bit.h"
#include "platform/desktop/desktopshell.h"
#include "platform/odbc/odbcworker.h"
#include "platform/reportlist/reportlist.h"

#include <QDir>
#include <QRegularExpression>
#include <QSaveFile>
#include <QUrl>

namespace {
// Returned by reference so that setTaskClock can replace it. An empty function means that taskNow
// reads the system clock.
std::function<QDateTime()>& clockHook() {
    static std::function<QDateTime()> c;
    return c;
}
// A default-constructed zone is invalid, which dashtaskoutlook takes as the sign to use the
// system's zone.
QTimeZone& zoneHook() {
    static QTimeZone z;
    return z;
}

// The leading digits of a text after its leading blanks ("" when none).
QString leadingDigits(const QString& s) {
    qsizetype i = 0;
    while (i < s.size() && s[i].isSpace()) ++i;
    qsizetype j = i;
    while (j < s.size() && s[j] >= u'0' && s[j] <= u'9') ++j;
    // "  12ab" gives "12", while "ab12" gives an empty text because the digits must come first.
    return s.mid(i, j - i);
}

// A key part: its number without leading zeros ("0" for none), plus add, filled to width.
QString keyPart(const QString& text, int width, int add = 0) {
    // Text "08" with width 2 comes back as "08", and "7" with 12 added becomes "19". The width is
    // a minimum only: longer numbers are padded with nothing and cut nowhere.
    QString digits = leadingDigits(text);
    while (digits.size() > 1 && digits.startsWith(u'0')) digits.remove(0, 1);
    if (digits.isEmpty()) digits = QStringLiteral("0");
    // The length limit keeps the number within the range of a 64-bit integer; longer digit runs
    // pass without the addition.
    if (add && digits.size() < 15) digits = QString::number(digits.toLongLong() + add);
    return digits.rightJustified(width, u'0');
}

// The digits of a number text, whole (no sign, no blanks): -1 when it is not one.
int wholeNumber(const QString& s) {
    const QString t = s.trimmed();
    // Six digits always fit an int, so the conversion at the end cannot overflow. Because a valid
    // result is never negative, -1 is free to mean failure.
    if (t.isEmpty() || t.size() > 6) return -1;
    for (QChar c : t)
        if (c < u'0' || c > u'9') return -1;
    return t.toInt();
}
}  // namespace

QDateTime taskNow() { return clockHook() ? clockHook()() : QDateTime::currentDateTime(); }
void setTaskClock(std::function<QDateTime()> clock) { clockHook() = std::move(clock); }

QDate readTaskDate(const QString& date) {
    const QStringList p = date.trimmed().split(u'/');
    if (p.size() != 3) return {};
    const int m = wholeNumber(p[0]), d = wholeNumber(p[1]), y = wholeNumber(p[2]);
    // The year must be written with four characters, so "3/7/24" is refused rather than read as
    // the year 24.
    if (m < 0 || d < 0 || y < 0 || p[2].trimmed().size() != 4) return {};
    // The parts arrive as month, day, year and are turned round here. QDate itself rejects
    // impossible days, so "2/30/2024" also yields an invalid date.
    return QDate(y, m, d);
}

QTime readTaskTime(const QString& time) {
    QString t = time.trimmed().toLower();
    if (t.isEmpty()) return QTime(8, 0);  // the editor allows a task without a time
    int shift = -1;  // -1: 24-hour clock
    if (t.endsWith(QLatin1String("am")) || t.endsWith(QLatin1String("pm"))) {
        shift = t.endsWith(QLatin1String("pm")) ? 12 : 0;
        t.chop(2);
        t = t.trimmed();
    }
    const QStringList p = t.split(u':');
    // At least one colon is required: "9am" is invalid, while "9:00am" and "9:00:30" can be read.
    if (p.size() < 2 || p.size() > 3) return {};
    int h = wholeNumber(p[0]);
    const int m = wholeNumber(p[1]);
    const int s = p.size() == 3 ? wholeNumber(p[2]) : 0;
    if (h < 0 || m < 0 || s < 0) return {};
    if (shift >= 0) {
        if (h < 1 || h > 12) return {};
        // The remainder turns 12 into 0 before the half day is added: "12:30am" becomes 0:30,
        // "12:15pm" becomes 12:15 and "1:00pm" becomes 13:00.
        h = h % 12 + shift;
    }
    // Out-of-range parts such as 25:00 or 9:75 give an invalid QTime, so callers have to test
    // isValid.
    return QTime(h, m, s);
}

// Fixed width with the largest unit first, so comparing two stamps as texts gives their order in
// time.
QString taskStampOf(const QDateTime& when) { return when.toString(QStringLiteral("yyyyMMddHHmmss")); }

// The result keeps its 14 characters for unreadable input, as a failed part turns into zeros. A
// stamp with a zero date sorts before any real date and therefore counts as past. An empty time is
// not a failure: it gives 080000.
QString TaskStamp(const QString& date, const QString& time) {
    const QDate d = readTaskDate(date);
    const QTime t = readTaskTime(time);
    const QString ds = d.isValid() ? d.toString(QStringLiteral("yyyyMMdd")) : QStringLiteral("00000000");
    const QString ts = t.isValid() ? t.toString(QStringLiteral("HHmmss")) : QStringLiteral("000000");
    return ds + ts;
}

// Strictly earlier, so a task due in the current second is not yet past.
bool taskStampPast(const QString& stamp, const QDateTime& now) { return stamp < taskStampOf(now); }

// Builds a 12-character key from the raw texts without validating them: "3/7/2024" and "2:30pm"
// give "202403071430". Unlike the readers above it has no failure result, because keyPart turns a
// part without digits into zeros.
QString TaskTimeKey(const QString& date, const QString& time) {
    QString month = QStringLiteral("0"), day = QStringLiteral("0"), year, hour = QStringLiteral("0"),
            minute = QStringLiteral("0");
    QString rest = date;
    qsizetype slash = rest.indexOf(u'/');
    if (slash >= 0) {
        month = rest.left(slash);
        rest = rest.mid(slash + 1);
        slash = rest.indexOf(u'/');
        if (slash >= 0) {
            day = rest.left(slash);
            rest = rest.mid(slash + 1);
        }
    }
    // What follows the last slash taken is the year; a date without any slash lands here whole,
    // with month and day left at 0.
    year = rest;

    // The same default as in readTaskTime, so key and stamp agree for a task without a time.
    const QString t = time.isEmpty() ? QStringLiteral("8:00am") : time;
    int add = 0;
    QString cut;
    bool split = false;
    if (t.contains(u'a')) {
        cut = t.left(t.indexOf(u'a'));
        split = true;
    } else {
        cut = t.contains(u'p') ? t.left(t.indexOf(u'p')) : t;
        add = 12;
        split = true;
    }
    if (split) {
        const qsizetype colon = cut.indexOf(u':');
        if (colon >= 0) {
            hour = cut.left(colon);
            minute = cut.mid(colon + 1);
        } else {
            // Without a colon the hour stays 0, and dropping the addition keeps it from turning
            // into 12.
            add = 0;
        }
    }
    return keyPart(year, 4) + keyPart(month, 2) + keyPart(day, 2) + keyPart(hour, 2, add) + keyPart(minute, 2);
}

// ---- task numbers and statements

QString taskNumberText(int n) { return QString::number(n).rightJustified(7, u'0'); }

int takeTaskNumber(OdbcConnection& c) {
    const QVariantList cid{QStringLiteral("COUNTER")};
    c.transaction();
    try {
        // The counter is raised before it is read, both in one transaction. A counter at 41
        // becomes 42, and the value handed out is 42 minus 1, so 41.
        c.exec(QStringLiteral("UPDATE TASK_COUNTER SET COUNTER = COUNTER + 1 WHERE CID = ?"), cid);
        const OdbcRows r = c.query(QStringLiteral("SELECT COUNTER FROM TASK_COUNTER WHERE CID = ?"), cid);
        qint64 n = 0;
        if (!r.rows.isEmpty()) n = qint64(r.rows.last().value(0).toDouble()) - 1;
        // Thrown inside the try, so the handler below rolls the increase back and the counter does
        // not move on.
        if (n > LastTaskNumber || n < 0)
            throw AppError(errnum::Overflow,
                           QStringLiteral("No task number is left: the task counter is past 9999999."));
        c.commit();
        return int(n);
    } catch (...) {
        // A failing rollback is swallowed here so that the caller receives the first error, which
        // names the real cause.
        try {
            c.rollback();
        } catch (const AppError&) {
        }
        throw;
    }
}

void insertTask(OdbcConnection& c, const QString& number, const QString& text, const QString& date,
                const QString& time, const QString& op) {
    c.exec(QStringLiteral("INSERT INTO TASK_LISTS (Z_ID, DESCRIPTION, DUE_DATE, START_TIME, OPERATOR) "
                          "VALUES (?, ?, ?, ?, ?)"),
           {number, text, date, time, op});
}

void updateTask(OdbcConnection& c, const QString& number, const QString& text, const QString& date,
                const QString& time, const QString& op) {
    // The number is bound last because WHERE stands at the end of the statement, unlike the
    // insert, where it comes first.
    c.exec(QStringLiteral("UPDATE TASK_LISTS SET DESCRIPTION = ?, DUE_DATE = ?, START_TIME = ?, OPERATOR = ? "
                          "WHERE Z_ID = ?"),
           {text, date, time, op, number});
}

void deleteTask(OdbcConnection& c, const QString& number) {
    c.exec(QStringLiteral("DELETE FROM TASK_LISTS WHERE Z_ID = ?"), {number});
}

// ---- records

QColor taskPastColor() { return QColor(247, 136, 158); }

ReportRecord makeTaskRecord(TaskSource source, const QString& number, const QString& date, const QString& time,
                            const QString& text, const QString& status, const QColor& alternate) {
    // Tooltips, colours and alignment depend on where the record comes from; the values themselves
    // are filled alike for every source. The red background for "Past" is set here only for loaded
    // records, and the editor colours its own.
    const bool load = source == TaskSource::Load;
    ReportRecord r;
    r.item(TaskItem::Date).value = date;
    r.item(TaskItem::Time).value = time;
    r.item(TaskItem::Text).value = text;
    if (load) r.item(TaskItem::Text).tooltip = QStringLiteral("Click to Edit Task");
    r.item(TaskItem::Status).value = status;
    if (load && status == QLatin1String("Past")) r.item(TaskItem::Status).back = taskPastColor();
    for (auto [index, icon, tip] : {std::tuple{TaskItem::Remove, 4, "Remove Task"},
                                    std::tuple{TaskItem::Export, 7, "Add to Outlook"}}) {
        ReportItem& it = r.item(index);
        it.value = QString();
        it.icon = icon;
        it.tooltip = QString::fromLatin1(tip);
        if (load) {
            it.back = alternate;
            it.alignment = ReportList::IconAlignment;
        }
    }
    r.item(TaskItem::Number).value = number;
    if (load) r.item(TaskItem::Number).tooltip = QStringLiteral("Click to Maintain Task in Kez.");
    else if (source == TaskSource::Pane) r.item(TaskItem::Number).tooltip = QStringLiteral("Maintain Task in Kez");
    // Derived from date and time, so code that changes either one in an existing record must set
    // the key again, as the editor does.
    r.item(TaskItem::Key).value = TaskTimeKey(date, time);
    return r;
}

int findTaskRecord(const ReportList& list, const QString& number) {
    // The cast only serves to reach the records; nothing is changed. The result is an index into
    // the record vector and not a visible row, and the first match wins.
    const auto& recs = const_cast<ReportList&>(list).records().records;
    for (size_t i = 0; i < recs.size(); ++i) {
        const ReportItem* it = recs[i].itemAt(TaskItem::Number);
        if (it && it->value.toString() == number) return int(i);
    }
    return -1;
}

// ---- the calendar export

void setTaskZone(const QTimeZone& zone) { zoneHook() = zone; }

QDateTime LocalToUtc(const QDateTime& local, const QTimeZone& zone) {
    const QDateTime inZone(local.date(), local.time(), zone);
    if (inZone.isValid()) return inZone.toUTC();
    // A time in the hour skipped when the clocks go forward: daylight time is in effect
    // there, so it is read with the offset after the change.
    const QDateTime wall(local.date(), local.time(), Qt::UTC);
    // Example with standard offset -5 and daylight offset -4, clocks going from 2:00 to 3:00: the
    // skipped 2:30 plus 5 hours is 07:30 UTC, past the change at 07:00. The offset there is -4, so
    // the result is 06:30 UTC.
    const QDateTime afterChange = wall.addSecs(-zone.standardTimeOffset(wall));
    return wall.addSecs(-zone.offsetFromUtc(afterChange));
}

QByteArray OutlookTask(const QString& tdate, const QString& ttime, const QString& ttext, const QTimeZone& zone) {
    const QDate d = readTaskDate(tdate);
    const QTime t = readTaskTime(ttime);
    if (!d.isValid() || !t.isValid()) throw AppError(errnum::TypeMismatch, QStringLiteral("Type mismatch"));
    // Wall-clock arithmetic first, then each moment by its own date's offset.
    const QDateTime start(d, t, Qt::UTC);
    const auto utc = [&](const QDateTime& wall) {
        return LocalToUtc(wall, zone).toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
    };
    // A line break in the description would end the property and start another.
    QString summary = ttext;
    summary.replace(u'\r', u' ').replace(u'\n', u' ');
    const QString text = QStringLiteral("BEGIN:VCALENDAR\r\nVERSION:1.0\r\nBEGIN: VEVENT\r\nDTSTART:") + utc(start) +
                         QStringLiteral("\r\nDTEND:") + utc(start.addSecs(3600)) + QStringLiteral("\r\nSUMMARY:") +
                         summary + QStringLiteral("\r\nDALARM:") + utc(start.addSecs(-1800)) +
                         QStringLiteral("\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n\r\n");
    return stringToWin1252(text);
}

void dashtaskoutlook(const QString& tdate, const QString& ttime, const QString& ttext) {
    const QTimeZone zone = zoneHook().isValid() ? zoneHook() : QTimeZone::systemTimeZone();
    const QByteArray bytes = OutlookTask(tdate, ttime, ttext, zone);
    const QString folder = emul().workfolder;
    QDir().mkpath(folder);
    const QString path = QDir(folder).filePath(QStringLiteral("TEMP.VCS"));
    // QSaveFile writes to a temporary file and puts it in place on commit, so a failed write
    // leaves an earlier TEMP.VCS intact. The conditions run in order, and a short write prevents
    // the commit.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
        throw AppError(errnum::PathFileAccess, QStringLiteral("Path/File access error"), path);
    // Opened only after the commit, because the file does not carry its final name before that.
    desktopshell::open(QUrl::fromLocalFile(path));
}
