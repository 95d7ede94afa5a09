// The data load of dashload: the ODBC check, the operator code, the host version and
// the sections (charts, shortcuts, operator reference, history, key indicators,
// tasks), each read from the host tables through the ODBC worker.
#include "dashboard/dashdata.h"
#include "dashboard/dashinternal.h"

#include "commandbar/widgetcolors.h"
#include "commandbar/yarsettings.h"
#include "core/emulmain.h"
#include "core/errors.h"
#include "core/prompter.h"
#include "core/text8bit.h"
#include "core/timinglog.h"
#include "core/ui.h"
#include "core/vb.h"
#include "hostdb/hostdb.h"
#include "platform/chart/chart.h"
#include "platform/odbc/odbc.h"
#include "platform/reportlist/reportlist.h"
#include "shell/dataform.h"
#include "shell/kez.h"

#include <QGroupBox>
#include <QLabel>
#include <QLocale>

#include <cmath>

// --- statements and the connection ---------------------------------------------------------

namespace {
DashStatement operatorStatement(const QString& sql) { return {sql, {QVariant(emul().operatorcode)}}; }
}  // namespace

DashStatement BuildDashChartQuery() {
    return operatorStatement(QStringLiteral("SELECT * FROM  OPERATOR_DASHBOARD WHERE OPERATOR = ?"));
}

DashStatement BuildDashShortQuery() {
    // hostversion is the rounded level that loadData stores before it calls shortcuts(). Halves go
    // to even, so a host at 6.5 counts as 6 and sorts by SEQUENCE, while 6.6 counts as 7 and sorts
    // by SORTSEQUENCE.
    return operatorStatement(QStringLiteral("SELECT * FROM  OPERATOR_SHORTCUTS WHERE OPERATOR = ? ORDER BY ") +
                             (emul().hostversion < 7 ? QStringLiteral("SEQUENCE") : QStringLiteral("SORTSEQUENCE")));
}

DashStatement BuildOperRefQuery() {
    return operatorStatement(QStringLiteral("SELECT OPER_REF FROM  OPERATOR WHERE OPERATOR = ?"));
}

DashStatement BuildDashHistQuery() {
    return operatorStatement(QStringLiteral("SELECT * FROM  OPERATOR_HISTORY WHERE OPERATOR_HISTORY.OPERATOR = ?"));
}

DashStatement BuildDashIndicatorQuery() {
    return operatorStatement(QStringLiteral("SELECT * FROM  OPERATOR_DASHBOARD_IND WHERE OPERATOR = ?"));
}

DashStatement BuildTasklistQuery() {
    // A task whose COMPLETE is null does not match = 'N' in SQL, so it stays out of the list just
    // as a completed one does.
    return operatorStatement(QStringLiteral("SELECT * FROM  TASK_LISTS WHERE OPERATOR = ? AND COMPLETE = 'N' "));
}

OdbcLogin DashConnectionString() {
    const EMULMAIN& e = emul();
    return OdbcLogin{e.dsnfile, e.odbcuser, e.odbcpassword};
}

// --- values ----------------------------------------------------------------------------------

namespace {
// Raised by DashRow::value when a result lacks a named column, so a misspelt field name in a chart
// or indicator definition surfaces as error 3265 instead of reading as empty.
AppError missingField() {
    return AppError(3265,
                    QStringLiteral("Item cannot be found in the collection corresponding to the requested name or ordinal."));
}
AppError invalidNull() { return AppError(94, QStringLiteral("Invalid use of Null")); }
// Tells values that convert directly from those that must be parsed as text. Booleans and strings
// are not numbers here: dashNumber sends them through CDblChecked, and kpiFigure shows them with
// dashValueText.
bool isNumberType(const QVariant& v) {
    switch (v.metaType().id()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort: return true;
    default: return false;
    }
}
}  // namespace

QString dashValueText(const QVariant& v) {
    if (v.isNull()) return {};
    if (v.metaType().id() == QMetaType::Double || v.metaType().id() == QMetaType::Float) {
        QString t = QString::number(v.toDouble(), 'g', 15);
        t.replace(QLatin1Char('e'), QLatin1Char('E'));
        return t;
    }
    // Booleans are handled before the general conversion because QVariant would write them in
    // lower case, as true and false.
    if (v.metaType().id() == QMetaType::Bool) return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    return v.toString();
}

