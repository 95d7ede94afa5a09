#pragma once
// The dashboard's data over ODBC: the statements, the connection, the row reader, the
// key indicator figures, the chart slots, and the chart and key indicator panes.
#include "platform/odbc/odbcworker.h"

#include <QString>
#include <QVariant>
#include <functional>

class AxisChart;
class PieChart;
class CommandBarControl;
class Dataform;
class Operation;
class ReportList;

// A line of the timing log, the text in Windows-1252 (the loads' started, SQL and
// completed lines).
void logLine(const QString& text);

// A statement and its values, bound as text in order.
struct DashStatement {
    QString sql;
    QVariantList params;
};

// The six statements; each binds the operator code (operatorcode at the call).
DashStatement BuildDashChartQuery();
DashStatement BuildDashShortQuery();  // ordered by SEQUENCE below host version 7, else SORTSEQUENCE
DashStatement BuildOperRefQuery();
DashStatement BuildDashHistQuery();
DashStatement BuildDashIndicatorQuery();
DashStatement BuildTasklistQuery();

// The connection of every dashboard query, built anew from dsnfile, odbcuser and
// odbcpassword: the file DSN's keywords with UID and PWD in braces. Goes to the
// database layer only; never logged or shown.
OdbcLogin DashConnectionString();

// Adds a shortcut entry: item 0 the command text, 1 the description, 2 to 4 the
// command text with the remove, up and down icons. An entry from the load also has the
// description's tooltip and the alternate dashboard colour on items 2 to 4.
void addShortcutRecord(ReportList& list, const QString& command, const QVariant& description, bool fromLoad);

// Reads a result row's fields by name (without case).
class DashRow {
public:
    DashRow(const OdbcRows& rows, int row) : rs(rows), r(row) {}
    // The value; AppError 3265 when the result has no such field.
    QVariant value(const QString& name) const;
    // As text; AppError 94 for a null.
    QString text(const QString& name) const;
    // As text, a null read as "".
    QString optText(const QString& name) const;
    // As a number; AppError 13 for a text that is no number, 94 for a null.
    double number(const QString& name) const;

private:
    const OdbcRows& rs;
    int r;
};

// The text of a value as the system shows it: numbers in their general form (15
// digits), a null as "".
QString dashValueText(const QVariant& v);
// A number from a value: AppError 13 for a text that is no number, 94 for a null.
double dashNumber(const QVariant& v);
// A key indicator figure: "D" currency without decimals, "P" percent without
// decimals, anything else the plain text; a null is a single blank. Halves round away
// from zero.
QString kpiFigure(const QVariant& v, const QString& format);

namespace dash {
// The chart controls of slot n (1 or 2), made with the chart pane.
AxisChart* axisChart(int n);
PieChart* pieChart(int n);
// The drill-down report path a chart's button keeps.
QString chartDrillPath(int n);
void setChartDrillPath(int n, const QString& path);
// Builds the chart pane's content (Dataform's design).
void buildChartPane(Dataform& d);
// Opens a local report file through the report engine (kept as crystalreport) and
// shows the report window captioned caption, not modal; the main window's pointer is
// set back either way. Failures throw AppError. Tests put a recorder here.
extern std::function<void(const QString& file, const QString& caption)> openReport;
// The task list section of the load (the last section), under the load's operation;
// false when the operation ended.
bool loadTaskSection(Operation& op);
// Sizes the chart pane's boxes and charts for the pane's size.
void chartframeResize();
// Sizes the key indicator list for its box.
void dashkeyResize();
}  // namespace dash

// Pane handlers.
void chartbar_Execute(CommandBarControl* control);
void chartdrill_Click(int index);
void dashkeylist_MouseUp(int button, int x, int y);
void dashkeybar_Execute(CommandBarControl* control);
