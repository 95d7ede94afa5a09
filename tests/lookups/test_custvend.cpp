// The customer and vendor lookups against the test host's gateway (layouts) with record
// sets the tests fill and complete themselves: query texts, full load against refill,
// the grid fill with its sort, cells and drawing, picks, and failures.
#include "lookuptest.h"

#include "core/apperror.h"
#include "core/emulmain.h"
#include "core/prompter.h"
#include "core/timinglog.h"
#include "dashboard/dashpanes.h"
#include "hostdb/hostdb.h"
#include "lookups/custlookup.h"
#include "lookups/lookuplayout.h"
#include "lookups/lookups.h"
#include "lookups/lookupsort.h"
#include "platform/commandbars/commandbars.h"
#include "platform/docking/dockmanager.h"
#include "platform/uniobjects/uniobjects.h"
#include "shell/dataform.h"
#include "shell/kez.h"

namespace {

CommandBar* custBar() { return dataform().YarCustBar->activeMenuBar(); }
CommandBar* vendBar() { return dataform().yarvendbar->activeMenuBar(); }

FakeTable customers(std::initializer_list<std::initializer_list<const char*>> rows) {
    FakeTable t;
    for (const char* n : {"Customer", "Name", "Address1", "City", "ST", "Zip", "Phone"})
        t.fields.push_back(OdbcColumn{QLatin1String(n), 12, 0});
    for (const auto& r : rows) {
        std::vector<std::optional<std::string>> row;
        for (const char* c : r) row.push_back(c ? std::optional<std::string>(c) : std::nullopt);
        while (row.size() < 7) row.push_back("x");
        t.rows.push_back(row);
    }
    return t;
}

class CodeLookupTest : public LookupTest {
protected:
    void SetUp() override {
        LookupTest::SetUp();
        if (IsSkipped()) return;
        resetCodeLookups();
        EMULMAIN& e = emul();
        e.custloaded = e.vendloaded = 0;
        e.custlookupmode.clear();
        e.vendlookupmode.clear();
        e.custsortorder.clear();
        for (CommandBar* b : {custBar(), vendBar()}) {
            for (int p = 3; p <= 15; p += 2) b->control(p)->setText(QString());
            b->control(17)->setChecked(false);
        }
        custFirst = customers({{"C300", "CORNER SUPPLY"}, {"C100", "ACME PLUMBING"}, {"c200", "BAKER"}});
        vendFirst = customers({{"V200"}, {"V100"}});
        vendFirst.fields[0].name = QStringLiteral("Vendor");
    }
    void TearDown() override {
        resetCodeLookups();
        LookupTest::TearDown();
    }
    FakeRecordSet* last(const char* table) const {
        for (auto it = made.rbegin(); it != made.rend(); ++it)
            if ((*it)->sql.contains(table)) return *it;
        return nullptr;
    }
    ReportList* cgrid() const { return dataform().custgrid; }
    ReportList* vgrid() const { return dataform().vendgrid; }
    static QString cell(ReportList* g, int row, int itemIndex) {
        ReportModel* m = g->reportModel();
        return m->data(m->index(row, g->columnPosition(itemIndex)), Qt::DisplayRole).toString();
    }
    static QStringList column(ReportList* g, int itemIndex) {
        QStringList out;
        for (int r = 0; r < g->rowCount(); ++r) out << cell(g, r, itemIndex);
        return out;
    }
    // A record of the test host's file as a dynamic array's text (lines are attributes).
    QByteArray record(const char* id) {
        return hostRecord(QStringLiteral("LOOKUP.OPTIONS"), QLatin1String(id)).replace('\n', '\xfe');
    }
    QByteArray custop() { return record("CUSTOP"); }
};

}  // namespace

