// The sales history: its query, the typed and sorted fill, the filter, the record
// set's completion, drawing and picks; over record sets the tests complete themselves,
// and once over the real driver manager and SQLite ODBC driver on the test host's data.
#include "lookuptest.h"

#include "core/emulmain.h"
#include "core/prompter.h"
#include "dashboard/dashpanes.h"
#include "hostdb/hostdb.h"
#include "lookups/layoutsave.h"
#include "lookups/lookupcells.h"
#include "lookups/lookups.h"
#include "lookups/prodlookup.h"
#include "lookups/saleslookup.h"
#include "platform/commandbars/commandbars.h"
#include "platform/docking/dockmanager.h"
#include "platform/uniobjects/uniobjects.h"
#include "shell/dataform.h"
#include "shell/kez.h"

#include <QHeaderView>
#include <QTabWidget>
#include <QTest>

namespace {

constexpr char VM = char(253);

QByteArray values(std::initializer_list<const char*> v) {
    QList<QByteArray> parts;
    for (const char* s : v) parts << QByteArray(s);
    return parts.join(VM);
}

class SalesTest : public LookupTest {
protected:
    void SetUp() override {
        LookupTest::SetUp();
        if (IsSkipped()) return;
        emul().lookupcustomer = "C100";
        emul().layoutrecord = salesLayout();
    }

    // Product fields for the layout choice; the sales columns as the fake table has them.
    static QByteArray salesLayout(const char* lastSaleCaption = "LastSale") {
        UniDynArray l;
        l.SetField(1, "A_PROD_NO");
        l.SetField(2, "Product");
        l.SetField(5, values({"A_PROD_NO", "DESC_1", "DESC_2", "CURRENT_PRICE", "LAST_SALE_COST1", "LAST_SALE_DATE2",
                              "LAST_SALE_DATE1", "LAST_SALE_QTY1"}));
        l.SetField(6, values({"Product", "Description", "Description2", "Price", "Cost", lastSaleCaption, "Shipped",
                              "Available"}));
        l.SetField(7, values({"1500", "3200", "3200", "1500", "1500", "1500", "1500", "1000"}));
        l.SetField(8, values({"L", "L", "L", "R", "L", "L", "L", "R"}));
        l.SetField(10, values({"Product", "Description"}));
        return l.Text();
    }

    // Rows in fetch order: LastSale as text (M/d/yyyy, ISO, NULL, empty), Shipped as the
    // driver's date type, Cost with two decimals.
    static FakeTable salesRows() {
        FakeTable t;
        t.fields = {{"Product", 12, 0}, {"Description", 12, 0}, {"Description2", 12, 0}, {"Price", 8, 0},
                    {"Cost", 3, 2},     {"LastSale", 12, 0},    {"Shipped", 91, 0},      {"Available", 8, 0}};
        t.rows = {{"P1000", "WIDGET", "STEEL", "1234.5", "1234.5", "2/15/2024", "2024-02-15", "5"},
                  {"P2000", "PIPE", std::nullopt, "12 x", std::nullopt, "2024-03-01", std::nullopt, "0"},
                  {"P3000", "VALVE", "", std::nullopt, "", std::nullopt, "2023-12-02", "-1"},
                  {"P4000", "NUT", "a b", "", "0.5", "", "", "2"}};
        return t;
    }

    void load() {
        loadsales();
        yarprod_filtersales();
    }
    static ReportList* sales() { return dataform().Sales4Grid; }
    static QString cell(int row, int itemIndex) { return sales()->text(row, itemIndex); }
    static QStringList column(int itemIndex) {
        QStringList out;
        for (int r = 0; r < sales()->rowCount(); ++r) out << cell(r, itemIndex);
        return out;
    }
};

}  // namespace