double dashNumber(const QVariant& v) {
    // The null test comes first so that a null is reported as error 94. Further down it would be
    // converted like an ordinary value, and the two cases could no longer be told apart.
    if (v.isNull()) throw invalidNull();
    if (isNumberType(v)) return v.toDouble();
    return CDblChecked(v.toString());
}

// Rounding happens before formatting, so that halves go away from zero: with "D" 1234.5 shows as
// 1235 and -2.5 as -3, with the locale's currency sign. "P" expects a fraction and multiplies it
// by 100, so 0.256 shows as 26 percent. Both formats accept numeric text, and text that is no
// number raises error 13.
QString kpiFigure(const QVariant& v, const QString& format) {
    if (v.isNull()) return QStringLiteral(" ");
    const QLocale locale;
    if (format == QLatin1String("D")) return locale.toCurrencyString(std::round(dashNumber(v)), QString(), 0);
    if (format == QLatin1String("P"))
        return locale.toString(std::round(dashNumber(v) * 100), 'f', 0) + locale.percent();
    // Plain numbers use the locale's decimal sign but no group separators, so 1234567.5 keeps its
    // digits unbroken. Integers pass through double too and are limited to the same 15 significant
    // digits.
    if (isNumberType(v)) {
        QLocale plain = locale;
        plain.setNumberOptions(QLocale::OmitGroupSeparator);
        QString t = plain.toString(v.toDouble(), 'g', 15);
        t.replace(QLatin1Char('e'), QLatin1Char('E'));
        return t;
    }
    return dashValueText(v);
}

// The row keeps a reference to its result, so the OdbcRows must outlive the DashRow and must not
// be refilled while the row is in use. The loaders keep both within one scope.
QVariant DashRow::value(const QString& name) const {
    const int i = rs.indexOf(name);
    if (i < 0) throw missingField();
    return rs.rows.at(r).at(i);
}

// Use this for a field that must not be null. An empty text still passes, so callers for whom
// empty matters test for it themselves.
QString DashRow::text(const QString& name) const {
    const QVariant v = value(name);
    if (v.isNull()) throw invalidNull();
    return dashValueText(v);
}

QString DashRow::optText(const QString& name) const { return dashValueText(value(name)); }

double DashRow::number(const QString& name) const { return dashNumber(value(name)); }

// Items 2 to 4 repeat the command so that each button cell carries the command it belongs to. The
// caller has to call populate afterwards; shortcuts() does so once, after its last row.
void addShortcutRecord(ReportList& list, const QString& command, const QVariant& description, bool fromLoad) {
    QColor alternate;
    // The colour setting is looked up just for entries from the load. Otherwise the colour stays
    // invalid, and it is not applied below.
    if (fromLoad) alternate = backColor(yarSettings().ActiveDashcoloralt);
    ReportRecord& rec = list.addRecord();
    rec.item(0).value = command;
    ReportItem& desc = rec.item(1);
    desc.value = description;
    if (fromLoad) desc.tooltip = QStringLiteral("Click to Execute Shortcut");
    static const char* const tips[3] = {"Remove Shortcut", "Move Up", "Move Down"};
    for (int i = 2; i <= 4; ++i) {
        ReportItem& it = rec.item(i);
        it.value = command;
        // The icon number runs two ahead of the column: columns 2, 3 and 4 take icons 4, 5 and 6,
        // matching the remove, up and down tooltips at tips 0, 1 and 2.
        it.icon = i + 2;
        it.tooltip = QString::fromLatin1(tips[i - 2]);
        if (fromLoad) it.back = alternate;
    }
}

// --- the load --------------------------------------------------------------------------------

void logLine(const QString& text) { TimingLog(stringToWin1252(text)); }