TEST_F(CodeLookupTest, QueryTexts) {
    const UniDynArray def(lookupDefaultLayoutText());
    EXPECT_EQ(planCodeQuery(CodeLookupKind::Customer, def, true).query,
              "SELECT CUST_MAST_0.A_CUST_NO as \"Customer\", CUST_MAST_0.NAME as \"Name\", CUST_MAST_0.ADR1 as "
              "\"Address1\", CUST_MAST_0.CITY as \"City\", CUST_MAST_0.STATE as \"ST\", CUST_MAST_0.ZIP as \"Zip\", "
              "CUST_MAST_0.PHONE as \"Phone\" FROM CUST_MAST CUST_MAST_0  ");
    const CodeQueryPlan vend = planCodeQuery(CodeLookupKind::Vendor, def, true);
    EXPECT_EQ(vend.columns.size(), 8u);
    EXPECT_TRUE(vend.query.startsWith("SELECT VEND_MAST_0.VEND_NO as \"Vendor\", "));
    EXPECT_TRUE(vend.query.endsWith("VEND_MAST_0.TEL_ as \"Phone\" FROM VEND_MAST VEND_MAST_0 "));

    // The host's layout: an empty field skipped (no item, no separator), "r" left, the
    // extra SQL only with the toggle.
    const UniDynArray l(custop());
    const CodeQueryPlan on = planCodeQuery(CodeLookupKind::Customer, l, true);
    EXPECT_EQ(on.query, "SELECT CUST_MAST_0.A_CUST_NO as \"Customer\", CUST_MAST_0.NAME as \"Name\", CUST_MAST_0.CITY "
                        "as \"City\", CUST_MAST_0.ZIP as \"Zip\" FROM CUST_MAST CUST_MAST_0  WHERE "
                        "CUST_MAST_0.STATE = 'IL'");
    EXPECT_TRUE(planCodeQuery(CodeLookupKind::Customer, l, false).query.endsWith("CUST_MAST_0  "));
    EXPECT_TRUE(planCodeQuery(CodeLookupKind::Vendor, l, true).query.endsWith("VEND_MAST_0 WHERE VEND_MAST_0.STATE = 'OH'"));
    ASSERT_EQ(on.columns.size(), 4u);
    EXPECT_EQ(on.columns[1].caption, "Name");
    EXPECT_FALSE(on.columns[2].right);  // "r"
    EXPECT_TRUE(on.columns[3].right);   // "R"
    EXPECT_EQ(on.sortCaption, "Customer");
}