TEST_F(SalesTest, QueryTextsAndTheBoundCustomer) {
    EMULMAIN& e = emul();
    UniDynArray l(salesLayout());
    // An empty field name takes no column; the next columns keep their own fields.
    l.SetField(5, values({"A_PROD_NO", "", "DESC_1"}));
    l.SetField(6, values({"Product", "Skipped", "Description"}));
    l.SetField(7, values({"1500", "9999", "3200"}));
    l.SetField(8, values({"L", "R", "R"}));
    const QByteArray select = "SELECT SALES_4_0.A_PROD_NO as \"Product\", SALES_4_0.DESC_1 as \"Description\" "
                              "FROM SALES_4 SALES_4_0 WHERE (SALES_4_0.A_CUST_NO LIKE ?)";
    const QByteArray history = " AND (SALES_4_0.PROD_HIST_FLAG = 'N')";
    struct Case {
        int level;
        QByteArray extra;
        QByteArray query;
    } cases[] = {
        {8, "", select + " "},
        {9, "", select + history + " "},
        {15, "AND SALES_4_0.VEND_NO = 'V100'", select + history + " AND SALES_4_0.VEND_NO = 'V100'"},
    };
    for (const Case& c : cases) {
        e.hostversion = c.level;
        l.SetValue(51, 1, c.extra);
        e.layoutrecord = l.Text();
        e.lookupcustomer = "c1'0%";  // lower case, a quote and a wildcard: bound, upper-cased
        loadsales();
        ASSERT_NE(lastSales(), nullptr);
        EXPECT_EQ(lastSales()->sql, c.query) << c.level;
        EXPECT_EQ(lastSales()->params, QList<QByteArray>{"C1'0%"});
    }
    // The columns: captions, pixels (1500 and 3200 twips), alignment.
    ASSERT_EQ(sales()->columnCount(), 2);
    EXPECT_EQ(sales()->column(1)->caption, "Description");
    EXPECT_EQ(sales()->column(0)->width, 100);
    EXPECT_EQ(sales()->column(1)->width, 213);
    EXPECT_EQ(sales()->column(1)->alignment, 2);
    EXPECT_EQ(sales()->noRowsText(), "No records available, please use the search function.");
    EXPECT_EQ(kez().message(), "Operator:REF001 Ready");
    EXPECT_EQ(e.salesloaded, 0);
    const QByteArray log = logText();
    EXPECT_TRUE(log.contains(" Sales SQL Command Started. \r\n"));
    EXPECT_TRUE(log.contains(QByteArray(" Sales SQL Command: " + cases[2].query + "\r\n")));

    // The pane's title names the customer; "9999999" names none, yet the query runs.
    showPane(ProdPaneId);
    e.lookupcustomer = "9999999";
    loadsales();
    EXPECT_TRUE(findPane(ProdPaneId)->title().startsWith("Product Lookup : "));
    EXPECT_TRUE(findPane(ProdPaneId)->title().endsWith(" Customer: "));
    EXPECT_EQ(lastSales()->params, QList<QByteArray>{"9999999"});
}

TEST_F(SalesTest, TypedCellsNewestSaleFirst) {
    salesFirst = salesRows();
    load();
    ASSERT_EQ(sales()->rowCount(), 4);
    // By "LastSale", newest first; rows without a date (NULL, empty) last, in fetch order.
    EXPECT_EQ(column(0), (QStringList{"P2000", "P1000", "P3000", "P4000"}));
    EXPECT_TRUE(sales()->header()->isSortIndicatorShown());
    EXPECT_EQ(sales()->header()->sortIndicatorSection(), 5);
    EXPECT_EQ(sales()->header()->sortIndicatorOrder(), Qt::DescendingOrder);

    const SalesGridStore& s = salesLookup().store;
    std::string scratch;
    // Right-aligned: the leading number; a NULL is 0, an empty text stays text.
    EXPECT_EQ(column(3), (QStringList{"12", "1234.5", "0", ""}));
    // Two decimals from the driver: drawn with them in the locale's form, searched as stored.
    EXPECT_EQ(column(4), (QStringList{"0.00", "1,234.50", "", "0.50"}));
    EXPECT_EQ(s.valueText(1, 4, scratch), "1234.5");
    EXPECT_EQ(s.tag(1, 4), "Cost| 2");
    EXPECT_EQ(s.tag(2, 4), "Cost| 0");  // an empty text takes no decimals
    EXPECT_EQ(s.tag(0, 4), "Cost| 2");  // a NULL is one blank, so it does
    // A NULL text is one blank; the driver's date type shows M/d/yyyy.
    EXPECT_EQ(column(2), (QStringList{" ", "STEEL", "", "a b"}));
    EXPECT_EQ(column(5), (QStringList{"2024-03-01", "2/15/2024", " ", ""}));
    EXPECT_EQ(column(6), (QStringList{" ", "2/15/2024", "12/2/2023", ""}));
    // "Available" coloured by its value.
    auto back = [](int row) {
        ReportModel* m = sales()->reportModel();
        return m->data(m->index(row, 7), Qt::BackgroundRole).value<QColor>();
    };
    EXPECT_EQ(back(0), QColor(255, 157, 157));
    EXPECT_EQ(back(1), QColor(169, 251, 159));
    EXPECT_EQ(back(2), QColor(255, 157, 157));
    EXPECT_FALSE(sales()->reportModel()->data(sales()->reportModel()->index(1, 0), Qt::BackgroundRole).isValid());

    // No "LastSale" column: the first column, descending.
    emul().layoutrecord = salesLayout("Sold");
    load();
    EXPECT_EQ(column(0), (QStringList{"P4000", "P3000", "P2000", "P1000"}));
    EXPECT_EQ(sales()->header()->sortIndicatorSection(), 0);
    // A "LastSale" column without text in any row sorts by the first column too.
    for (auto& r : salesFirst.rows) r[5] = "";
    emul().layoutrecord = salesLayout();
    load();
    EXPECT_EQ(column(0), (QStringList{"P4000", "P3000", "P2000", "P1000"}));
}