namespace {

// Shown in two cases: when the ODBC check returns 0, and when the operator code prompt is left
// empty.
const QString kOdbcOff = QStringLiteral("ODBC is not set up properly, Dashboard functions turned off.");

void status(const QString& text) { kez().setMessage(text); }

// The operator's chart definition: 24 fields read as text.
struct ChartDefinition {
    // The arrays have three places so that the subscript is the chart number, 1 or 2; place 0
    // stays unused. Twelve arrays with two used places each make up the 24 fields.
    QString chart[3], type[3], sql[3], sqlSecond[3], caption[3], x[3], y[3], xSecond[3], ySecond[3], legend[3],
        secondLegend[3], drill[3];
};

// Runs the load's sections under one shared Operation. Work that can fail goes through step, and a
// false result is passed up at once: the section returns false and loadData starts no further
// section. A section returning true has either finished or had nothing to load.
class Loader {
public:
    explicit Loader(Operation& op) : op(op) {}

    bool step(const std::function<void()>& fn) { return op.step(fn); }
    // Opens the connection with DashConnectionString.
    bool open(OdbcConnection& c) {
        return step([&] { c.open(DashConnectionString()); });
    }
    // The result is emptied before the statement runs, so a failed query leaves no rows of an
    // earlier one behind for the caller to read.
    bool query(OdbcConnection& c, const QString& sql, const QVariantList& params, OdbcRows& out) {
        out = OdbcRows();
        return step([&] { out = c.query(sql, params); });
    }
    bool close(OdbcConnection& c) {
        return step([&] { c.close(); });
    }
    // A list's load: its start and statement in the timing log, what loads on the status
    // line, then the statement on a connection of its own.
    bool startList(const QString& started, const QString& command, const QString& loading, const DashStatement& st,
                   OdbcConnection& c, OdbcRows& rows) {
        if (!step([&] { logLine(started); })) return false;
        // The statement is logged before the connection is opened, so the log shows what was about
        // to run even if opening or querying fails. The logged text keeps its ? placeholder; the
        // bound operator code is not written out.
        if (!step([&] { logLine(command + st.sql); })) return false;
        if (!step([&] {
                status(loading);
                // Lets waiting events run now, so that the new status text can be painted before
                // the connection and the query occupy the thread.
                DoEvents();
            }))
            return false;
        return open(c) && query(c, st.sql, st.params, rows);
    }