TEST_F(CodeLookupTest, FullLoadThenRefillAndReloadForcesAFullLoad) {
    EMULMAIN& e = emul();
    UniDynArray l(custop());
    l.SetField(17, "1500\xfd" "9999\xfd" "3500\xfd" "1300\xfd" "1300");
    layout(l.Text());
    const qsizetype from = logText().size();
    CustLoad();
    FakeRecordSet* rs = last("CUST_MAST");
    ASSERT_NE(rs, nullptr);
    EXPECT_TRUE(rs->sql.endsWith("WHERE CUST_MAST_0.STATE = 'IL'"));  // every full load checks the toggle
    EXPECT_TRUE(custBar()->control(17)->checked());
    EXPECT_EQ(e.custloaded, 1);
    EXPECT_EQ(e.custsortcaption, "Customer");
    EXPECT_EQ(e.custsortorder, "ASC");
    // Widths 1500, 3500, 1300 twips: 100, 233, 87 pixels.
    EXPECT_EQ(cgrid()->column(0)->width, 100);
    EXPECT_EQ(cgrid()->column(1)->width, 233);
    EXPECT_EQ(cgrid()->column(2)->width, 87);
    // Sorted by the first caption, without case; cells by field.
    EXPECT_EQ(column(cgrid(), 0), (QStringList{"C100", "c200", "C300"}));
    EXPECT_EQ(cgrid()->noRowsText(), "No records available, please use the search function.");
    EXPECT_EQ(kez().message(), "Operator:REF001 Ready");
    // Nine captions: seven boxes, the empty third hidden alone; edits 75 wide.
    EXPECT_EQ(custBar()->control(2)->caption(), "Customer");
    EXPECT_EQ(custBar()->control(3)->caption(), "Filter Customer");
    EXPECT_EQ(custBar()->control(3)->width(), 75);
    EXPECT_FALSE(custBar()->control(6)->visible());
    EXPECT_FALSE(custBar()->control(7)->visible());
    EXPECT_TRUE(custBar()->control(15)->visible());
    EXPECT_EQ(custBar()->control(14)->caption(), "Box7");
    // Sizes: attribute 39/40, presets from 43 on (0 gives the default).
    EXPECT_EQ(e.custpanewidth, 9000);
    EXPECT_EQ(e.custpaneheight, 7000);
    EXPECT_EQ(e.presetwidth1, 1100);
    EXPECT_EQ(e.presetheight1, 500);
    EXPECT_EQ(findPane(CustPaneId)->minTrackSize(), QSize(9000, 7000));
    EXPECT_TRUE(findPane(CustPaneId)->title().startsWith("Customer Lookup : "));
    const QByteArray log = logText().mid(from);
    const QByteArray lines[] = {" Customer Load Started. \r\n", " Customer SQL Command Started. \r\n",
                                " Customer SQL Command: SELECT CUST_MAST_0.A_CUST_NO", " Customer Load Completed. \r\n"};
    qsizetype at = 0;
    for (const QByteArray& line : lines) {
        const qsizetype i = log.indexOf(line, at);
        EXPECT_GE(i, at) << line.constData();
        at = qMax(at, i);
    }

    // Loaded: an opening only fills again from the kept rows (sorted again, filtered).
    custBar()->control(3)->setText(QStringLiteral("c1"));
    const QByteArray before = logText();
    e.custsortorder = "DESC";
    CustLoad();
    EXPECT_EQ(logText(), before);  // no query, no status
    EXPECT_EQ(column(cgrid(), 0), (QStringList{"C100"}));
    custBar()->control(3)->setText(QString());
    FilterCustRows();
    EXPECT_EQ(column(cgrid(), 0), (QStringList{"C300", "c200", "C100"}));

    // The bar's reload (the loader and the fill): the toggle as the operator left it,
    // and the next opening is a full load again.
    custBar()->control(17)->setChecked(false);
    loadcust();
    filtercust_error();
    EXPECT_EQ(e.custloaded, 0);
    EXPECT_TRUE(last("CUST_MAST")->sql.endsWith(" FROM CUST_MAST CUST_MAST_0  "));
    CustLoad();
    EXPECT_EQ(e.custloaded, 1);
    EXPECT_EQ(logText().mid(before.size()).count(" Customer SQL Command Started. "), 2);
    EXPECT_TRUE(last("CUST_MAST")->sql.endsWith("'IL'"));
}

TEST_F(CodeLookupTest, VendorSideAndCompletion) {
    EMULMAIN& e = emul();
    vendLater = customers({{"V050"}});
    const qsizetype from = logText().size();
    vendLoad();
    EXPECT_EQ(e.vendloaded, 1);
    EXPECT_EQ(e.vendsortcaption, "Vendor");
    EXPECT_EQ(column(vgrid(), 0), (QStringList{"V100", "V200"}));
    EXPECT_EQ(vgrid()->columnCount(), 7);  // the host's DEFAULT
    // The vendor sort has no direction of its own.
    e.custsortorder = "DESC";
    filtervend_error();
    EXPECT_EQ(column(vgrid(), 0), (QStringList{"V100", "V200"}));
    // The rest of the rows arrive: the grid is filled again with all of them.
    last("VEND_MAST")->finish();
    EXPECT_EQ(column(vgrid(), 0), (QStringList{"V050", "V100", "V200"}));
    const QByteArray log = logText().mid(from);
    for (const char* line : {" Vendor Load Started. \r\n", " Vendor Load SQL Started. \r\n",
                             " Vendor Load SQL Command: SELECT VEND_MAST_0.VEND_NO as \"Vendor\"",
                             " Vendor Load Completed. \r\n", " Vendor SQL Command Completed. \r\n"})
        EXPECT_TRUE(log.contains(line)) << line;
    EXPECT_TRUE(findPane(VendPaneId)->title().startsWith("Vendor Lookup : "));
}