TEST_F(SalesTest, EmptyResultAndADateThatIsNone) {
    salesFirst.fields = salesRows().fields;
    load();
    EXPECT_EQ(sales()->rowCount(), 0);
    EXPECT_EQ(sales()->columnCount(), 8);
    EXPECT_EQ(sales()->noRowsText(), "No records available, please use the search function.");
    EXPECT_FALSE(sales()->header()->isSortIndicatorShown());

    // Text in "LastSale" that is no date: the fill reports it; Ignore keeps the row, unsorted.
    salesFirst = salesRows();
    salesFirst.rows[3][5] = "soon";
    prompts.expectMsg(QStringLiteral("ERROR 13 Type mismatch in yarprod_filtersales "), vbIgnore);
    load();
    EXPECT_EQ(column(0), (QStringList{"P2000", "P1000", "P3000", "P4000"}));
    EXPECT_EQ(cell(3, 5), "soon");
}

TEST_F(SalesTest, RowsAfterTheFillAndAFailedFetch) {
    EMULMAIN& e = emul();
    FakeTable all = salesRows();
    salesFirst = all;
    salesFirst.rows.resize(1);
    salesLater = all;
    salesLater.rows.erase(salesLater.rows.begin());
    load();
    EXPECT_EQ(sales()->rowCount(), 1);
    // The rest arrives: filled again, sorted and filtered by the boxes.
    setBarText(5, QStringLiteral("e"));  // "Description": WIDGET, PIPE, VALVE
    lastSales()->finish();
    EXPECT_EQ(column(0), (QStringList{"P2000", "P1000", "P3000"}));
    EXPECT_TRUE(logText().endsWith(" Sales Load Completed. \r\n"));

    // A later load replaces the record set: the old completion changes nothing.
    auto stale = lastSales()->fetchComplete;
    loadsales();
    yarprod_filtersales();
    e.salesloaded = 1;
    const QByteArray log = logText();
    stale(nullptr);
    EXPECT_EQ(logText(), log);

    // A fetch that ends in error: reported under loadsales, the history due again.
    prompts.expectMsg(QStringLiteral("ERROR -2147467259 ODBC error HY000: disk I/O error in loadsales "), vbIgnore);
    const AppError failure(-2147467259, QStringLiteral("ODBC error HY000: disk I/O error"));
    lastSales()->finish(&failure);
    EXPECT_EQ(e.salesloaded, 0);
    EXPECT_TRUE(logText().endsWith(" Sales Load Completed. \r\n"));

    // A query that cannot start: reported, the load still ends Ready with an empty grid.
    openFails = AppError(-2147467259, QStringLiteral("ODBC error 08001: refused"));
    prompts.expectMsg(QStringLiteral("ERROR -2147467259 ODBC error 08001: refused in loadsales "), vbIgnore);
    load();
    EXPECT_EQ(sales()->rowCount(), 0);
    EXPECT_EQ(kez().message(), "Operator:REF001 Ready");
}

// A fetch that completes while the fill's box is up fills the grid again inside it; the
// first fill then stops, reading nothing past the rows it was given.
TEST_F(SalesTest, AFillOvertakenWhileItsBoxIsUpStops) {
    const FakeTable all = salesRows();
    salesFirst = all;
    salesFirst.rows.resize(2);
    salesFirst.rows[1][5] = "soon";  // "LastSale" that is no date
    salesLater = all;
    salesLater.rows.erase(salesLater.rows.begin(), salesLater.rows.begin() + 2);
    for (int i = 0; i < 200; ++i) {
        auto row = all.rows[0];
        row[0] = "Q" + std::to_string(1000 + i);
        row[5] = "1/" + std::to_string(1 + i % 28) + "/2020";
        salesLater.rows.push_back(row);
    }
    prompts.expectMsg(QStringLiteral("ERROR 13 Type mismatch in yarprod_filtersales "), vbIgnore)
        .then([this] { lastSales()->finish(); })
        .expectMsg(QStringLiteral("ERROR 13 Type mismatch in yarprod_filtersales "), vbIgnore);
    load();
    EXPECT_TRUE(prompts.allAnswered());
    ASSERT_EQ(sales()->rowCount(), 204);
    // Newest first; the rows without a sale date last, in the order they came.
    EXPECT_EQ(cell(0, 0), "P1000");
    EXPECT_EQ(cell(1, 5), "1/28/2020");
    EXPECT_EQ(cell(201, 0), "P2000");
    EXPECT_EQ(cell(201, 5), "soon");
    EXPECT_EQ(cell(203, 0), "P4000");
}

