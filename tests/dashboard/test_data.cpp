// The dashboard's data over ODBC: a copy of the test host's gateway and database, the
// real driver manager and the SQLite ODBC driver, Dataform loaded.
#include "dashdatatest.h"

#include "commandbar/widgetcolors.h"
#include "commandbar/yarsettings.h"
#include "commands/reportform.h"
#include "commands/reports.h"
#include "core/debuglog.h"
#include "core/emulmain.h"
#include "core/prompter.h"
#include "core/timinglog.h"
#include "core/ui.h"
#include "dashboard/dashboard.h"
#include "dashboard/dashdata.h"
#include "dashboard/dashpanes.h"
#include "dashboard/taskedit.h"
#include "dashboard/tasks.h"
#include "link/kezlogin.h"
#include "platform/chart/chart.h"
#include "platform/commandbars/commandbars.h"
#include "platform/odbc/odbcworker.h"
#include "platform/reportlist/reportlist.h"
#include "platform/uniobjects/uniobjects.h"
#include "shell/dataform.h"
#include "shell/kez.h"
#include "support/kezhost_process.h"
#include "support/loopbackhost.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QLocale>
#include <QRegularExpression>
#include <QTest>

namespace {

const QString kOff = QStringLiteral("ODBC is not set up properly, Dashboard functions turned off.");

// --- the gate ------------------------------------------------------------------------------

TEST_F(DashData, GateOffRefusedOrWithoutOperatorLoadsNothing) {
    Dataform& d = dataform();
    const int columns = d.dashcutlist->columnCount();
    // Off: the start line alone, the status stays.
    emul().dashdefault = 0;
    EXPECT_EQ(load(QStringLiteral("OP1")), QStringList{QStringLiteral(" Dashboard Load started. ")});
    EXPECT_EQ(kez().message(), QStringLiteral("Loading Dashboard..."));
    EXPECT_EQ(d.dashcutlist->rowCount(), 0);

    // The ODBC set-up refused (the DSN cannot be written): the message, off.
    emul().dashdefault = 1;
    QDir().mkpath(emul().dsnfile);
    prompts.expectMsg(kOff);
    load(QStringLiteral("OP1"));
    EXPECT_EQ(emul().dashdefault, 0);
    QDir().rmdir(emul().dsnfile);

    // No operator code and an empty answer: the same message, no query.
    emul().dashdefault = 1;
    prompts.expectInput(QStringLiteral("Enter Operator Code:"), QString());
    prompts.expectMsg(kOff);
    EXPECT_EQ(load(QString()), QStringList{QStringLiteral(" Dashboard Load started. ")});
    EXPECT_EQ(emul().dashdefault, 0);

    // An answer becomes the operator code; a refresh adds no column. "Refresh Dashboard"
    // chosen while the load waits for the answer is refused: never Ready before the end.
    emul().dashdefault = 1;
    emul().operatorcode.clear();
    prompts.expectInput(QStringLiteral("Enter Operator Code:"), QStringLiteral("OP1")).then([&] {
        requireControl(*d.FKEYBAR, 1099)->execute();
        EXPECT_EQ(kez().message(), QStringLiteral("The dashboard is still loading: it was not refreshed."));
        EXPECT_NE(kez().pane(Kez::ProgressPane)->value(), 100);  // the progress timer stays below 75
        EXPECT_EQ(d.dashcutlist->rowCount(), 0);
    });
    dashload(-1);
    EXPECT_EQ(emul().operatorcode, QStringLiteral("OP1"));
    EXPECT_EQ(d.dashcutlist->columnCount(), columns);
    EXPECT_EQ(d.dashcutlist->rowCount(), 3);
    EXPECT_EQ(kez().message(), QStringLiteral("Completed Loading Dashboard."));
}

// --- the host version ----------------------------------------------------------------------

TEST_F(DashData, HostVersionOrdersShortcutsAndGatesHistory) {
    struct Case {
        const char* version;
        int level;
        const char* order;
        bool history;
    } cases[] = {
        {"6", 6, "SEQUENCE", false},   {"7", 7, "SORTSEQUENCE", false}, {"9", 9, "SORTSEQUENCE", false},
        {"10", 10, "SORTSEQUENCE", true}, {"6.5", 6, "SEQUENCE", false}, {"7.5", 8, "SORTSEQUENCE", false},
    };
    for (const Case& c : cases) {
        setVersion(c.version);
        const QStringList log = load(QStringLiteral("O'B"));
        EXPECT_EQ(emul().hostversion, c.level) << c.version;
        EXPECT_TRUE(log.contains(QStringLiteral(" Shortcut SQL Command: SELECT * FROM  OPERATOR_SHORTCUTS WHERE "
                                                "OPERATOR = ? ORDER BY ") + QLatin1String(c.order)))
            << c.version;
        EXPECT_EQ(log.contains(QStringLiteral(" Historyt Load started. ")), c.history) << c.version;
        // A quote in the operator code selects exactly its rows.
        EXPECT_EQ(column(dataform().dashcutlist, 0),
                  QLatin1String(c.order) == QLatin1String("SEQUENCE")
                      ? QStringList({QStringLiteral("15"), QStringLiteral("12;3"), QStringLiteral("16")})
                      : QStringList({QStringLiteral("16"), QStringLiteral("12;3"), QStringLiteral("15")}))
            << c.version;
        EXPECT_EQ(dataform().dashhistlist->rowCount(), c.history ? 2 : 0) << c.version;
    }
    // Not a number: level 0, and the history's own test fails through the reporter.
    setVersion("abc");
    prompts.expectMsg(QStringLiteral("ERROR 13 Type mismatch in dashload"), vbIgnore);
    const QStringList log = load(QStringLiteral("O'B"));
    EXPECT_EQ(emul().hostversion, 0);
    EXPECT_FALSE(log.contains(QStringLiteral(" Historyt Load started. ")));
    EXPECT_TRUE(log.contains(QStringLiteral(" Dashboard Load completed. ")));
}

// --- a whole load ----------------------------------------------------------------------------

TEST_F(DashData, LoadWritesItsTimingLinesInOrderAndFillsEachListOnce) {
    const QStringList expected = {
        QStringLiteral(" Dashboard Load started. "),
        QStringLiteral(" DashChart Query started. "),
        QStringLiteral(" DashChart Query SQL Command : SELECT * FROM  OPERATOR_DASHBOARD WHERE OPERATOR = ?"),
        QStringLiteral(" DashChart Load completed. "),
        QStringLiteral(" DashChart1 started. "),
        QStringLiteral(" DashChart1 SQL Command: SELECT MONTH_NAME, SALES FROM MONTHLY_SALES WHERE YEAR_NO = 2024 ORDER BY MONTH_NO"),
        QStringLiteral(" DashChart1 SQL Command2: SELECT MONTH_NAME, SALES FROM MONTHLY_SALES WHERE YEAR_NO = 2023 ORDER BY MONTH_NO"),
        QStringLiteral(" DashChart1 completed. "),
        QStringLiteral(" DashChart2 started at "),
        QStringLiteral(" DashChart2 SQL Command: SELECT PROD_CLASS, COUNT(*) AS ITEMS FROM PROD_MAST GROUP BY PROD_CLASS"),
        QStringLiteral(" DashChart2 completed. "),
        QStringLiteral(" Shortcut Load started. "),
        QStringLiteral(" Shortcut SQL Command: SELECT * FROM  OPERATOR_SHORTCUTS WHERE OPERATOR = ? ORDER BY SORTSEQUENCE"),
        QStringLiteral(" Shortcut Load completed. "),
        QStringLiteral(" Status Bar Load started. "),
        QStringLiteral(" Status Bar SQL Command: SELECT OPER_REF FROM  OPERATOR WHERE OPERATOR = ?"),
        QStringLiteral(" Status Bar Load completed. "),
        QStringLiteral(" Historyt Load started. "),
        QStringLiteral(" History SQL Command: SELECT * FROM  OPERATOR_HISTORY WHERE OPERATOR_HISTORY.OPERATOR = ?"),
        QStringLiteral(" History Load completed. "),
        QStringLiteral(" KPI Load started. <time>"),
        QStringLiteral(" KPI SQL Command: SELECT * FROM  OPERATOR_DASHBOARD_IND WHERE OPERATOR = ?"),
        QStringLiteral(" KPI Sales started. "),
        QStringLiteral(" KPI SalesSQL Command: SELECT 1520.5 AS DAILY, 24100.25 AS MTD, 36400 AS YTD, 31000 AS LYTD"),
        QStringLiteral(" KPI Sales completed. "),
        QStringLiteral(" KPI Margin started. "),
        QStringLiteral(" KPI MarginSQL Command: SELECT 0.24 AS DAILY, 0.27 AS MTD, 0.26 AS YTD, 0.25 AS LYTD"),
        QStringLiteral(" KPI Margin completed. "),
        QStringLiteral(" KPI Load Completed. "),
        QStringLiteral(" Task Load Started. "),
        QStringLiteral(" Task SQL Command: SELECT * FROM  TASK_LISTS WHERE OPERATOR = ? AND COMPLETE = 'N' "),
        QStringLiteral(" Task Load Completed. "),
        QStringLiteral(" Dashboard Load completed. "),
    };
    for (int round = 0; round < 2; ++round) {
        QStringList log = load(QStringLiteral("OP1"));
        // The indicator section's start line carries the time a second time.
        for (QString& l : log)
            if (l.startsWith(QLatin1String(" KPI Load started. ")) && l.size() > 19)
                l = QStringLiteral(" KPI Load started. <time>");
        EXPECT_EQ(log, expected) << log.join(u'\n').toStdString();
        Dataform& d = dataform();
        EXPECT_EQ(column(d.dashcutlist, 0), QStringList({QStringLiteral("OE"), QStringLiteral("IM;2"), QStringLiteral("AR")}));
        EXPECT_EQ(column(d.dashhistlist, 0), QStringList({QStringLiteral("OE"), QStringLiteral("IM")}));
        EXPECT_EQ(column(d.dashkeylist, 0), QStringList({QStringLiteral("Sales"), QStringLiteral("Margin")}));
        EXPECT_EQ(emul().operatorref, QStringLiteral("REF001"));
        EXPECT_EQ(kez().message(), QStringLiteral("Completed Loading Dashboard."));
    }
    // No password anywhere the load writes.
    EXPECT_FALSE(timingLogText().contains("kezpw"));
    for (const ScriptedPrompter::Shown& s : prompts.shown()) EXPECT_FALSE(s.text.contains(QLatin1String("kezpw")));
}

TEST_F(DashData, ShortcutOperatorAndHistoryRecords) {
    load(QStringLiteral("O'B"));
    Dataform& d = dataform();
    ReportList* cuts = d.dashcutlist;
    ASSERT_EQ(cuts->rowCount(), 3);  // null or empty description or menu: not listed
    EXPECT_EQ(column(cuts, 1), QStringList({QStringLiteral("Sixteen"), QStringLiteral("Twelve Three"), QStringLiteral("Fifteen")}));
    const QColor alternate = cuts->itemAt(0, 2)->back;
    EXPECT_TRUE(alternate.isValid());
    EXPECT_EQ(cuts->itemAt(0, 1)->tooltip, QStringLiteral("Click to Execute Shortcut"));
    EXPECT_FALSE(cuts->itemAt(0, 1)->back.isValid());
    const char* tips[] = {"Remove Shortcut", "Move Up", "Move Down"};
    for (int i = 2; i <= 4; ++i) {
        EXPECT_EQ(cuts->itemAt(1, i)->value.toString(), QStringLiteral("12;3"));
        EXPECT_EQ(cuts->itemAt(1, i)->icon, i + 2);
        EXPECT_EQ(cuts->itemAt(1, i)->tooltip, QLatin1String(tips[i - 2]));
        EXPECT_EQ(cuts->itemAt(1, i)->back, alternate);
    }
    EXPECT_EQ(emul().operatorref, QStringLiteral("REFQ"));

    // History: "?" for an empty description, a null one stays empty; empty keys skipped.
    ReportList* hist = d.dashhistlist;
    EXPECT_EQ(column(hist, 0), QStringList({QStringLiteral("AA"), QStringLiteral("BB")}));
    EXPECT_EQ(column(hist, 1), QStringList({QStringLiteral("?"), QStringLiteral("<null>")}));
    EXPECT_EQ(hist->itemAt(0, 1)->tooltip, QStringLiteral("Click to Execute Menu"));
    EXPECT_EQ(column(hist, 2), QStringList({QStringLiteral("2024-03-02 08:00:00"), QStringLiteral("<null>")}));

    // No OPER_REF (null or empty): the operator code; no row at all: kept.
    load(QStringLiteral("OPK"));
    EXPECT_EQ(emul().operatorref, QStringLiteral("OPK"));
    load(QStringLiteral("OPL"));
    EXPECT_EQ(emul().operatorref, QStringLiteral("OPL"));
    load(QStringLiteral("OPX"));
    EXPECT_EQ(emul().operatorref, QStringLiteral("OPL"));
    EXPECT_EQ(cuts->rowCount(), 0);
}

// --- failures ----------------------------------------------------------------------------------

TEST_F(DashData, OdbcFailuresTurnTheDashboardOffOthersGoToTheReporter) {
    load(QStringLiteral("OP1"));
    sql({QStringLiteral("DROP TABLE OPERATOR_HISTORY")});
    prompts.expectMsg(QStringLiteral("ODBC Error ODBC error "));
    const QStringList log = load(QStringLiteral("OP1"));
    const ScriptedPrompter::Shown& shown = prompts.shown().back();
    EXPECT_TRUE(shown.text.contains(QLatin1String("OPERATOR_HISTORY"))) << shown.text.toStdString();
    EXPECT_TRUE(shown.text.endsWith(QLatin1String(", Dashboard functions turned off."))) << shown.text.toStdString();
    EXPECT_EQ(emul().dashdefault, 0);
    EXPECT_EQ(kez().message(), QStringLiteral("Loading History..."));
    EXPECT_FALSE(log.contains(QStringLiteral(" History Load completed. ")));
    EXPECT_FALSE(log.contains(QStringLiteral(" KPI Load Completed. ")));
    EXPECT_EQ(dataform().dashcutlist->rowCount(), 3);  // rows loaded before the failure stay
    EXPECT_EQ(dataform().dashkeylist->rowCount(), 2);  // the later sections did not run

    // "1401032" in the description: the common reporter; Ignore goes on.
    emul().dashdefault = 1;
    odbc::setStatementFault([](const QString& s) -> std::optional<AppError> {
        if (s.contains(QLatin1String("OPERATOR_SHORTCUTS")))
            return AppError(errnum::AdoProviderError, odbc::errorText(QStringLiteral("S1000"), QStringLiteral("[1401032] busy")));
        return std::nullopt;
    });
    sql({QStringLiteral("CREATE TABLE OPERATOR_HISTORY (OPERATOR TEXT, menu_hist TEXT, menu_hist_desc TEXT, menu_hist_time TEXT)")});
    prompts.expectMsg(QStringLiteral("ERROR -2147467259 ODBC error S1000: [1401032] busy in dashload"), vbIgnore);
    const QStringList log2 = load(QStringLiteral("OP1"));
    EXPECT_EQ(emul().dashdefault, 1);
    EXPECT_TRUE(log2.contains(QStringLiteral(" Dashboard Load completed. ")));
}

TEST_F(DashData, MissingFieldAndNullFormatGoToTheReporter) {
    // A field the indicator's result lacks: Retry asks again, Ignore leaves the figure blank.
    prompts.expectMsg(QStringLiteral("ERROR 3265 Item cannot be found in the collection corresponding to the "
                                     "requested name or ordinal. in dashload"),
                      vbRetry);
    prompts.expectMsg(QStringLiteral("ERROR 3265"), vbIgnore);
    load(QStringLiteral("OPKF"));
    ReportList* keys = dataform().dashkeylist;
    EXPECT_EQ(column(keys, 0), QStringList({QStringLiteral("Missing"), QStringLiteral("After")}));
    EXPECT_EQ(column(keys, 1), QStringList({QStringLiteral(" "), QStringLiteral("2")}));
    EXPECT_EQ(emul().dashdefault, 1);

    prompts.expectMsg(QStringLiteral("ERROR 94 Invalid use of Null in dashload"), vbIgnore);
    load(QStringLiteral("OPKN"));
    EXPECT_EQ(keys->rowCount(), 1);
}

// --- charts ----------------------------------------------------------------------------------

TEST_F(DashData, ChartsFromTheDefinition) {
    // Two definition rows: the second counts. Bars with two series and legends; a pie.
    load(QStringLiteral("OP1"));
    AxisChart* a1 = dash::axisChart(1);
    PieChart* p2 = dash::pieChart(2);
    EXPECT_FALSE(a1->isHidden());
    EXPECT_TRUE(dash::pieChart(1)->isHidden());
    EXPECT_EQ(a1->caption(), QStringLiteral("Sales by Month"));
    ASSERT_EQ(a1->seriesCount(), 2);
    EXPECT_EQ(a1->series(0).kind, AxisChart::Bar);
    EXPECT_EQ(a1->series(0).legend, QStringLiteral("This Year"));
    EXPECT_EQ(a1->series(1).legend, QStringLiteral("Last Year"));
    EXPECT_EQ(a1->series(0).values, QVector<double>({12100, 13900, 10400}));
    EXPECT_EQ(a1->categories(), QStringList({QStringLiteral("Jan"), QStringLiteral("Feb"), QStringLiteral("Mar")}));
    EXPECT_FALSE(p2->isHidden());
    EXPECT_EQ(p2->sliceCount(), 2);
    EXPECT_EQ(p2->backColor(), QColor(255, 239, 213));
    EXPECT_EQ(dash::chartDrillPath(1), QStringLiteral("\\\\REPORTS\\SALES.RPT"));

    // Lines with a second statement; an empty label skipped, an empty value 0; type "b"
    // runs its statement, draws nothing and keeps its drill path; chart 1's path stays.
    const QStringList log = load(QStringLiteral("OPL"));
    ASSERT_EQ(a1->seriesCount(), 2);
    EXPECT_EQ(a1->series(0).kind, AxisChart::Line);
    EXPECT_EQ(a1->series(0).lineSetting, 4);
    EXPECT_EQ(a1->series(0).labels, QStringList({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}));
    EXPECT_EQ(a1->series(0).values, QVector<double>({10, 0, 30.5}));
    EXPECT_EQ(a1->series(1).values.size(), 4);
    EXPECT_TRUE(dash::axisChart(2)->isHidden());
    EXPECT_TRUE(dash::pieChart(2)->isHidden());
    EXPECT_TRUE(log.contains(QStringLiteral(" DashChart2 completed. ")));
    EXPECT_EQ(dash::chartDrillPath(2), QStringLiteral("NODRILL.RPT"));
    EXPECT_EQ(dash::chartDrillPath(1), QStringLiteral("\\\\REPORTS\\SALES.RPT"));

    // Only chart 2, a pie: its second statement (a bad one) never runs.
    const QStringList log2 = load(QStringLiteral("OPK"));
    EXPECT_EQ(emul().dashdefault, 1);
    EXPECT_TRUE(a1->isHidden());
    EXPECT_FALSE(p2->isHidden());
    EXPECT_EQ(p2->sliceLabel(1), QStringLiteral("South"));
    EXPECT_EQ(p2->sliceValue(1), 60);
    EXPECT_FALSE(log2.join(u'\n').contains(QLatin1String("DashChart1")));

    // No definition row: the three definition lines and no chart.
    const QStringList log3 = load(QStringLiteral("OP2"));
    EXPECT_FALSE(log3.join(u'\n').contains(QLatin1String("DashChart1")));
    EXPECT_FALSE(log3.join(u'\n').contains(QLatin1String("DashChart2")));
    EXPECT_TRUE(a1->isHidden() && p2->isHidden());

    // A pie slice without a value: error 13, Ignore drops the slice.
    prompts.expectMsg(QStringLiteral("ERROR 13 Type mismatch in dashload"), vbIgnore);
    load(QStringLiteral("OPPIE"));
    EXPECT_EQ(dash::pieChart(1)->sliceCount(), 1);

    // A refused statement: the dashboard is turned off, the charts stay hidden.
    prompts.expectMsg(QStringLiteral("ODBC Error ODBC error "));
    load(QStringLiteral("OPBAD"));
    EXPECT_EQ(emul().dashdefault, 0);
    EXPECT_TRUE(a1->isHidden());
}

// --- key indicators ---------------------------------------------------------------------------

TEST_F(DashData, KeyIndicatorFiguresAndRows) {
    const QStringList log = load(QStringLiteral("OPK"));
    ReportList* keys = dataform().dashkeylist;
    // Empty statement: no row, but its completion line; three rows: the first counts.
    EXPECT_TRUE(log.contains(QStringLiteral(" KPI Skipped completed. ")));
    EXPECT_FALSE(log.contains(QStringLiteral(" KPI Skipped started. ")));
    EXPECT_EQ(column(keys, 0), QStringList({QStringLiteral("Money"), QStringLiteral("Rate"), QStringLiteral(" ")}));
    EXPECT_EQ(column(keys, 1), QStringList({QStringLiteral("$1,235"), QStringLiteral("26%"), QStringLiteral("1234.56")}));
    EXPECT_EQ(column(keys, 2), QStringList({QStringLiteral("$0"), QStringLiteral(" "), QStringLiteral("1234.56")}));
    EXPECT_EQ(column(keys, 3), QStringList({QStringLiteral("($2)"), QStringLiteral(" "), QStringLiteral(" ")}));
    EXPECT_EQ(column(keys, 4), QStringList({QStringLiteral(" "), QStringLiteral("26%"), QStringLiteral(" ")}));
    EXPECT_EQ(column(keys, 5), QStringList({QStringLiteral("IM;2"), QStringLiteral("\\\\REPORTS\\RATE.RPT"), QString()}));
    EXPECT_EQ(keys->itemAt(0, 0)->tooltip, QStringLiteral("Click to drill down on Money"));
    EXPECT_TRUE(keys->itemAt(2, 0)->tooltip.isEmpty());
    EXPECT_EQ(keys->column(0)->caption, QStringLiteral("Indicator"));
    EXPECT_EQ(keys->column(4)->caption, QStringLiteral("Last Year"));
    EXPECT_FALSE(keys->column(5)->visible);
    EXPECT_FALSE(keys->column(6)->visible);
}

TEST(KpiFigure, FormatsByLetter) {
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    struct Row {
        QVariant v;
        const char* format;
        const char* text;
    } rows[] = {
        {1234.56, "D", "$1,235"}, {QStringLiteral("1234.56"), "D", "$1,235"}, {2.5, "D", "$3"}, {-2.5, "D", "($3)"},
        {0.256, "P", "26%"},      {0.125, "P", "13%"},  {1234.56, "d", "1234.56"},   {1234.56, "", "1234.56"},
        {1e20, "", "1E+20"},      {QStringLiteral("abc"), "x", "abc"}, {QVariant(QMetaType(QMetaType::Double)), "D", " "},
    };
    for (const Row& r : rows) EXPECT_EQ(kpiFigure(r.v, QLatin1String(r.format)), QLatin1String(r.text)) << r.text;
    EXPECT_THROW(kpiFigure(QStringLiteral("abc"), QStringLiteral("D")), AppError);
    QLocale::setDefault(QLocale::c());
}

// --- tasks -------------------------------------------------------------------------------------

// The test host's tasks of OP1 are dated from the day its database was built: yesterday
// (status HOLD), tomorrow (NEW), today at 8:00am, no due date (empty, null), completed,
// an apostrophe, a line break, another operator's.
TEST_F(DashData, TaskLoadSkipsUndatedAndCompletedRowsAndMarksPastTasks) {
    const QDate today = QDate::currentDate();
    QDateTime now(today, QTime(8, 0, 0));
    setTaskClock([&now] { return now; });
    Dataform& d = dataform();
    ReportList* list = d.dashtasklist;
    taskPane().taskcalendar->setDate(today.addDays(-30));
    const QStringList log = load(QStringLiteral("OP1"));
    const qsizetype start = log.indexOf(QStringLiteral(" Task Load Started. "));
    ASSERT_GE(start, 0) << log.join(u'\n').toStdString();
    EXPECT_EQ(log.mid(start + 2, 2), QStringList({QStringLiteral(" Task Load Completed. "),
                                                  QStringLiteral(" Dashboard Load completed. ")}));

    // Captions 0 to 6; the key column keeps its own and stays unseen.
    QStringList captions;
    for (int i = 0; i < 8; ++i) captions << list->column(i)->caption;
    EXPECT_EQ(captions, QStringList({"Date", "Time", "Description", "Status", "Delete", "Outlook", "Task Number",
                                     "Column 7"}));
    EXPECT_EQ(list->column(TaskItem::Key)->width, 0);
    EXPECT_EQ(taskPane().taskcalendar->date(), today);

    const auto day = [&](int offset) { return today.addDays(offset).toString(QStringLiteral("MM/dd/yyyy")); };
    EXPECT_EQ(column(list, TaskItem::Number), QStringList({"0000031", "0000032", "0000033", "0000037", "0000038"}));
    EXPECT_EQ(column(list, TaskItem::Date), QStringList({day(-1), day(1), day(0), day(1), day(2)}));
    EXPECT_EQ(column(list, TaskItem::Time), QStringList({"09:00 am", " 2:30pm", "8:00am", "14:00", ""}));
    // Due yesterday: "Past" over the host's status, on the past colour; exactly 8:00 is not past.
    EXPECT_EQ(column(list, TaskItem::Status), QStringList({"Past", "NEW", "", "", ""}));
    EXPECT_EQ(list->itemAt(0, TaskItem::Status)->back, taskPastColor());
    EXPECT_FALSE(list->itemAt(1, TaskItem::Status)->back.isValid());
    EXPECT_EQ(list->text(3, TaskItem::Text), QStringLiteral("Ring O'Brien at the depot"));
    EXPECT_EQ(list->text(4, TaskItem::Text), QStringLiteral("Pallets\r\nsecond line"));
    // The key: 24-hour text gets 12 added; no start time counts as 8:00am.
    const QString y1 = today.addDays(1).toString(QStringLiteral("yyyyMMdd"));
    EXPECT_EQ(list->text(3, TaskItem::Key), y1 + QStringLiteral("2600"));
    EXPECT_EQ(list->text(4, TaskItem::Key), today.addDays(2).toString(QStringLiteral("yyyyMMdd")) + QStringLiteral("0800"));
    // The decorations of a loaded record.
    const ReportItem* remove = list->itemAt(1, TaskItem::Remove);
    EXPECT_EQ(remove->icon, 4);
    EXPECT_EQ(remove->tooltip, QStringLiteral("Remove Task"));
    EXPECT_EQ(remove->alignment, ReportList::IconAlignment);
    EXPECT_EQ(remove->back, backColor(yarSettings().ActiveDashcoloralt));
    EXPECT_EQ(list->itemAt(1, TaskItem::Export)->icon, 7);
    EXPECT_EQ(list->itemAt(1, TaskItem::Text)->tooltip, QStringLiteral("Click to Edit Task"));
    EXPECT_EQ(list->itemAt(1, TaskItem::Number)->tooltip, QStringLiteral("Click to Maintain Task in Kez."));

    // One second later today's task is past; a task the host completed is gone.
    now = QDateTime(today, QTime(8, 0, 1));
    sql({QStringLiteral("UPDATE TASK_LISTS SET COMPLETE = 'Y' WHERE Z_ID = '0000032'")});
    load(QStringLiteral("OP1"));
    EXPECT_EQ(column(list, TaskItem::Number), QStringList({"0000031", "0000033", "0000037", "0000038"}));
    EXPECT_EQ(column(list, TaskItem::Status), QStringList({"Past", "Past", "", ""}));

    // An operator without tasks: an empty list, the captions and today's date all the same.
    taskPane().taskcalendar->setDate(today.addDays(5));
    list->setColumnCaption(0, QStringLiteral("old"));
    load(QStringLiteral("OPK"));
    EXPECT_EQ(list->rowCount(), 0);
    EXPECT_EQ(list->column(0)->caption, QStringLiteral("Date"));
    EXPECT_EQ(taskPane().taskcalendar->date(), today);
    setTaskClock({});
}

TEST_F(DashData, TaskEditorSavesItsTaskAfterALoadMovedTheRows) {
    setTaskClock([] { return QDateTime(QDate::currentDate(), QTime(8, 0, 0)); });
    Dataform& d = dataform();
    ReportList* list = d.dashtasklist;
    load(QStringLiteral("OP1"));
    showPane(emul().docktaskid);
    d.dashtaskframe->resize(900, 400);
    list->setGeometry(0, 40, 880, 300);
    settle();
    // Opened on 0000037 (row 3); the host completes two tasks above it and a refresh runs.
    ASSERT_EQ(list->text(3, TaskItem::Number), QStringLiteral("0000037"));
    QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, list->cellRect(3, TaskItem::Text).center());
    taskedit* ed = taskeditForm();
    ASSERT_TRUE(ed->isVisible());
    sql({QStringLiteral("UPDATE TASK_LISTS SET COMPLETE = 'Y' WHERE Z_ID IN ('0000031', '0000032')")});
    load(QStringLiteral("OP1"));
    ASSERT_EQ(list->text(1, TaskItem::Number), QStringLiteral("0000037"));
    ASSERT_EQ(list->text(3, TaskItem::Number), QString());
    ed->tasktext->setText(QStringLiteral("Ring O'Brien at noon"));
    ed->tasktime->setEditText(QStringLiteral(" 12:00pm"));
    ed->tasksave->click();
    OdbcConnection c;
    c.open(DashConnectionString());
    const OdbcRows rows = c.query(QStringLiteral("SELECT Z_ID, DESCRIPTION, START_TIME FROM TASK_LISTS WHERE "
                                                 "DESCRIPTION LIKE 'Ring%' OR START_TIME = ' 12:00pm'"));
    ASSERT_EQ(rows.rows.size(), 1);
    EXPECT_EQ(rows.rows[0][0].toString(), QStringLiteral("0000037"));
    EXPECT_EQ(rows.rows[0][1].toString(), QStringLiteral("Ring O'Brien at noon"));
    EXPECT_EQ(list->text(1, TaskItem::Text), QStringLiteral("Ring O'Brien at noon"));
    EXPECT_EQ(list->text(1, TaskItem::Time), QStringLiteral(" 12:00pm"));
    setTaskClock({});
}