TEST_F(CodeLookupTest, CellsOfTheFill) {
    FakeTable t;
    t.fields = {{"Customer", 12, 0}, {"Qty", 12, 0}, {"Balance", 3, 2}, {"A|B", 3, 2}, {"Note", 12, 0}};
    t.rows = {{"K1", "12 x", "1234.5", "5", "n"},
              {"K2", std::nullopt, std::nullopt, std::nullopt, std::nullopt},
              {"K3", "", "", "", ""},
              {"K4", "abc", "-0.5", "1", "1234.5"}};
    custFirst = t;
    UniDynArray l(custop());
    l.SetField(15, "A_CUST_NO\xfdQTY\xfd" "BAL\xfdX\xfdNOTE");
    l.SetField(16, "Customer\xfdQty\xfd" "Balance\xfd" "A|B\xfdNote");
    l.SetField(17, "1500\xfd" "1500\xfd" "1500\xfd" "1500\xfd" "1500");
    l.SetField(18, "L\xfdR\xfdL\xfdL\xfdL");
    layout(l.Text());
    CustLoad();
    const CodeGridStore& s = codeLookup(CodeLookupKind::Customer).store;
    std::string scratch;
    // Right-aligned: the leading number; no number gives 0; scale stays 0.
    EXPECT_EQ(cell(cgrid(), 0, 1), "12");
    EXPECT_EQ(s.tag(0, 1), "Qty|0");
    EXPECT_EQ(cell(cgrid(), 3, 1), "0");
    // Scale 2: a number drawn with two decimals and the digit grouping; searched as stored.
    EXPECT_EQ(s.tag(0, 2), "Balance|2");
    EXPECT_EQ(cell(cgrid(), 0, 2), "1,234.50");
    EXPECT_EQ(s.valueText(0, 2, scratch), "1234.5");
    EXPECT_EQ(cell(cgrid(), 3, 2), "-0.50");
    // NULL: " ", which a numeric field takes as 0 (drawn 0.00); a text field keeps " ".
    EXPECT_EQ(cell(cgrid(), 1, 2), "0.00");
    EXPECT_EQ(cell(cgrid(), 1, 1), "0");
    EXPECT_EQ(cell(cgrid(), 1, 4), " ");
    EXPECT_EQ(s.tag(1, 4), "Note|0");
    // Empty and not NULL: empty text, scale 0, even where numbers go.
    EXPECT_EQ(cell(cgrid(), 2, 1), "");
    EXPECT_EQ(cell(cgrid(), 2, 2), "");
    EXPECT_EQ(s.tag(2, 2), "Balance|0");
    // A caption holding "|": the scale is read after the first one, so drawn as stored.
    EXPECT_EQ(s.tag(0, 3), "A|B|2");
    EXPECT_EQ(cell(cgrid(), 0, 3), "5");
    // Text with a number in a text field stays as written.
    EXPECT_EQ(cell(cgrid(), 3, 4), "1234.5");
}

// A fetch that completes while the fill's overflow box is up fills the grid again inside
// it; the first fill then stops and marks nothing of the new rows.
TEST_F(CodeLookupTest, AFillOvertakenWhileItsBoxIsUpStops) {
    UniDynArray l(custop());
    l.SetField(15, "A_CUST_NO\xfdQTY");
    l.SetField(16, "Customer\xfdQty");
    l.SetField(17, "1500\xfd" "1500");
    l.SetField(18, "L\xfdR");
    layout(l.Text());
    FakeTable t;
    t.fields = {{"Customer", 12, 0}, {"Qty", 12, 0}};
    t.rows = {{"K1", "1e+15"}};
    custFirst = t;
    t.rows.clear();
    for (int i = 0; i < 100; ++i) t.rows.push_back({"A" + std::to_string(100 + i), "7 units"});
    custLater = t;
    prompts.expectMsg(QStringLiteral("ERROR 6 Overflow in filtercust_error"), vbIgnore)
        .then([this] { last("CUST_MAST")->finish(); })
        .expectMsg(QStringLiteral("ERROR 6 Overflow in filtercust_error"), vbIgnore);
    CustLoad();
    EXPECT_TRUE(prompts.allAnswered());
    ASSERT_EQ(cgrid()->rowCount(), 101);
    EXPECT_EQ(cell(cgrid(), 0, 1), "7");
    EXPECT_EQ(cell(cgrid(), 100, 0), "K1");
    EXPECT_EQ(cell(cgrid(), 100, 1), "1e+15");
}