    bool charts();
    bool shortcuts();
    bool operatorReference();
    bool history();
    bool indicators();

private:
    bool buildChart(const ChartDefinition& def, int n);
    // Borrowed, not owned: the Operation must live as long as the Loader. loadData declares it
    // first, so it is destroyed last.
    Operation& op;
};

// Works in two stages: the operator's definition row is read completely and its connection closed,
// then buildChart runs the statements that the row contains. The controls are reused from load to
// load, so old content has to be hidden and cleared along the way.
bool Loader::charts() {
    Dataform& d = dataform();
    // 1, 2
    if (!step([] {
            status(QStringLiteral("Loading Charts..."));
            DoEvents();
        }))
        return false;
    const DashStatement st = BuildDashChartQuery();
    if (!step([&] { logLine(QStringLiteral(" DashChart Query started. ")); })) return false;
    if (!step([&] { logLine(QStringLiteral(" DashChart Query SQL Command : ") + BuildDashChartQuery().sql); }))
        return false;
    // 3. the definition: the last row read counts
    ChartDefinition def;
    OdbcConnection c;
    OdbcRows rows;
    if (!open(c) || !query(c, st.sql, st.params, rows)) return false;
    // With no row at all the definition stays empty, buildChart returns true at once for both
    // slots, and the pane shows no chart. With several rows each one overwrites all 24 fields, so
    // no values of different rows are mixed.
    for (int r = 0; r < rows.rows.size(); ++r) {
        const DashRow row(rows, r);
        struct Field {
            QString* target;
            const char* name;
        };
        // Pairs each column with the place it fills, the trailing digit being the chart number. A
        // null column is read as an empty text, which buildChart takes as not set; a column
        // missing from the table raises error 3265 inside the step.
        const Field fields[24] = {
            {&def.chart[1], "chart1"},
            {&def.type[1], "chart_type1"},
            {&def.sql[1], "chart_sql1"},
            {&def.sqlSecond[1], "chart_sql_second1"},
            {&def.sqlSecond[2], "chart_sql_second2"},
            {&def.caption[1], "chart_caption1"},
            {&def.x[1], "chartx1"},
            {&def.xSecond[1], "chartx_second1"},
            {&def.xSecond[2], "chartx_second2"},
            {&def.y[1], "charty1"},
            {&def.ySecond[1], "charty_second1"},
            {&def.ySecond[2], "charty_second2"},
            {&def.legend[1], "charty_legend1"},
            {&def.legend[2], "charty_legend2"},
            {&def.secondLegend[1], "charty_second_legend1"},
            {&def.secondLegend[2], "charty_second_legend2"},
            {&def.drill[1], "chart_drill1"},
            {&def.chart[2], "chart2"},
            {&def.type[2], "chart_type2"},
            {&def.sql[2], "chart_sql2"},
            {&def.caption[2], "chart_caption2"},
            {&def.x[2], "chartx2"},
            {&def.y[2], "charty2"},
            {&def.drill[2], "chart_drill2"},
        };
        for (const Field& f : fields)
            if (!step([&] { *f.target = row.optText(QLatin1String(f.name)); })) return false;
    }
    if (!close(c)) return false;
    // 4, 5
    if (!step([] { logLine(QStringLiteral(" DashChart Load completed. ")); })) return false;
    // Both kinds of chart are hidden in both slots before anything is built, and buildChart shows
    // just the one that fits the type. Without this, a slot changed from pie to bars, or emptied,
    // would keep showing its old chart after a refresh.
    for (int n : {2, 1})
        if (!step([&] { dash::pieChart(n)->hide(); })) return false;
    for (int n : {1, 2})
        if (!step([&] { dash::axisChart(n)->hide(); })) return false;
    // 6
    if (!buildChart(def, 1) || !buildChart(def, 2)) return false;
    // 7
    return step([&] {
        dash::pieChart(2)->update();
        dash::pieChart(1)->update();
        dash::axisChart(1)->update();
        dash::axisChart(2)->update();
        (void)d;
    });
}

// Fills slot n from its definition. Type "B" gives bars and "L" lines, each with an optional
// second series; "P" gives a pie. With any other type the first statement still runs, but no chart
// is shown. An empty chart name leaves the slot hidden and counts as success.
bool Loader::buildChart(const ChartDefinition& def, int n) {
    // 1
    if (def.chart[n].isEmpty()) return true;
    // 2
    if (!def.drill[n].isEmpty() && !step([&] { dash::setChartDrillPath(n, def.drill[n]); })) return false;
    const QString type = def.type[n];
    const bool axis = type == QLatin1String("B") || type == QLatin1String("L");
    const bool pie = type == QLatin1String("P");
    // A second statement counts for bars and lines alone; a pie ignores it even when the
    // definition has one.
    const bool second = axis && !def.sqlSecond[n].isEmpty();
    AxisChart* ac = dash::axisChart(n);
    PieChart* pc = dash::pieChart(n);
    // 3, 4
    AxisChart::Series first, next;
    // Starts a series afresh from the chart's type. It is called just for axis charts, so whatever
    // is not "B" is a line here. Points are added later, while the rows are read.
    auto make = [&](AxisChart::Series& s, const QString& legend) {
        s = AxisChart::Series();
        s.kind = type == QLatin1String("B") ? AxisChart::Bar : AxisChart::Line;
        if (s.kind == AxisChart::Line) s.lineSetting = 4;
        s.setting = 2;
        s.legend = legend;
    };
    if (axis) {
        // The control still holds the series of the previous load; they are removed first so that
        // a refresh replaces them instead of adding to them.
        if (!step([&] { ac->removeAllSeries(); })) return false;
        if (!step([&] { ac->setCaption(def.caption[n]); })) return false;
        if (!step([&] { make(first, def.legend[n]); })) return false;
        if (second && !step([&] { make(next, def.secondLegend[n]); })) return false;
    } else if (pie) {
        if (!step([&] { pc->removeAllSlices(); })) return false;
        if (!step([&] { pc->setCaption(def.caption[n]); })) return false;
    }
    // 5
    const QString name = QStringLiteral(" DashChart%1").arg(n);
    if (!step([&] { logLine(n == 1 ? name + QStringLiteral(" started. ") : name + QStringLiteral(" started at ")); }))
        return false;
    if (!step([&] { logLine(name + QStringLiteral(" SQL Command: ") + def.sql[n]); })) return false;
    // 6. the first statement, whatever the type
    {
        // The braces end this connection and its rows before the second statement opens a
        // connection of its own. The chart's statement runs without bound values, unlike the ones
        // built by operatorStatement.
        OdbcConnection c;
        OdbcRows rows;
        if (!open(c) || !query(c, def.sql[n], {}, rows)) return false;
        for (int r = 0; r < rows.rows.size(); ++r) {
            odbc::keepUiResponsive();
            const DashRow row(rows, r);
            QString label;
            if (!step([&] { label = row.optText(def.x[n]); })) return false;
            // A row whose label is null or empty gets no slice or point, and its figure is not
            // looked at.
            if (label.isEmpty()) continue;
            if (pie) {
                if (!step([&] { pc->addSlice(label, dashNumber(row.optText(def.y[n])), 2); })) return false;
            } else if (axis) {
                if (!step([&] {
                        const QString v = row.optText(def.y[n]);
                        // A null or empty figure is plotted as 0, so its label keeps a place on
                        // the axis. Text that is no number still raises error 13 and goes to the
                        // operation's handler.
                        first.addPoint(label, v.isEmpty() ? 0.0 : dashNumber(v));
                    }))
                    return false;
            }
        }
        if (!close(c)) return false;
    }
    // 7. the second statement
    if (second) {
        // The second statement has label and figure columns of its own, xSecond and ySecond, and
        // its points are collected in next. Its rows need not match those of the first statement
        // in number or order.
        if (!step([&] { logLine(name + QStringLiteral(" SQL Command2: ") + def.sqlSecond[n]); })) return false;
        OdbcConnection c;
        OdbcRows rows;
        if (!open(c) || !query(c, def.sqlSecond[n], {}, rows)) return false;
        for (int r = 0; r < rows.rows.size(); ++r) {
            const DashRow row(rows, r);
            QString label;
            if (!step([&] { label = row.optText(def.xSecond[n]); })) return false;
            if (label.isEmpty()) continue;
            if (!step([&] {
                    const QString v = row.optText(def.ySecond[n]);
                    next.addPoint(label, v.isEmpty() ? 0.0 : dashNumber(v));
                }))
                return false;
        }
        if (!close(c)) return false;
    }
    // The controls are filled and shown after the statements have been read to the end, so a
    // failure before this point leaves an axis chart hidden rather than half drawn. The chart then
    // covers the whole box, which is why the drill button is raised above it afterwards.
    QGroupBox* box = dataform().DashChart[n];
    // 8, 9
    if (axis) {
        if (!step([&] { ac->addSeries(first); })) return false;
        if (!step([&] {
                ac->setGeometry(0, 0, box->width(), box->height());
                ac->show();
            }))
            return false;
        if (second && !step([&] { ac->addSeries(next); })) return false;
    } else if (pie) {
        if (!step([&] {
                pc->setBackColor(QColor(255, 239, 213));
                pc->setGeometry(0, 0, box->width(), box->height());
                pc->show();
            }))
            return false;
    }
    // 10, 11
    if (!step([&] { dataform().chartdrill[n]->raise(); })) return false;
    return step([&] { logLine(name + QStringLiteral(" completed. ")); });
}

// Turns the operator's rows into list entries whose command can later be run. Rows keep the order
// of the statement, which is the operator's own sequence.
bool Loader::shortcuts() {
    ReportList* list = dataform().dashcutlist;
    // Cleared before the query, so a refresh does not double the entries, and a failed load does
    // not leave old entries mixed with new ones.
    if (!step([&] { list->clearRecords(); })) return false;
    OdbcConnection c;
    OdbcRows rows;
    if (!startList(QStringLiteral(" Shortcut Load started. "), QStringLiteral(" Shortcut SQL Command: "),
                   QStringLiteral("Loading Shortcuts..."),
                   BuildDashShortQuery(), c, rows))
        return false;
    for (int r = 0; r < rows.rows.size(); ++r) {
        odbc::keepUiResponsive();
        const DashRow row(rows, r);
        QVariant description;
        QString menu, sel;
        if (!step([&] { description = row.value(QStringLiteral("description")); })) return false;
        if (!step([&] { menu = row.optText(QStringLiteral("menu")); })) return false;
        // An entry needs both something to show and something to run; a row with a null or empty
        // description or menu is passed over without an error.
        if (dashValueText(description).isEmpty() || menu.isEmpty()) continue;
        if (!step([&] { sel = row.optText(QStringLiteral("menu_sel")); })) return false;
        // A menu of AR with a selection of 2 becomes "AR;2"; without a selection the command is
        // just "AR", with no trailing semicolon.
        const QString command = sel.isEmpty() ? menu : menu + QLatin1Char(';') + sel;
        if (!step([&] { addShortcutRecord(*list, command, description, true); })) return false;
    }
    if (!close(c)) return false;
    if (!step([&] { list->populate(); })) return false;
    return step([] { logLine(QStringLiteral(" Shortcut Load completed. ")); });
}

// Sets operatorref from the operator's row. If the query returns no row, operatorref keeps the
// value it had before.
bool Loader::operatorReference() {
    EMULMAIN& e = emul();
    OdbcConnection c;
    OdbcRows rows;
    if (!startList(QStringLiteral(" Status Bar Load started. "), QStringLiteral(" Status Bar SQL Command: "),
                   QStringLiteral("Loading Status Bar ..."),
                   BuildOperRefQuery(), c, rows))
        return false;
    for (int r = 0; r < rows.rows.size(); ++r) {
        const DashRow row(rows, r);
        if (!step([&] {
                const QString ref = row.optText(QStringLiteral("oper_ref"));
                // A null or empty reference falls back to the operator code, so that a row found
                // for the operator leaves operatorref filled.
                e.operatorref = ref.isEmpty() ? e.operatorcode : ref;
            }))
            return false;
    }
    if (!close(c)) return false;
    return step([] { logLine(QStringLiteral(" Status Bar Load completed. ")); });
}

bool Loader::history() {
    ReportList* list = dataform().dashhistlist;
    // Cleared ahead of the version test, so on a host without history the list ends up empty
    // instead of keeping old rows.
    if (!step([&] { list->clearRecords(); })) return false;
    // Only a host version above 9 has the history; a text that is no number fails.
    bool load = false;
    // Tests the version text itself and not the rounded hostversion: 9.4 is above 9 and loads the
    // history although hostversion holds 9 for it, while exactly 9 does not.
    if (!step([&] { load = CDblChecked(QString::fromLatin1(gethostversion()).trimmed()) > 9; })) return false;
    if (!load) return true;
    OdbcConnection c;
    OdbcRows rows;
    if (!startList(QStringLiteral(" Historyt Load started. "), QStringLiteral(" History SQL Command: "),
                   QStringLiteral("Loading History..."),
                   BuildDashHistQuery(), c, rows))
        return false;
    for (int r = 0; r < rows.rows.size(); ++r) {
        odbc::keepUiResponsive();
        const DashRow row(rows, r);
        QString key;
        QVariant desc, time;
        if (!step([&] { key = row.optText(QStringLiteral("menu_hist")); })) return false;
        if (key.isEmpty()) continue;
        // Description and time are fetched as raw values, not as text, because the code below
        // treats a null differently from an empty text.
        if (!step([&] { desc = row.value(QStringLiteral("menu_hist_desc")); })) return false;
        if (!step([&] { time = row.value(QStringLiteral("menu_hist_time")); })) return false;
        if (!step([&] {
                ReportRecord& rec = list->addRecord();
                rec.item(0).value = key;
                ReportItem& d = rec.item(1);
                // "?" for an empty description; a null one stays empty.
                d.value = desc.isNull() ? QVariant() : QVariant(dashValueText(desc).isEmpty() ? QStringLiteral("?")
                                                                                               : dashValueText(desc));
                d.tooltip = QStringLiteral("Click to Execute Menu");
                rec.item(2).value = time.isNull() ? QVariant() : QVariant(dashValueText(time));
            }))
            return false;
    }
    if (!close(c)) return false;
    if (!step([&] { list->populate(); })) return false;
    return step([] { logLine(QStringLiteral(" History Load completed. ")); });
}

// Two levels of queries share one connection: the first returns the operator's indicator
// definitions, then each definition's own statement supplies the figures for one line of the list.
// The definitions are already held in defs when the inner statements run, so the connection must
// stay open until the loop ends.
bool Loader::indicators() {
    ReportList* list = dataform().dashkeylist;
    // 1 to 4
    if (!step([] {
            status(QStringLiteral("Loading KPIs..."));
            DoEvents();
        }))
        return false;
    if (!step([&] { list->clearRecords(); })) return false;
    OdbcConnection c;
    if (!open(c)) return false;
    static const char* const captions[5] = {"Indicator", "Daily", "Monthly", "This Year", "Last Year"};
    for (int i = 0; i < 5; ++i)
        if (!step([&] { list->setColumnCaption(i, QString::fromLatin1(captions[i])); })) return false;
    // Column 5 is filled below with the drill-down path, which belongs to the record but is not
    // meant to be read in the list, so it is hidden along with column 6.
    for (int i : {5, 6})
        if (!step([&] { list->setColumnVisible(i, false); })) return false;
    // 5, 6
    const DashStatement st = BuildDashIndicatorQuery();
    if (!step([] { logLine(QStringLiteral(" KPI Load started. ") + timeOfDayText()); })) return false;
    if (!step([] { logLine(QStringLiteral(" KPI SQL Command: ") + BuildDashIndicatorQuery().sql); })) return false;
    OdbcRows defs;
    if (!query(c, st.sql, st.params, defs)) return false;
    // 7
    for (int r = 0; r < defs.rows.size(); ++r) {
        const DashRow def(defs, r);
        QVariant caption;
        QString sql, format, drill;
        if (!step([&] { caption = def.value(QStringLiteral("indicator_caption")); })) return false;
        // The statement and the format are read with text(), so a null in either raises error 94.
        // An empty statement is allowed: the indicator gets no line, and just its completed entry
        // is logged.
        if (!step([&] { sql = def.text(QStringLiteral("indicator_sql")); })) return false;
        if (!step([&] { format = def.text(QStringLiteral("indicator_format")); })) return false;
        if (!step([&] { drill = def.optText(QStringLiteral("indicator_drill")); })) return false;
        const QString captionText = dashValueText(caption);
        if (!sql.isEmpty()) {
            QString figures[4];
            if (!step([&] { logLine(QStringLiteral(" KPI ") + captionText + QStringLiteral(" started. ")); })) return false;
            if (!step([&] { logLine(QStringLiteral(" KPI ") + captionText + QStringLiteral("SQL Command: ") + sql); }))
                return false;
            OdbcRows result;
            if (!query(c, sql, {}, result)) return false;
            // The first row of the result alone is used. A statement that returns no rows adds no
            // line to the list and is not an error.
            if (!result.rows.isEmpty()) {
                const DashRow row(result, 0);
                // These are columns of the definition, and their contents name columns of the
                // result. If indicator_daily_field holds SALES, the daily figure is the SALES
                // column of the indicator's own result.
                static const char* const names[4] = {"indicator_daily_field", "indicator_mtd_field",
                                                     "indicator_ytd_field", "indicator_lytd_field"};
                for (int f = 0; f < 4; ++f) {
                    QString field;
                    if (!step([&] { field = def.optText(QLatin1String(names[f])); })) return false;
                    // A figure without a column name is left out and later shown as a blank. A
                    // name that the result does not have raises error 3265.
                    if (!field.isEmpty() && !step([&] { figures[f] = kpiFigure(row.value(field), format); }))
                        return false;
                }
                // An empty caption becomes a single blank, while a null one is passed on as null.
                // Figures that are still empty become a blank too, whether their column name was
                // missing or their value was an empty text.
                QVariant shown = caption;
                if (!caption.isNull() && captionText.isEmpty()) shown = QStringLiteral(" ");
                for (QString& fig : figures)
                    if (fig.isEmpty()) fig = QStringLiteral(" ");
                if (!step([&] {
                        ReportRecord& rec = list->addRecord();
                        rec.item(0).value = shown;
                        if (!drill.isEmpty())
                            rec.item(0).tooltip = QStringLiteral("Click to drill down on ") + dashValueText(shown);
                        // Figures 0 to 3 go to items 1 to 4, in the order of the captions set
                        // above: Daily, Monthly, This Year, Last Year. Changing names or captions
                        // means changing both.
                        for (int f = 0; f < 4; ++f) rec.item(f + 1).value = figures[f];
                        rec.item(5).value = drill;
                    }))
                    return false;
            }
        }
        if (!step([&] { logLine(QStringLiteral(" KPI ") + captionText + QStringLiteral(" completed. ")); })) return false;
    }
    // 8 to 10
    if (!close(c)) return false;
    if (!step([&] { list->populate(); })) return false;
    return step([] { logLine(QStringLiteral(" KPI Load Completed. ")); });
}

}  // namespace

