// The dashboard and the lookups against a real PostgreSQL server through psqlODBC: the
// test host's data loaded from its SQL fixture into a server of the test's own, and the
// file DSN the host hands out naming it. Skipped only when the server programs are not
// installed.
#include "gateway/fixture.h"
#include "lookuptest.h"
#include "pgserver.h"

#include "core/emulmain.h"
#include "core/prompter.h"
#include "dashboard/dashboard.h"
#include "dashboard/dashpanes.h"
#include "dashboard/tasks.h"
#include "hostdb/hostdb.h"
#include "lookups/custlookup.h"
#include "lookups/lookups.h"
#include "lookups/prodlookup.h"
#include "lookups/saleslookup.h"
#include "platform/odbc/odbcworker.h"
#include "platform/reportlist/reportlist.h"
#include "shell/dataform.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QFile>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include "qorbin_sourcedir.h"

namespace {

constexpr char FixtureDatabase[] = "kez_fixture";

// One server for the test program; the fixture is loaded once into a database that
// every test copies.
PgServer* sharedServer(QString* error) {
    static std::unique_ptr<PgServer> server;
    static QString failure;
    static bool tried = false;
    if (!tried) {
        tried = true;
        auto s = std::make_unique<PgServer>();
        QFile f(QStringLiteral(QORBIN_SOURCE_DIR "/tools/kezhost/data/gateway/kez.sql"));
        QByteArray sql;
        QString e;
        if (!s->start(&e)) {
            failure = e;
        } else if (!f.open(QIODevice::ReadOnly) ||
                   !kezhost::gateway::expandFixture(f.readAll(), kezhost::gateway::SqlEngine::Postgres,
                                                    QDate::currentDate(), &sql, &e)) {
            failure = QStringLiteral("the SQL fixture: ") + e;
        } else if (!s->psql(QStringLiteral("postgres"), QByteArray("CREATE DATABASE ") + FixtureDatabase, &e) ||
                   !s->psql(QLatin1String(FixtureDatabase), sql, &e)) {
            failure = e;
        } else {
            server = std::move(s);
            // Stopped while the application still runs.
            qAddPostRoutine([] { server.reset(); });
        }
    }
    *error = failure;
    return server.get();
}

class PostgresTest : public LookupTest {
protected:
    void SetUp() override {
        if (PgServer::binDir().isEmpty())
            GTEST_SKIP() << "the PostgreSQL server programs are not installed (scripts/deps installs postgresql)";
        LookupTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_FALSE(PgServer::odbcDriver().isEmpty()) << "psqlODBC is not installed (scripts/deps installs odbc-postgresql)";
        QString error;
        server = sharedServer(&error);
        ASSERT_NE(server, nullptr) << error.toStdString();
        static int databases = 0;
        database = QStringLiteral("kez_%1").arg(++databases);
        ASSERT_TRUE(server->psql(QStringLiteral("postgres"),
                                 "CREATE DATABASE " + database.toUtf8() + " TEMPLATE " + FixtureDatabase, &error))
            << error.toStdString();
        // The host hands out DSNs naming the server; the program fetches one as always.
        for (const char* name : {"KEZ.ODBC.DSN", "KEZ.ODBC.SHORT.DSN"})
            putRecord(QStringLiteral("FORM.ARCHIVE,REPORTS"), QLatin1String(name), server->dsnText(database));
        setLookupRecordSetFactory(nullptr);
        emul().reportsfolder = QStringLiteral("\\\\REPORTS");
        ASSERT_EQ(Checkodbc(emul().reportsfolder), 1);
        ASSERT_TRUE(QFile(emul().dsnfile).open(QIODevice::ReadOnly));
    }

    // A statement's rows through the program's own ODBC connection.
    OdbcRows query(const QString& sql, const QVariantList& params = {}) {
        OdbcConnection c;
        c.open(OdbcLogin{emul().dsnfile, emul().odbcuser, emul().odbcpassword});
        return c.query(sql, params);
    }
    static QStringList column(ReportList* g, int itemIndex) {
        QStringList out;
        ReportModel* m = g->reportModel();
        for (int r = 0; r < g->rowCount(); ++r)
            out << m->data(m->index(r, g->columnPosition(itemIndex)), Qt::DisplayRole).toString();
        return out;
    }