// A width left empty in the layout is no number: reported.
TEST_F(SalesTest, AnEmptyColumnWidthIsReported) {
    UniDynArray l(salesLayout());
    l.SetValue(7, 2, "");
    emul().layoutrecord = l.Text();
    prompts.expectMsg(QStringLiteral("ERROR 13 Type mismatch in loadsales "), vbIgnore);
    loadsales();
    EXPECT_TRUE(prompts.allAnswered());
    EXPECT_EQ(sales()->columnCount(), 8);
}

// The sales grid's columns too are fixed, keep a width given to them, and are saved as shown.
TEST_F(SalesTest, ColumnWidthsStayAndAreSavedAsShown) {
    salesFirst = salesRows();
    load();
    QHeaderView* h = sales()->header();
    EXPECT_EQ(h->sectionResizeMode(2), QHeaderView::Fixed);
    h->resizeSection(2, 90);
    setBarText(5, QStringLiteral("e"));
    FilterSalesRows();
    EXPECT_EQ(h->sectionSize(2), 90);
    EXPECT_EQ(layoutLists(*sales()).widths.split(',').value(2), " 1350");
}

// A lookup that forgets its grid and takes it up again wires it once: one click, one pick.
TEST_F(SalesTest, AGridTakenUpAgainPicksOnce) {
    EMULMAIN& e = emul();
    salesFirst = salesRows();
    prodFirst = products({"P1000"});
    for (int i = 0; i < 3; ++i) {
        resetSalesLookup();
        resetProdLookup();
        e.prodloaded = 0;
        e.lookupcustomer = "9999999";
        prodload();
        e.lookupcustomer = "C100";
        e.layoutrecord = salesLayout();
        load();
    }
    e.DATAON = true;
    Dataform& d = dataform();
    for (ReportList* g : {sales(), d.prodgrid}) {
        showPane(ProdPaneId);
        d.ProdTab->setCurrentWidget(g);
        d.YarProdBox->resize(900, 400);
        d.ProdTab->resize(900, 360);
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->cellRect(0, 1).center());
        EXPECT_EQ(session.sent(), g == sales() ? "P2000\r" : "P1000\r");
    }
}

TEST_F(SalesTest, FilterSearchesEachBoxWhole) {
    salesFirst = salesRows();
    load();
    // "Description" covers Description and Description2; the text is one word, blank included.
    setBarText(5, QStringLiteral("A B"));
    FilterSalesRows();
    EXPECT_EQ(column(0), QStringList{"P4000"});
    setBarText(5, QStringLiteral("a+b"));
    FilterSalesRows();
    EXPECT_EQ(sales()->rowCount(), 0);
    // Boxes combine: "Product" and "Description".
    setBarText(5, QStringLiteral("e"));
    setBarText(3, QStringLiteral("p1"));
    FilterSalesRows();
    EXPECT_EQ(column(0), QStringList{"P1000"});
}