void dash::loadStart() {
    TimingLog(" Dashboard Load started. ");
    status(QStringLiteral("Loading Dashboard..."));
    DoEvents();
}

// Prepares what the sections depend on, then runs them in turn. The order matters: the statements
// bind the operator code, and the shortcut query chooses its sort column by hostversion, so both
// must be set first. The argument is not used, so a refresh loads the same sections as the first
// call.
void dash::loadData(int) {
    EMULMAIN& e = emul();
    // 3. the dashboard is off
    if (e.dashdefault == 0) return;

    Operation op(QStringLiteral("dashload"));
    // An error that mentions ODBC, unless it also contains 1401032, switches the dashboard off:
    // dashdefault becomes 0, and later calls return at the top until it is set again. Other errors
    // are reported and leave dashdefault alone.
    op.handle([&e](const AppError& err) {
        if (err.description.contains(QLatin1String("ODBC")) && !err.description.contains(QLatin1String("1401032"))) {
            MsgBox(QStringLiteral("ODBC Error ") + err.description + QStringLiteral(", Dashboard functions turned off."));
            e.dashdefault = 0;
            return Recovery::End;
        }
        return Recovery::Report;
    });
    Loader load(op);
    // 4. the ODBC set-up
    int ready = 0;
    if (!load.step([&] { ready = Checkodbc(e.reportsfolder); })) return;
    if (ready == 0) {
        MsgBox(kOdbcOff);
        e.dashdefault = 0;
        return;
    }
    // 5. the operator code
    if (e.operatorcode.isEmpty()) {
        QString answer;
        if (!load.step([&] { answer = InputBox(QStringLiteral("Enter Operator Code:")); })) return;
        // An empty answer turns the dashboard off as well, since without an operator code the
        // statements would have nothing to select by.
        if (answer.isEmpty()) {
            MsgBox(kOdbcOff);
            e.dashdefault = 0;
            return;
        }
        // Kept in the shared state, so the next load finds the code and does not ask again.
        e.operatorcode = answer;
    }
    // 6. the host version level: the leading number, halves to even
    if (!load.step([&] { e.hostversion = CIntChecked(RoundHalfEven(Val(gethostversion()))); })) return;
    // 7. the sections
    if (!load.charts()) return;
    // Each section runs only if the one before it returned true, so the completed entry and the
    // closing status text below appear only after a load that went through to the end.
    if (!load.shortcuts()) return;
    if (!load.operatorReference()) return;
    if (!load.history()) return;
    if (!load.indicators()) return;
    if (!dash::loadTaskSection(op)) return;
    // 8
    load.step([] {
        TimingLog(" Dashboard Load completed. ");
        status(QStringLiteral("Completed Loading Dashboard."));
        DoEvents();
    });
}