TEST_F(CodeLookupTest, SortAndItsFailures) {
    // Typed values: numbers by value, dates by day, nulls first; equal ones keep their order.
    RowStore rows;
    rows.reset(3);
    const char* data[][3] = {{"10", "2/1/2024", "b"}, {"9", "2024-01-15", "B"}, {nullptr, nullptr, "a"},
                             {"10", "12/31/2023", "b"}, {"-1", "1/15/2024 10:00", "A"}};
    for (const auto& r : data)
        for (const char* c : r) rows.addCell(c ? QByteArrayView(c) : QByteArrayView(), c == nullptr);
    const QVector<OdbcColumn> fields = {{"N", 8, 0}, {"D", 91, 0}, {"T", 12, 0}};
    EXPECT_EQ(sortedRows(rows, fields, 5, "N"), (std::vector<int>{2, 4, 1, 0, 3}));
    EXPECT_EQ(sortedRows(rows, fields, 5, "n DESC"), (std::vector<int>{0, 3, 1, 4, 2}));
    EXPECT_EQ(sortedRows(rows, fields, 5, "D"), (std::vector<int>{2, 3, 1, 4, 0}));
    EXPECT_EQ(sortedRows(rows, fields, 5, "T"), (std::vector<int>{2, 4, 0, 1, 3}));
    EXPECT_EQ(sortedRows(rows, fields, 3, ""), (std::vector<int>{0, 1, 2}));
    // A sort caption the set lacks: reported by the fill, which goes on in stored order.
    CustLoad();
    prompts.expectMsg(QStringLiteral("ERROR 3265 Item cannot be found in the collection corresponding to the "
                                     "requested name or ordinal. in filtercust_error"),
                      vbIgnore);
    emul().custsortcaption = "Nope";
    filtercust_error();
    EXPECT_TRUE(prompts.allAnswered());
    EXPECT_EQ(column(cgrid(), 0), (QStringList{"C300", "C100", "c200"}));
}

TEST_F(CodeLookupTest, AnEmptyResultKeepsTheSearchTexts) {
    custFirst.rows.clear();
    custBar()->control(3)->setText(QStringLiteral("zz"));
    CustLoad();
    EXPECT_EQ(cgrid()->rowCount(), 0);
    EXPECT_EQ(cgrid()->noRowsText(), "No records available, please use the search function.");
    EXPECT_EQ(custBar()->control(3)->text(), "zz");
    EXPECT_EQ(emul().custloaded, 1);
}

TEST_F(CodeLookupTest, FilterJudgesEachColumnAlone) {
    UniDynArray l(custop());
    l.SetField(20, "Name");  // one box over "Name", searching within
    l.SetField(21, "");
    layout(l.Text());
    custFirst = customers({{"K1", "ACME BOLT"}, {"K2", "ACME"}, {"K3", "BOLT"}});
    CustLoad();
    custBar()->control(3)->setText(QStringLiteral("acme+bolt"));
    FilterCustRows();
    EXPECT_EQ(column(cgrid(), 0), (QStringList{"K1"}));
    custBar()->control(3)->setText(QStringLiteral("acme bolt"));
    FilterCustRows();
    EXPECT_EQ(cgrid()->rowCount(), 3);
}