    PgServer* server = nullptr;
    QString database;
};

}  // namespace

// The whole dashboard load (every list from SELECT *, whose names the server gives in
// lower case), then a task added through the Tasks pane and deleted by its cell.
TEST_F(PostgresTest, DashboardLoadsAndATaskIsAddedAndDeleted) {
    EMULMAIN& e = emul();
    e.dashdefault = 1;
    e.operatorcode = QStringLiteral("OP1");
    dashload(-1);
    Dataform& d = dataform();
    EXPECT_EQ(e.dashdefault, 1);
    EXPECT_EQ(column(d.dashcutlist, 0), (QStringList{"OE", "IM;2", "AR"}));
    EXPECT_EQ(column(d.dashhistlist, 0), (QStringList{"OE", "IM"}));
    EXPECT_EQ(column(d.dashkeylist, 0), (QStringList{"Sales", "Margin"}));
    EXPECT_EQ(column(d.dashtasklist, TaskItem::Number), (QStringList{"0000031", "0000032", "0000033", "0000037", "0000038"}));
    EXPECT_EQ(e.operatorref, QStringLiteral("REF001"));

    // A task through the pane's entry row: the next number from the counter, a row in
    // the table, a line in the list.
    showPane(e.docktaskid);
    ReportList* list = d.dashtasklist;
    d.dashtaskframe->resize(900, 400);
    list->setGeometry(0, 40, 880, 300);
    QCoreApplication::processEvents();
    TaskPane& p = taskPane();
    const QString due = QDate::currentDate().addDays(3).toString(QStringLiteral("MM/dd/yyyy"));
    setDateBoxText(p.taskcalendar, due);
    p.tasktime->setEditText(QStringLiteral("09:00 am"));
    p.tasktext->setText(QStringLiteral("Call O'Brien"));
    QFocusEvent out(QEvent::FocusOut);
    QCoreApplication::sendEvent(p.tasktime, &out);
    ASSERT_TRUE(p.taskadd->isEnabled());
    p.taskadd->click();
    OdbcRows r = query(QStringLiteral("SELECT DESCRIPTION, DUE_DATE, START_TIME, OPERATOR FROM TASK_LISTS WHERE Z_ID = ?"),
                       {QStringLiteral("0000041")});
    ASSERT_EQ(r.rows.size(), 1);
    EXPECT_EQ(r.rows[0][0].toString(), QStringLiteral("Call O'Brien"));
    EXPECT_EQ(r.rows[0][1].toString(), due);
    EXPECT_EQ(r.rows[0][3].toString(), QStringLiteral("OP1"));
    EXPECT_EQ(query(QStringLiteral("SELECT COUNTER FROM TASK_COUNTER")).rows[0][0].toInt(), 42);
    const int row = findTaskRecord(*list, QStringLiteral("0000041"));
    ASSERT_GE(row, 0);

    // Deleted by its cell: gone from the list and the table.
    prompts.expectMsg(QStringLiteral("Task 0000041 has been deleted."));
    int shown = -1;
    for (int i = 0; i < list->rowCount(); ++i)
        if (list->recordOfRow(i) == row) shown = i;
    const QRect cell = list->cellRect(shown, TaskItem::Remove);
    ASSERT_TRUE(cell.isValid());
    QTest::mouseRelease(list->viewport(), Qt::RightButton, {}, cell.center());
    EXPECT_TRUE(prompts.allAnswered());
    EXPECT_EQ(findTaskRecord(*list, QStringLiteral("0000041")), -1);
    EXPECT_TRUE(query(QStringLiteral("SELECT Z_ID FROM TASK_LISTS WHERE Z_ID = ?"), {QStringLiteral("0000041")}).rows.isEmpty());
}