TEST_F(SalesTest, PicksByClickAndEnter) {
    EMULMAIN& e = emul();
    salesFirst = salesRows();
    load();
    showPane(ProdPaneId);
    Dataform& d = dataform();
    d.ProdTab->setCurrentWidget(d.Sales4Grid);
    d.YarProdBox->resize(900, 400);
    d.ProdTab->resize(900, 360);
    setBarText(3, QStringLiteral("p"));
    setBarText(17, QStringLiteral("C100"));
    e.skiplistclick = 0;

    // No data screen: nothing is sent, the pane stays, the boxes keep their text.
    e.DATAON = false;
    const QPoint second = sales()->cellRect(1, 3).center();
    QTest::mouseClick(sales()->viewport(), Qt::LeftButton, {}, second);
    EXPECT_EQ(session.sent(), "");
    EXPECT_FALSE(paneHidden(ProdPaneId));
    EXPECT_EQ(barText(3), "p");

    // A click anywhere on a row sends its first field and CR; the pane goes away, the
    // search boxes are emptied (not the customer box); the click guard stays as it was.
    e.DATAON = true;
    QTest::mouseClick(sales()->viewport(), Qt::LeftButton, {}, second);
    EXPECT_EQ(session.sent(), "P1000\r");
    EXPECT_TRUE(paneHidden(ProdPaneId));
    EXPECT_EQ(barText(3), "");
    EXPECT_EQ(barText(17), "C100");
    EXPECT_EQ(e.skiplistclick, 0);
    // A double-click picks once: its first click (press and release, then the double-click
    // press and its release).
    showPane(ProdPaneId);
    const QPoint first = sales()->cellRect(0, 2).center();
    QTest::mouseClick(sales()->viewport(), Qt::LeftButton, {}, first);
    showPane(ProdPaneId);
    QTest::mouseDClick(sales()->viewport(), Qt::LeftButton, {}, first);
    QTest::mouseRelease(sales()->viewport(), Qt::LeftButton, {}, first);
    EXPECT_EQ(session.sent(), "P2000\r");

    // Opened by the host: Enter on a row; the pane is made again with its title, closed.
    e.prodlookupmode = "M";
    showPane(ProdPaneId);
    findPane(ProdPaneId)->setTitle(QStringLiteral("Product Lookup : sales"));
    sales()->setCurrentIndex(sales()->reportModel()->index(2, 1));
    QTest::keyClick(sales(), Qt::Key_Return);
    EXPECT_EQ(session.sent(), "P3000\r");
    DockPane* after = findPane(ProdPaneId);
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(after->title(), "Product Lookup : sales");
    EXPECT_TRUE(after->closed());
    EXPECT_EQ(dashPanes().dockprod, after);
}

TEST_F(SalesTest, ThroughTheRealDriver) {
    EMULMAIN& e = emul();
    ASSERT_EQ(Checkodbc(QStringLiteral("\\\\REPORTS")), 1);
    setLookupRecordSetFactory(nullptr);
    // The host's layout: "LastSale" on a text column, the DATE column beside it, "Available".
    e.layoutrecord = hostRecord(QStringLiteral("LOOKUP.OPTIONS"), QStringLiteral("SALESOP")).trimmed();
    e.lookupcustomer = "c100";
    e.hostversion = 8;
    load();
    ASSERT_TRUE(waitUntil([this] { return logText().endsWith(" Sales Load Completed. \r\n"); }, 20000));
    // Level 8 keeps the history rows flagged "Y"; newest first by the text dates; the
    // NULL date last.
    EXPECT_EQ(column(0), (QStringList{"P1001", "P1000", "P2000", "P3000"}));
    EXPECT_EQ(column(6), (QStringList{"3/4/2024", "2/15/2024", "1/20/2024", " "}));
    const SalesGridStore& s = salesLookup().store;
    EXPECT_TRUE(s.fields()[6].dateType);
    EXPECT_FALSE(s.fields()[5].dateType);

    e.hostversion = 9;
    load();
    ASSERT_TRUE(waitUntil([this] { return logText().endsWith(" Sales Load Completed. \r\n"); }, 20000));
    EXPECT_EQ(column(0), (QStringList{"P1000", "P2000", "P3000"}));
    EXPECT_EQ(column(3), (QStringList{"100", "20", "2"}));
}

TEST(SalesDates, SerialDaysAndShownText) {
    struct Case {
        const char* text;
        std::optional<Currency> serial;  // days since 30 December 1899, in ten-thousandths
        const char* shown;               // as a date-typed field shows it
    } cases[] = {
        {"12/30/1899", 0, "12/30/1899"},
        {"1/1/1900", 2 * CurrencyUnit, "1/1/1900"},
        {"02/15/2024", 45337 * CurrencyUnit, "2/15/2024"},
        {"2024-02-15", 45337 * CurrencyUnit, "2/15/2024"},
        {"2024-02-15 12:00:00", 45337 * CurrencyUnit + CurrencyUnit / 2, "2/15/2024 12:00:00 PM"},
        {"2024-02-15T06:00", 45337 * CurrencyUnit + CurrencyUnit / 4, "2/15/2024 6:00:00 AM"},
        {"2/30/2024", std::nullopt, "2/30/2024"},
        {"13/1/2024", std::nullopt, "13/1/2024"},
        {"2/15/24", std::nullopt, "2/15/24"},
        {"2024-02-15 soon", std::nullopt, "2024-02-15 soon"},
        {" ", std::nullopt, " "},
        {"R5001", std::nullopt, "R5001"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(dateSerial(c.text), c.serial) << c.text;
        EXPECT_EQ(dateCellText(c.text), QByteArray(c.shown)) << c.text;
    }
}