TEST_F(CodeLookupTest, PicksAndDoubleClicks) {
    EMULMAIN& e = emul();
    custFirst.rows.push_back(customers({{nullptr, "NO CODE"}}).rows[0]);
    CustLoad();
    showPane(CustPaneId);
    custBar()->control(5)->setText(QStringLiteral("e"));  // filters at once; every row matches

    // No data screen: a pick does nothing; the double-click sends "$C" and the code.
    e.DATAON = false;
    e.skiplistclick = 0;
    EXPECT_FALSE(custgrid_PickRow(1, 0));
    EXPECT_EQ(session.sent(), "");
    EXPECT_EQ(e.skiplistclick, 0);
    EXPECT_FALSE(paneHidden(CustPaneId));
    EXPECT_EQ(custBar()->control(5)->text(), "e");
    custgrid_DoubleClickRow(1, 0);
    EXPECT_EQ(session.sent(), "$CC100\r");

    // A data screen: the code and CR, the click guard, the pane closed, boxes emptied.
    e.DATAON = true;
    EXPECT_TRUE(custgrid_PickRow(1, 0));
    EXPECT_EQ(session.sent(), "C100\r");
    EXPECT_EQ(e.skiplistclick, 1);
    EXPECT_TRUE(paneHidden(CustPaneId));
    EXPECT_EQ(custBar()->control(5)->text(), "");
    EXPECT_EQ(dashPanes().dockcust, findPane(CustPaneId));
    // A NULL first field sends a blank.
    EXPECT_TRUE(custgrid_PickRow(0, 0));
    EXPECT_EQ(session.sent(), " \r");

    // Mode compared exactly: "m" only closes; "M" makes the pane again, twice, keeping the title.
    e.custlookupmode = "m";
    DockPane* before = findPane(CustPaneId);
    EXPECT_TRUE(custgrid_PickRow(2, 0));
    EXPECT_EQ(session.sent(), "c200\r");
    EXPECT_EQ(findPane(CustPaneId), before);
    e.custlookupmode = "M";
    before->setTitle(QStringLiteral("Customer Lookup : test"));
    for (int i = 0; i < 2; ++i) {
        showPane(CustPaneId);
        EXPECT_TRUE(custgrid_PickRow(2, 0));
        EXPECT_EQ(session.sent(), "c200\r");
        DockPane* after = findPane(CustPaneId);
        ASSERT_NE(after, nullptr);
        EXPECT_EQ(after->title(), "Customer Lookup : test");
        EXPECT_TRUE(after->closed());
        EXPECT_EQ(after->box(), dataform().yarcustbox);
        EXPECT_EQ(after->option(), 1);
        EXPECT_EQ(after->minTrackSize(), QSize(e.custpanewidth, e.custpaneheight));
        EXPECT_EQ(after->maxTrackSize(), QSize());
        EXPECT_EQ(dashPanes().dockcust, after);
    }

    // The vendor's pane gets its largest size as well.
    vendLoad();
    e.vendlookupmode = "M";
    EXPECT_TRUE(vendgrid_PickRow(0, 0));
    EXPECT_EQ(session.sent(), "V100\r");
    EXPECT_EQ(findPane(VendPaneId)->maxTrackSize(), QSize(1100, 600));
    EXPECT_EQ(findPane(VendPaneId)->minTrackSize(), QSize(e.vendpanewidth, e.vendpaneheight));
    e.DATAON = false;
    vendgrid_DoubleClickRow(1, 0);
    EXPECT_EQ(session.sent(), "$VV200\r");
}