// Each lookup over the server: products, the customer's sales history (a DATE column,
// newest first), customers and vendors, all rows in once their fetches complete.
TEST_F(PostgresTest, EveryLookupFillsFromTheServer) {
    EMULMAIN& e = emul();
    e.lookupcustomer = "c100";  // matched in upper case
    prodload();
    ASSERT_TRUE(waitUntil([&] { return e.prodloaded == 1 && e.prodfetching == 0 && e.catfetching == 0; }, 30000));
    ASSERT_TRUE(waitUntil([&] { return salesLookup().store.recordCount() == 3; }, 30000));
    Dataform& d = dataform();
    EXPECT_EQ(column(d.prodgrid, 0), (QStringList{"P1000", "P1001", "P2000", "P3000"}));
    EXPECT_EQ(column(d.prodgrid, 3), (QStringList{"120", "80", "42", "0"}));  // "Available", right-aligned
    EXPECT_EQ(column(d.Sales4Grid, 0), (QStringList{"P1000", "P2000", "P3000"}));
    EXPECT_EQ(column(d.Sales4Grid, 4), (QStringList{"2/15/2024", "1/20/2024", " "}));
    EXPECT_TRUE(salesLookup().store.fields()[4].dateType);
    EXPECT_EQ(column(d.Sales4Grid, 3), (QStringList{"1.25", "4.1", "9.75"}));

    CustLoad();
    ASSERT_TRUE(waitUntil([&] { return codeLookup(CodeLookupKind::Customer).store.recordCount() == 3; }, 30000));
    EXPECT_EQ(column(d.custgrid, 0), (QStringList{"C100", "C200", "C300"}));
    EXPECT_EQ(column(d.custgrid, 1), (QStringList{"ACME PLUMBING", "BAKER HARDWARE", "CORNER SUPPLY"}));
    vendLoad();
    ASSERT_TRUE(waitUntil([&] { return codeLookup(CodeLookupKind::Vendor).store.recordCount() == 3; }, 30000));
    EXPECT_EQ(column(d.vendgrid, 0), (QStringList{"V100", "V200", "V300"}));
    EXPECT_EQ(column(d.vendgrid, 3), (QStringList{"GARY", "DAYTON", "TOLEDO"}));
}

// The user and the password reach the server as typed, also where they must be quoted.
// (psqlODBC takes braces around a user name as part of it; a user name that begins with
// "{" therefore cannot reach it in any standard form.)
TEST_F(PostgresTest, UserAndPasswordReachTheServerAsTyped) {
    struct Case {
        const char* user;
        const char* password;
    };
    QString error;
    for (const Case& c : {Case{"kez", "kezpw"}, Case{"o b", "p;w}d"}, Case{"k2", " {pw "}, Case{"k3", "{pw}"}}) {
        SCOPED_TRACE(c.user);
        const QString user = QString::fromLatin1(c.user), password = QString::fromLatin1(c.password);
        if (user != PgServer::user()) {
            QString quotedPw = password;
            quotedPw.replace(QLatin1Char('\''), QStringLiteral("''"));
            ASSERT_TRUE(server->psql(database, "CREATE ROLE \"" + user.toUtf8() + "\" LOGIN SUPERUSER PASSWORD '" +
                                                   quotedPw.toUtf8() + "'",
                                     &error))
                << error.toStdString();
        }
        OdbcConnection conn;
        conn.open(OdbcLogin{emul().dsnfile, user, password});
        const OdbcRows r = conn.query(QStringLiteral("SELECT current_user AS U"));
        ASSERT_EQ(r.rows.size(), 1);
        EXPECT_EQ(r.rows[0][0].toString(), user);
    }
    // A wrong password: refused, and the message does not carry it.
    OdbcConnection bad;
    try {
        bad.open(OdbcLogin{emul().dsnfile, QStringLiteral("kez"), QStringLiteral("wrong;pw")});
        ADD_FAILURE() << "a wrong password was taken";
    } catch (const AppError& err) {
        EXPECT_TRUE(err.description.contains(QLatin1String("password authentication failed"))) << err.description.toStdString();
        EXPECT_FALSE(err.description.contains(QLatin1String("wrong;pw")));
    }
}