// --- the panes ---------------------------------------------------------------------------------

TEST_F(DashData, ChartPaneButtonsAndDrillDown) {
    Dataform& d = dataform();
    // Chart 2 lies over chart 1 until a button is used.
    EXPECT_TRUE(d.DashChart[1]->isVisible() && d.DashChart[2]->isVisible());
    const QObjectList order = d.DashChart[1]->parentWidget()->children();
    EXPECT_GT(order.indexOf(d.DashChart[2]), order.indexOf(d.DashChart[1]));
    CommandBarControl* one = requireControl(*d.chartbar, 1020);
    CommandBarControl* two = requireControl(*d.chartbar, 1021);
    chartbar_Execute(one);
    EXPECT_TRUE(d.DashChart[1]->isVisible());
    EXPECT_FALSE(d.DashChart[2]->isVisible());
    chartbar_Execute(two);
    chartbar_Execute(two);
    EXPECT_FALSE(d.DashChart[1]->isVisible());
    EXPECT_TRUE(d.DashChart[2]->isVisible());

    // No path: nothing. A path with "\": copied, the folder's ODBC set-up, the report.
    chartdrill_Click(1);
    EXPECT_TRUE(reports.isEmpty());
    putRecord(QStringLiteral("FORM.ARCHIVE,REPORTS"), QStringLiteral("SALES.RPT"), "report bytes");
    emul().commandarg = "Caption";
    dash::setChartDrillPath(1, QStringLiteral("\\\\REPORTS\\SALES.RPT"));
    chartdrill_Click(1);
    EXPECT_EQ(reports, QStringList{emul().workfolder + QStringLiteral("/SALES.RPT|Caption")});
    EXPECT_TRUE(QFile::exists(emul().workfolder + QStringLiteral("/SALES.RPT")));
    EXPECT_EQ(dash::chartDrillPath(1), QStringLiteral("\\\\REPORTS\\SALES.RPT"));  // the path is untouched

    // A folder the ODBC set-up refuses: no report, the pointer unchanged.
    reports.clear();
    putRecord(QStringLiteral("FORM.ARCHIVE,NOODBC"), QStringLiteral("X.RPT"), "report bytes");
    dash::setChartDrillPath(2, QStringLiteral("\\\\NOODBC\\X.RPT"));
    prompts.expectMsg(QString());
    chartdrill_Click(2);
    EXPECT_TRUE(reports.isEmpty());
    EXPECT_FALSE(d.testAttribute(Qt::WA_SetCursor));

    // The product's opener: the report kept as the current report, the report window
    // shown with the caption (it says that no engine can show it), the pointer back.
    dash::openReport = savedOpener;
    emul().commandarg = "Sales";
    chartdrill_Click(1);
    ReportForm* form = reportformIfLoaded();
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Sales"));
    ASSERT_TRUE(emul().crystalreport);
    EXPECT_FALSE(d.testAttribute(Qt::WA_SetCursor));
    delete form;
}