TEST_F(CodeLookupTest, FailedFetchAndRefusedConnection) {
    EMULMAIN& e = emul();
    // A fetch that ends in error: reported under the loader, the lookup not loaded.
    CustLoad();
    ASSERT_EQ(e.custloaded, 1);
    prompts.expectMsg(QStringLiteral("ERROR -2147467259 ODBC error HY000: disk I/O error in loadcust "), vbIgnore);
    const AppError failure(-2147467259, QStringLiteral("ODBC error HY000: disk I/O error"));
    const qsizetype from = logText().size();
    last("CUST_MAST")->finish(&failure);
    EXPECT_TRUE(prompts.allAnswered());
    EXPECT_EQ(e.custloaded, 0);
    EXPECT_TRUE(logText().mid(from).contains(" Customer Load Completed. "));

    // A pane size beyond 16 bits: reported under the opening's own name (no blank after it).
    UniDynArray l(custop());
    l.SetField(39, "70000");
    layout(l.Text());
    e.custloaded = 0;
    e.custpanewidth = 0;
    prompts.expectMsg(QStringLiteral("ERROR 6 Overflow in CustLoad"), vbIgnore);
    CustLoad();
    EXPECT_TRUE(prompts.allAnswered());
    EXPECT_EQ(e.custloaded, 1);
    EXPECT_EQ(e.custpanewidth, 1100);  // kept 0, so preset 1; the height is still read
    EXPECT_EQ(e.custpaneheight, 7000);

    // The connection refused: the loader reports it, the fill finds no open record set.
    layout(custop());
    e.custloaded = 0;
    openFails = AppError(-2147467259, QStringLiteral("ODBC error 08001: refused"));
    prompts.expectMsg(QStringLiteral("ERROR -2147467259 ODBC error 08001: refused in loadcust "), vbIgnore);
    prompts.expectMsg(QStringLiteral(" in filtercust_error"), vbIgnore);
    prompts.expectMsg(QStringLiteral(" in filtercust_error"), vbIgnore);
    CustLoad();
    EXPECT_TRUE(prompts.allAnswered());
    EXPECT_EQ(cgrid()->rowCount(), 0);
    EXPECT_TRUE(findPane(CustPaneId)->title().startsWith("Customer Lookup : "));
}

namespace {
// 100,000 generated customers through the real driver manager and SQLite ODBC driver.
class LargeCustomerTest : public CodeLookupTest {
protected:
    QStringList hostArgs() const override { return {QStringLiteral("--lookup-rows"), QStringLiteral("100000")}; }
};
}  // namespace

TEST_F(LargeCustomerTest, EveryRowAtTheEndAndAFailedFetchReported) {
    EMULMAIN& e = emul();
    ASSERT_EQ(Checkodbc(QStringLiteral("\\\\REPORTS")), 1);
    setLookupRecordSetFactory(nullptr);
    const int total = 100000 + 3;
    CustLoad();
    EXPECT_EQ(e.custloaded, 1);
    EXPECT_GT(cgrid()->rowCount(), 0);
    EXPECT_LT(cgrid()->rowCount(), total);
    ASSERT_TRUE(waitUntil([&] { return cgrid()->rowCount() == total; }, 60000)) << cgrid()->rowCount();
    EXPECT_EQ(cell(cgrid(), 0, 0), "C100");
    EXPECT_EQ(cell(cgrid(), total - 1, 0), "D100000");
    custBar()->control(5)->setText(QStringLiteral("bolt+supply"));
    FilterCustRows();
    EXPECT_EQ(cgrid()->rowCount(), 10000);
    custBar()->control(5)->setText(QString());

    // The driver fails on a row far past the first pass: reported, not loaded, cut off.
    UniDynArray l(record("DEFAULT"));
    l.SetField(53, "WHERE abs(CASE WHEN CUST_MAST_0.A_CUST_NO = 'D090000' THEN -9223372036854775807 - 1 ELSE 1 END) > 0");
    layout(l.Text());
    e.custloaded = 0;
    prompts.expectMsg(QStringLiteral(" in loadcust "), vbIgnore);
    CustLoad();
    ASSERT_TRUE(waitUntil([&] { return prompts.allAnswered(); }, 60000))
        << logText().right(800).toStdString() << codeLookup(CodeLookupKind::Customer).rs->recordCount();
    EXPECT_EQ(e.custloaded, 0);
    EXPECT_LT(codeLookup(CodeLookupKind::Customer).rs->recordCount(), total);
}
