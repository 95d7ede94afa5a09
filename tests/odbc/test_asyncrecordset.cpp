// Background queries: the first pass, batches, completion, failures and replaced loads.
#include "odbctest.h"

#include "core/apperror.h"
#include "platform/odbc/asyncrecordset.h"
#include "support/fixtures.h"

#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QTimer>

namespace {

class AsyncTest : public OdbcTest {
protected:
    void SetUp() override {
        OdbcTest::SetUp();
        // GTEST_SKIP in the base returns only from the base's SetUp, so without this check the
        // inserts would run with no driver.
        if (IsSkipped()) return;
        QStringList s = {QStringLiteral("CREATE TABLE P (CODE TEXT, DESCR TEXT, PRICE REAL, N INTEGER)")};
        run(s);
        OdbcConnection c;
        c.open(login);
        // One transaction around all the inserts spares SQLite a commit for each of the 3000 rows.
        c.transaction();
        // Codes are padded to five digits so that text order is number order, which the query's >=
        // and ORDER BY rely on. Every tenth row has a null DESCR: row 0 is null, row 1 is P00001,
        // 1.25, 1.
        for (int i = 0; i < rows; ++i)
            c.exec(QStringLiteral("INSERT INTO P VALUES (?, ?, ?, ?)"),
                   {QStringLiteral("P%1").arg(i, 5, 10, QLatin1Char('0')),
                    i % 10 == 0 ? QVariant(QMetaType(QMetaType::QString)) : QVariant(QStringLiteral("Caf\u00e9 %1").arg(i)),
                    i + 0.25, i});
        c.commit();
    }
    void TearDown() override {
        // These settings are static and outlive the fixture, so they are put back here for the
        // tests that follow; gtest calls TearDown after a skipped SetUp too.
        AsyncRecordSet::setBatchRows(500, 5000);
        AsyncRecordSet::setColumnHook({});
        OdbcTest::TearDown();
    }
    static constexpr int rows = 3000;
    const QString sql = QStringLiteral("SELECT CODE AS \"Product\", DESCR, PRICE, N FROM P WHERE CODE >= ? ORDER BY CODE");
};

TEST_F(AsyncTest, FirstPassThenBatchesThenOneCompletion) {
    AsyncRecordSet::setBatchRows(50, 200);
    AsyncRecordSet rs;
    QSignalSpy appended(&rs, &AsyncRecordSet::rowsAppended);
    QSignalSpy complete(&rs, &AsyncRecordSet::fetchComplete);
    rs.open(login, sql, {QStringLiteral("P")});
    const int firstPass = rs.recordCount();
    EXPECT_GE(firstPass, 50);
    EXPECT_EQ(complete.count(), 0);  // never inside open()
    ASSERT_EQ(rs.columns().size(), 4);
    EXPECT_EQ(rs.columns()[0].name, QStringLiteral("Product"));
    EXPECT_EQ(rs.fieldIndex(QStringLiteral("price")), 2);

    ASSERT_TRUE(waitUntil([&] { return complete.count() == 1; }));
    EXPECT_FALSE(rs.fetching());
    EXPECT_EQ(complete.at(0).at(0).toInt(), AsyncRecordSet::StatusOK);
    ASSERT_EQ(rs.recordCount(), rows);
    // Each rowsAppended carries a start row and a count, and the start must equal the rows seen so
    // far. After a first pass of 50, a signal of (50, 200) moves sum to 250, where the next one
    // has to begin.
    int sum = firstPass;
    for (const QList<QVariant>& a : appended) {
        EXPECT_EQ(a.at(0).toInt(), sum);  // batches follow each other
        sum += a.at(1).toInt();
    }
    EXPECT_EQ(sum, rows);

    const RowStore& s = rs.rows();
    EXPECT_EQ(s.cell(0, 0), QByteArrayView("P00000"));
    // Rows 0 and 2990 are multiples of ten and so null, rows 1 and 2999 are not; checking both
    // ends shows that the null flags stay in step with the cells through all the appended batches.
    EXPECT_TRUE(s.isNull(0, 1));
    EXPECT_FALSE(s.isNull(1, 1));
    EXPECT_EQ(s.cell(1, 1), QByteArrayView("Caf\xe9 1"));  // Windows-1252 bytes
    EXPECT_EQ(s.cell(1, 2), QByteArrayView("1.25"));
    EXPECT_EQ(s.cell(2999, 3), QByteArrayView("2999"));
    EXPECT_TRUE(s.isNull(2990, 1));
    EXPECT_FALSE(s.isNull(2999, 1));
    QCoreApplication::processEvents();
    EXPECT_EQ(complete.count(), 1);
}

// A busy UI thread: while open() waits, the worker queues several batches, and the UI
// takes them all in one go. The first pass is every row in by the time open() returns;
// rowsAppended covers only the rows after it.
TEST_F(AsyncTest, BatchesQueuedDuringTheFirstPassBelongToIt) {
    AsyncRecordSet::setBatchRows(50, 50);
    AsyncRecordSet rs;
    QSignalSpy appended(&rs, &AsyncRecordSet::rowsAppended);
    QSignalSpy complete(&rs, &AsyncRecordSet::fetchComplete);
    QTimer::singleShot(0, [] { QThread::msleep(400); });  // runs inside open()'s wait
    rs.open(login, sql, {QStringLiteral("P")});
    // How many batches arrive during the sleep depends on timing, so the count is not pinned; only
    // the first pass and the signals after it must add up to 3000.
    const int firstPass = rs.recordCount();
    EXPECT_EQ(complete.count(), 0);
    ASSERT_TRUE(waitUntil([&] { return complete.count() == 1; }));
    int sum = firstPass;
    for (const QList<QVariant>& a : appended) {
        EXPECT_EQ(a.at(0).toInt(), sum);
        sum += a.at(1).toInt();
    }
    EXPECT_EQ(sum, rows);
    EXPECT_EQ(rs.recordCount(), rows);
}

TEST_F(AsyncTest, SmallResultCompletesAfterOpenReturns) {
    AsyncRecordSet rs;
    QSignalSpy complete(&rs, &AsyncRecordSet::fetchComplete);
    rs.open(login, sql, {QStringLiteral("P02998")});
    // P02998 and P02999 are the only codes from there on.
    EXPECT_EQ(rs.recordCount(), 2);
    EXPECT_EQ(complete.count(), 0);
    ASSERT_TRUE(waitUntil([&] { return complete.count() == 1; }));
    rs.open(login, sql, {QStringLiteral("Z")});  // no rows: the end is the first pass
    EXPECT_EQ(rs.recordCount(), 0);
    EXPECT_EQ(rs.columns().size(), 4);
    ASSERT_TRUE(waitUntil([&] { return complete.count() == 2; }));
}

TEST_F(AsyncTest, FailureBeforeAnyRowThrowsAndCompletesNothing) {
    AsyncRecordSet rs;
    QSignalSpy complete(&rs, &AsyncRecordSet::fetchComplete);
    try {
        rs.open(login, QStringLiteral("SELECT * FROM NO_SUCH_TABLE"));
        FAIL() << "no failure";
    } catch (const AppError& e) {
        EXPECT_EQ(e.number, errnum::AdoProviderError);
        EXPECT_TRUE(e.description.startsWith(QStringLiteral("ODBC error "))) << e.description.toStdString();
    }
    EXPECT_FALSE(rs.fetching());
    // A completion wrongly queued by the failed open would be delivered by these turns of the
    // event loop, before the count is read.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(complete.count(), 0);
}

TEST_F(AsyncTest, ReplacedOrClosedQueriesAreDropped) {
    // Batches of 20 split the 3000 rows into many deliveries, so the first query still has rows to
    // come when the second open replaces it.
    AsyncRecordSet::setBatchRows(20, 20);
    AsyncRecordSet rs;
    QSignalSpy complete(&rs, &AsyncRecordSet::fetchComplete);
    rs.open(login, sql, {QStringLiteral("P")});
    const quint64 first = rs.generation();
    rs.open(login, sql, {QStringLiteral("P02990")});
    EXPECT_NE(rs.generation(), first);
    ASSERT_TRUE(waitUntil([&] { return complete.count() >= 1; }));
    // Leaves time for a late completion of the replaced query to show up; the wait above ends at
    // the first completion, whichever query sent it.
    QTest::qWait(100);
    EXPECT_EQ(complete.count(), 1);
    // P02990 to P02999 are ten rows; any batch left over from the first query would raise the
    // count or change the first cell.
    EXPECT_EQ(rs.recordCount(), 10);
    EXPECT_EQ(rs.rows().cell(0, 0), QByteArrayView("P02990"));

    rs.open(login, sql, {QStringLiteral("P")});
    // Closing empties the record set at once, and the count staying at 1 after the wait shows that
    // the dropped query never reports completion.
    rs.close();
    EXPECT_EQ(rs.recordCount(), 0);
    QTest::qWait(200);
    EXPECT_EQ(complete.count(), 1);
    {
        // A record set destroyed while fetching: its batches go nowhere.
        AsyncRecordSet gone;
        gone.open(login, sql, {QStringLiteral("P")});
    }
    QTest::qWait(100);
}

TEST_F(AsyncTest, ColumnSeamAndStatementDelay) {
    AsyncRecordSet::setColumnHook([](QVector<OdbcColumn>& cols) {
        for (OdbcColumn& c : cols)
            if (c.name == QLatin1String("PRICE")) c.decimalDigits = 2;
    });
    // With a 5 ms timer, a 150 ms delay leaves room for about 30 ticks; the test asks for just
    // one, so a loaded machine does not fail it. The base TearDown sets the delay back to 0.
    odbc::setStatementDelay(150);
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(5);
    AsyncRecordSet rs;
    rs.open(login, sql, {QStringLiteral("P02999")});
    EXPECT_GT(ticks, 0);  // the UI thread went on while the statement waited
    ASSERT_EQ(rs.columns().size(), 4);
    EXPECT_EQ(rs.columns()[2].decimalDigits, 2);
    EXPECT_EQ(rs.columns()[0].decimalDigits, 0);
}

TEST(RowStore, AppendKeepsNullFlagsAcrossUnevenBatches) {
    RowStore a, b;
    a.reset(3);
    b.reset(3);
    for (int i = 0; i < 3; ++i) a.addCell(QByteArray::number(i), i == 1);  // 3 cells: not a byte boundary
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c) b.addCell(QByteArray::number(r * 10 + c), c == 2);
    // The 12 cells of b land after the 3 of a, so their flags must shift to start at cell 3. Row 4
    // of the result is row 3 of b: its column 1 holds 3 * 10 + 1 = 31 and its column 2 is null.
    a.append(b);
    ASSERT_EQ(a.rowCount(), 5);
    EXPECT_TRUE(a.isNull(0, 1));
    EXPECT_FALSE(a.isNull(0, 2));
    EXPECT_TRUE(a.isNull(4, 2));
    EXPECT_FALSE(a.isNull(4, 1));
    EXPECT_EQ(a.cell(4, 1), QByteArrayView("31"));
    RowStore c;
    c.reset(3);
    c.append(a);  // byte-aligned path
    // Here b starts at cell 15, again not a multiple of 8. The total is 27 cells in 9 rows, and
    // row 8 is b's last, beginning with 30.
    c.append(b);
    ASSERT_EQ(c.rowCount(), 9);
    EXPECT_TRUE(c.isNull(8, 2));
    EXPECT_EQ(c.cell(8, 0), QByteArrayView("30"));
}

}  // namespace