TEST_F(DashData, KeyIndicatorPaneDrillDownAndSettings) {
    LoopbackHost link;
    ASSERT_TRUE(link.link());
    load(QStringLiteral("OPK"));
    Dataform& d = dataform();
    ReportList* keys = d.dashkeylist;
    ASSERT_EQ(keys->rowCount(), 3);
    auto click = [&](int row, int button = 1) {
        const QRect r = keys->cellRect(row, 0);
        dashkeylist_MouseUp(button, r.center().x(), r.center().y());
    };
    EXPECT_EQ(keys->rowHeight ? keys->rowHeight(0) : 0, 24);

    // Away from a menu, a right click, a row without drill text: nothing.
    emul().MENUSON = false;
    click(0);
    emul().MENUSON = true;
    click(0, 2);
    click(2);
    EXPECT_EQ(link.sent(), QByteArray());

    // A text holding ";": sent unchanged with CR.
    click(0);
    QByteArray sent;
    waitUntil([&] { sent += link.sent(); return sent.contains('\r'); });
    EXPECT_EQ(sent, QByteArray("IM;2\r"));

    // Six characters: a host command too.
    keys->records().records[2].item(5).value = QStringLiteral("IMMENU");
    click(2);
    sent.clear();
    waitUntil([&] { sent += link.sent(); return sent.contains('\r'); });
    EXPECT_EQ(sent, QByteArray("IMMENU\r"));

    // A report path: the reports folder becomes its folder, checked, then opened.
    emul().commandarg = "Rate";
    click(1);
    EXPECT_EQ(emul().reportsfolder, QStringLiteral("\\\\REPORTS"));
    EXPECT_EQ(reports, QStringList{QStringLiteral("\\\\REPORTS\\RATE.RPT|Rate")});
    // Without "\": opened without the check; the folder stays.
    reports.clear();
    emul().reportsfolder = QStringLiteral("\\\\KEPT");
    keys->records().records[2].item(5).value = QStringLiteral("SALES.RPT");
    click(2);
    EXPECT_EQ(reports, QStringList{QStringLiteral("SALES.RPT|Rate")});
    EXPECT_EQ(emul().reportsfolder, QStringLiteral("\\\\KEPT"));

    // "Settings": at a menu the code after "001825"; off a menu the message.
    CommandBarControl* settings = requireControl(*d.dashkeybar, 1020);
    kezLogin().txtoperatorcode->setText(QStringLiteral("OPK"));
    dashkeybar_Execute(settings);
    sent.clear();
    waitUntil([&] { sent += link.sent(); return sent.count('\r') == 2; });
    EXPECT_EQ(sent, QByteArray("001825\rOPK\r"));
    kezLogin().txtoperatorcode->clear();
    dashkeybar_Execute(settings);
    sent.clear();
    waitUntil([&] { sent += link.sent(); return sent.count('\r') == 1; });
    EXPECT_EQ(sent, QByteArray("001825\r"));
    emul().MENUSON = false;
    prompts.expectMsg(QStringLiteral("You must be at the menu to change settings."));
    dashkeybar_Execute(settings);
    EXPECT_EQ(link.sent(), QByteArray());

    // The list's height follows its box above 400 twips and stays at or below.
    d.dashkey->resize(d.dashkey->width(), twipsToPixels(1000));
    dash::dashkeyResize();
    EXPECT_EQ(keys->height(), twipsToPixels(600));
    const int kept = keys->height();
    d.dashkey->resize(d.dashkey->width(), twipsToPixels(300));
    dash::dashkeyResize();
    EXPECT_EQ(keys->height(), kept);
}

}  // namespace
