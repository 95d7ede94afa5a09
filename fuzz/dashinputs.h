#pragma once
// One input through the dashboard's readers of the rows its statements return, as the
// fuzz program runs them; the regression tests replay kept inputs through the same
// functions. The ODBC adapter's stand-in (odbc::setStatementAnswer) answers every
// statement with rows from the input, so the readers see values of every type and text a
// driver could return; the host database's side (the ODBC set-up, the version level) is
// the in-process gateway of gatewaypeer.h.
//
// The first byte picks the road: 0 the data load (charts, shortcuts, operator reference,
// history, key indicators, tasks), 1 the task section alone, 2 a new task number, 3 the
// task date and time texts themselves. The rest is sections, each ended by 0x1E: the
// first is the host's version text, each further one answers the next statement. A
// section is rows ended by 0x1D: the first row names the columns, the others hold
// values, each ended by 0x1F. A section that begins with 0x15 makes its statement fail
// with the rest as the driver's message. A value's first byte tells its type:
//   N  null (N and a type letter: a null of that type)    S  text (UTF-8)
//   D  a number, written out                              X  a number, its 8 bytes
//   i  32-bit integer   I  64-bit integer   U  unsigned   F  float   B  yes/no ("1")
//   d  date (Julian day)  t  time (ms of the day)  T  date and time (ms since 1970)
//   Y  bytes; anything else is text, the whole value.
#include "hostinputs.h"

#include "core/timinglog.h"
#include "dashboard/dashboard.h"
#include "dashboard/dashdata.h"
#include "dashboard/tasks.h"
#include "platform/odbc/odbcworker.h"
#include "shell/dataform.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <QTimeZone>

#include <cstring>

namespace fuzzdash {

inline QVariant nullOf(char type) {
    switch (type) {
    case 'S': return QVariant(QMetaType::fromType<QString>());
    case 'D': return QVariant(QMetaType::fromType<double>());
    case 'i': return QVariant(QMetaType::fromType<int>());
    case 'I': return QVariant(QMetaType::fromType<qlonglong>());
    case 'd': return QVariant(QMetaType::fromType<QDate>());
    case 't': return QVariant(QMetaType::fromType<QTime>());
    case 'T': return QVariant(QMetaType::fromType<QDateTime>());
    case 'Y': return QVariant(QMetaType::fromType<QByteArray>());
    default: return QVariant();
    }
}

inline QVariant value(const QByteArray& v) {
    if (v.isEmpty()) return QString();
    const QByteArray rest = v.mid(1);
    switch (v.at(0)) {
    case 'N': return nullOf(rest.isEmpty() ? '\0' : rest.at(0));
    case 'S': return QString::fromUtf8(rest);
    case 'D': return rest.toDouble();
    case 'X': {
        double d = 0;
        std::memcpy(&d, rest.leftJustified(8, '\0', true).constData(), 8);
        return d;
    }
    case 'i': return rest.toInt();
    case 'I': return rest.toLongLong();
    case 'U': return rest.toULongLong();
    case 'F': return rest.toFloat();
    case 'B': return rest == "1";
    case 'd': return QDate::fromJulianDay(rest.toLongLong());
    case 't': return QTime::fromMSecsSinceStartOfDay(rest.toInt());
    case 'T': return QDateTime::fromMSecsSinceEpoch(rest.toLongLong(), Qt::UTC);
    case 'Y': return rest;
    default: return QString::fromUtf8(v);
    }
}

// The rows of one section.
inline OdbcRows rows(const QByteArray& section) {
    OdbcRows out;
    QList<QByteArray> lines = section.split('\x1d');
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QList<QByteArray> cells = lines[i].split('\x1f');
        if (!cells.isEmpty() && cells.last().isEmpty()) cells.removeLast();
        if (i == 0) {
            for (const QByteArray& name : cells) out.columns.push_back(OdbcColumn{QString::fromUtf8(name), 0, 0});
            continue;
        }
        QVariantList row;
        for (qsizetype c = 0; c < out.columns.size(); ++c) row.push_back(c < cells.size() ? value(cells[c]) : QVariant());
        out.rows.push_back(row);
    }
    return out;
}

// The driver's stand-in: each statement takes the next section (none left: no rows).
class Answers {
public:
    explicit Answers(QList<QByteArray> s) : sections(std::move(s)) {
        odbc::setStatementAnswer([this](const QString&, const QVariantList&) { return next(); });
    }
    ~Answers() { odbc::setStatementAnswer({}); }

private:
    OdbcRows next() {
        if (at >= sections.size()) return {};
        const QByteArray s = sections[at++];
        if (s.startsWith('\x15'))
            throw AppError(errnum::AdoProviderError,
                           odbc::errorText(QStringLiteral("42000"), QString::fromUtf8(s.mid(1)), fuzzhost::Password));
        return rows(s);
    }
    QList<QByteArray> sections;
    qsizetype at = 0;
};

// The texts of a task row read straight: the stamp always has 14 digits, the sort key
// only digits, and the calendar export reads the same date and time or fails clearly.
inline void checkTaskTexts(const OdbcRows& r) {
    for (const QVariantList& row : r.rows) {
        const QString date = dashValueText(row.value(0)), time = dashValueText(row.value(1));
        const QString stamp = TaskStamp(date, time);
        if (stamp.size() != 14) fuzzhost::fail("a task stamp not of 14 digits", stamp.toUtf8());
        const QString key = TaskTimeKey(date, time);
        for (QChar c : key)
            if (!c.isDigit()) fuzzhost::fail("a task key not of digits", key.toUtf8());
        (void)readTaskDate(date);
        (void)readTaskTime(time);
        try {
            (void)OutlookTask(date, time, dashValueText(row.value(2)), QTimeZone::utc());
        } catch (const AppError& e) {
            fuzzhost::check(e.description);
        }
    }
}

}  // namespace fuzzdash

inline void fuzzDashboardInput(const QByteArray& input) {
    using namespace fuzzhost;
    Operator op;
    freshState();
    const uchar road = input.isEmpty() ? 0 : uchar(input.at(0)) % 4;
    QList<QByteArray> sections = input.mid(1).split('\x1e');
    const QByteArray version = sections.isEmpty() ? QByteArray() : sections.takeFirst();
    fuzzgw::Account a;
    addOdbcRecords(a);
    a.calls["GET.KEZ.VERSION"][0] = version;
    fuzzgw::Peer::instance().serveAccount(a);
    // One moment for the past rule, whatever the clock says.
    setTaskClock([] { return QDateTime(QDate(2024, 3, 1), QTime(12, 0)); });
    EMULMAIN& e = emul();
    e.dashdefault = 1;
    switch (road) {
    case 0: {
        fuzzdash::Answers answers(sections);
        dashload(-1);
        break;
    }
    case 1: {
        fuzzdash::Answers answers(sections);
        Operation load(QStringLiteral("dashload"));
        dash::loadTaskSection(load);
        break;
    }
    case 2: {
        fuzzdash::Answers answers(sections);
        OdbcConnection c;
        try {
            c.open(DashConnectionString());
            const int n = takeTaskNumber(c);
            if (n < 0 || n > LastTaskNumber) fail("a task number out of range", QByteArray::number(n));
        } catch (const AppError& err) {
            check(err.description);
        }
        break;
    }
    default:
        for (const QByteArray& s : sections) fuzzdash::checkTaskTexts(fuzzdash::rows(s));
        break;
    }
    setTaskClock({});
}
