// The task section of the dashboard load: the operator's open tasks into dashtasklist.
#include "dashboard/dashdata.h"
#include "dashboard/tasks.h"

#include "commandbar/widgetcolors.h"
#include "commandbar/yarsettings.h"
#include "core/errors.h"
#include "core/text8bit.h"
#include "core/timinglog.h"
#include "core/ui.h"
#include "platform/odbc/odbcworker.h"
#include "platform/reportlist/reportlist.h"
#include "shell/dataform.h"
#include "shell/kez.h"

#include <QDateEdit>
#include <QLabel>

namespace {

// A due date or start time as the list shows it and the task rules read it. Text comes
// as stored; a driver that returns a date or time type gets the boxes' own forms
// ("MM/dd/yyyy", "8:00am"), so the past rule and the editor read it as typed text.
QString taskField(const DashRow& row, const QString& name) {
    const QVariant v = row.value(name);
    switch (v.metaType().id()) {
    case QMetaType::QDate: return v.toDate().toString(QStringLiteral("MM/dd/yyyy"));
    case QMetaType::QTime: return v.toTime().toString(QStringLiteral("h:mmap")).toLower();
    case QMetaType::QDateTime:
        if (name == QLatin1String("start_time")) return v.toDateTime().time().toString(QStringLiteral("h:mmap")).toLower();
        return v.toDateTime().date().toString(QStringLiteral("MM/dd/yyyy"));
    default: return dashValueText(v);
    }
}
}  // namespace

bool dash::loadTaskSection(Operation& op) {
    ReportList* list = dataform().dashtasklist;
    OdbcConnection c;
    OdbcRows rows;
    if (!op.steps({
            [] {
                kez().setMessage(QStringLiteral("Loading Tasks..."));
                DoEvents();
            },
            [&] { list->clearRecords(); },
            [&] { c.open(DashConnectionString()); },
            // The per-item drawing of "Past" is the list's drawItem hook, set when the
            // pane is built, so the appearance set-up after a load cannot switch it off.
            [&] {
                static const char* const captions[7] = {"Date",   "Time",    "Description", "Status",
                                                        "Delete", "Outlook", "Task Number"};
                for (int i = 0; i < 7; ++i) list->setColumnCaption(i, QString::fromLatin1(captions[i]));
            },
            [] {
                if (QDateEdit* box = taskPane().taskcalendar) box->setDate(taskNow().date());
            },
            [] { logLine(QStringLiteral(" Task Load Started. ")); },
            [] { logLine(QStringLiteral(" Task SQL Command: ") + BuildTasklistQuery().sql); },
            [&] {
                const DashStatement st = BuildTasklistQuery();
                rows = c.query(st.sql, st.params);
            },
        }))
        return false;
    // "Past" is decided once per load, against one moment for every row.
    const QDateTime now = taskNow();
    const QColor alternate = backColor(yarSettings().ActiveDashcoloralt);
    for (int r = 0; r < rows.rows.size(); ++r) {
        odbc::keepUiResponsive();
        const DashRow row(rows, r);
        QString due, time, text, status, number;
        if (!op.step([&] { due = taskField(row, QStringLiteral("due_date")); })) return false;
        if (due.isEmpty()) continue;
        if (!op.steps({
                [&] { time = taskField(row, QStringLiteral("start_time")); },
                [&] { number = row.optText(QStringLiteral("z_id")); },
                [&] { text = row.optText(QStringLiteral("description")); },
                [&] {
                    status = taskStampPast(TaskStamp(due, time), now) ? QStringLiteral("Past")
                                                                      : row.optText(QStringLiteral("stat_code"));
                },
                [&] {
                    list->records().records.push_back(
                        makeTaskRecord(TaskSource::Load, number, due, time, text, status, alternate));
                },
            }))
            return false;
    }
    return op.steps({
        [&] { c.close(); },
        [&] { list->populate(); },
        [] { logLine(QStringLiteral(" Task Load Completed. ")); },
    });
}
