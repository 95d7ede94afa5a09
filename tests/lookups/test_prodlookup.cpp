// The product lookup against the test host's gateway (layouts, prices) with record
// sets the tests complete themselves: loading and its races, the fill, the filter,
// prices and picks.
#include "lookuptest.h"
#include "support/fixtures.h"

#include "core/apperror.h"
#include "core/emulmain.h"
#include "core/prompter.h"
#include "dashboard/dashpanes.h"
#include "lookups/layoutsave.h"
#include "lookups/lookuplayout.h"
#include "lookups/lookups.h"
#include "lookups/prodlookup.h"
#include "platform/commandbars/commandbars.h"
#include "platform/docking/dockmanager.h"
#include "platform/uniobjects/uniobjects.h"
#include "shell/dataform.h"
#include "shell/kez.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QImage>
#include <QMdiSubWindow>
#include <QTabWidget>

namespace {
constexpr int Product = 0, Available = 3, Price = 4, GP = 5, Item = 6, Catalog = 7;

int countOf(const QByteArray& text, const QByteArray& what) { return int(text.count(what)); }
}  // namespace

TEST_F(LookupTest, FullLoadJoinsProductsAndCatalogue) {
    EMULMAIN& e = emul();
    e.operatorrecord = QByteArray(64, char(254)) + "Y";  // attribute 65: catalogue rows
    prodload();
    // The operator has no record of its own: the host's DEFAULT layout.
    EXPECT_EQ(UniDynArray(e.layoutrecord).Value(2, 5), "CalcPrice");
    ASSERT_NE(lastProd(), nullptr);
    ASSERT_NE(lastCat(), nullptr);
    EXPECT_TRUE(lastProd()->sql.contains("PROD_MAST_0.PRODUCT_FLG as \"ProductCatalog\""));
    EXPECT_EQ(e.catcolumn, 8);
    EXPECT_EQ(e.prodloaded, 0);
    EXPECT_EQ(kez().message(), "Loading Products in the background ...");
    EXPECT_EQ(grid()->rowCount(), 3);  // the first passes, before any completion
    EXPECT_EQ(grid()->noRowsText(), "No records available, please use the search function.");

    // Search boxes from attribute 10; the extra-SQL toggle checked by every full load.
    CommandBar* bar = dataform().YarProdBar->activeMenuBar();
    EXPECT_EQ(bar->control(4)->caption(), "Description");
    EXPECT_EQ(bar->control(5)->caption(), "Filter Description");
    EXPECT_FALSE(bar->control(12)->visible());
    EXPECT_FALSE(bar->control(15)->visible());
    EXPECT_TRUE(bar->control(20)->checked());
    EXPECT_TRUE(bar->control(19)->enabled());  // the layout has a price column

    // The product rows complete first: the catalogue still runs, so no refill.
    const QByteArray before = logText();
    lastProd()->finish();
    EXPECT_EQ(e.prodloaded, 1);
    EXPECT_EQ(countOf(logText().mid(before.size()), "starting filterprod."), 0);
    lastCat()->finish();
    EXPECT_EQ(grid()->rowCount(), 3);
    EXPECT_EQ(shown(2, Product), "C9000");
    EXPECT_EQ(tooltip(2, Product), "Catalog");
    EXPECT_EQ(tooltip(0, Product), "Product");
    EXPECT_EQ(back(0, Product), QColor(207, 234, 198));
    EXPECT_EQ(back(2, Catalog), QColor(248, 244, 209));
    EXPECT_EQ(kez().message(), "Operator:REF001 Ready");
    const QByteArray tail = logText().mid(before.size());
    for (const char* line : {" Completed Prod Load SQL Command. \r\n", " 2 records loaded.\r\n", " 2 records starting filterprod.",
                             " 3 records in prodgrid after filterprod .", " Completed Cat Load SQL Command. \r\n",
                             " 1 records loaded.\r\n"})
        EXPECT_TRUE(tail.contains(line)) << line;

    // Loaded: opening again queries nothing and writes nothing.
    const size_t sets = made.size();
    const QByteArray log = logText();
    prodload();
    EXPECT_EQ(made.size(), sets);
    EXPECT_EQ(logText(), log);
}

TEST_F(LookupTest, CompletionDuringTheLoadAndAReplacedRecordSet) {
    EMULMAIN& e = emul();
    completeAtOnce = true;  // a small table: complete while loadprod lets the loop run
    const qsizetype from = logText().size();
    prodload();
    EXPECT_EQ(e.prodloaded, 1);
    EXPECT_EQ(e.prodfetching, 0);
    EXPECT_EQ(kez().message(), "Operator:REF001 Ready");
    const QByteArray log = logText().mid(from);
    EXPECT_LT(log.indexOf(" Completed Prod Load SQL Command. "), log.indexOf(" Product Load completed. "));
    EXPECT_EQ(grid()->rowCount(), 2);

    // A second full load while the first still runs replaces its record set: the old
    // completion, should it still arrive, changes nothing.
    e.prodloaded = 0;
    completeAtOnce = false;
    prodload();
    auto oldCompletion = lastProd()->fetchComplete;
    prodFirst = products({"P7000"});
    prodload();
    oldCompletion(nullptr);
    EXPECT_EQ(e.prodloaded, 0);
    EXPECT_EQ(e.prodfetching, 1);
    lastProd()->finish();
    EXPECT_EQ(e.prodloaded, 1);
    EXPECT_EQ(shown(0, Product), "P7000");
}

TEST_F(LookupTest, FailuresOfTheQueries) {
    EMULMAIN& e = emul();
    // A fetch that ends in error: reported, not loaded, the status back to Ready.
    prodload();
    prompts.expectMsg(QStringLiteral("ERROR -2147467259 ODBC error HY000: disk I/O error in loadprod "), vbIgnore);
    const AppError failure(-2147467259, QStringLiteral("ODBC error HY000: disk I/O error"));
    lastProd()->finish(&failure);
    EXPECT_EQ(e.prodloaded, 0);
    EXPECT_EQ(e.prodfetching, 0);
    EXPECT_EQ(kez().message(), "Operator:REF001 Ready");

    // A query that never starts: the load says it goes on in the background.
    openFails = AppError(-2147467259, QStringLiteral("ODBC error 08001: refused"));
    prompts.expectMsg(QStringLiteral("ERROR -2147467259 ODBC error 08001: refused in loadprod "), vbIgnore);
    prodload();
    EXPECT_EQ(e.prodfetching, 1);
    EXPECT_EQ(e.prodloaded, 0);
    EXPECT_EQ(kez().message(), "Loading Products in the background ...");
}

// The catalogue fetch fails, or its query never starts: the grid gets every product
// row (not the first pass), and the lookup is not counted as loaded, so the next
// opening queries again.
TEST_F(LookupTest, AFailedCatalogueLeavesNoTruncatedListMarkedLoaded) {
    EMULMAIN& e = emul();
    e.operatorrecord = QByteArray(64, char(254)) + "Y";  // catalogue rows
    prodFirst = products({"P1000"});
    prodLater = products({"P2000", "P3000"});
    prodload();
    lastProd()->finish();
    EXPECT_EQ(grid()->rowCount(), 2);  // the first passes: the catalogue is still running
    prompts.expectMsg(QStringLiteral("ERROR -2147467259 ODBC error HY000: lost in loadprod "), vbIgnore);
    const AppError lost(-2147467259, QStringLiteral("ODBC error HY000: lost"));
    lastCat()->finish(&lost);
    EXPECT_TRUE(prompts.allAnswered());
    EXPECT_EQ(grid()->rowCount(), 4);
    EXPECT_EQ(shown(2, Product), "P3000");
    EXPECT_EQ(e.prodloaded, 0);
    auto loads = [this] { return countOf(logText(), " Start Prod Load SQL Command."); };
    int before = loads();
    prodload();
    EXPECT_EQ(loads(), before + 1);

    // A catalogue query that never starts holds nothing back.
    e.prodloaded = 0;
    catOpenFails = AppError(-2147467259, QStringLiteral("ODBC error 42P01: no CAT_MAST"));
    prompts.expectMsg(QStringLiteral("ERROR -2147467259 ODBC error 42P01: no CAT_MAST in loadprod "), vbIgnore);
    prodload();
    EXPECT_EQ(e.catfetching, 0);
    lastProd()->finish();
    EXPECT_EQ(grid()->rowCount(), 3);
    EXPECT_EQ(e.prodloaded, 0);
    EXPECT_EQ(kez().message(), "Operator:REF001 Ready");
    before = loads();
    prompts.expectMsg(QStringLiteral("ERROR -2147467259 ODBC error 42P01: no CAT_MAST in loadprod "), vbIgnore);
    prodload();
    EXPECT_EQ(loads(), before + 1);
}

// A number the currency type cannot hold, in a right-aligned column: the fill reports it
// under its own name and the cell keeps its text; drawing never throws.
TEST_F(LookupTest, NumbersBeyondTheCurrencyTypeAreReportedByTheFill) {
    prodFirst = products({"P1000", "P2000", "P3000"});
    prodFirst.rows[0][Available] = "1e+15";
    prodFirst.rows[1][Available] = "1234567890123456";  // a 16-digit code
    prompts.expectMsg(QStringLiteral("ERROR 6 Overflow in yarprod_filterprod "), vbRetry)
        .expectMsg(QStringLiteral("ERROR 6 Overflow in yarprod_filterprod "), vbIgnore)
        .expectMsg(QStringLiteral("ERROR 6 Overflow in yarprod_filterprod "), vbIgnore);
    prodload();
    EXPECT_TRUE(prompts.allAnswered());
    EXPECT_EQ(grid()->rowCount(), 3);
    EXPECT_EQ(shown(0, Available), "1e+15");
    EXPECT_EQ(shown(1, Available), "1234567890123456");
    EXPECT_EQ(shown(2, Available), "-3");
    // Every paint path of the grid, header and cells.
    showPane(ProdPaneId);
    grid()->resize(900, 300);
    EXPECT_FALSE(grid()->grab().isNull());
}

// The columns are fixed at the layout's widths; a width the grid is given stays through
// every repopulate, and the layout save reads the width that shows.
TEST_F(LookupTest, ColumnWidthsStayAndAreSavedAsShown) {
    prodload();
    QHeaderView* h = grid()->header();
    EXPECT_EQ(h->sectionResizeMode(1), QHeaderView::Fixed);
    EXPECT_EQ(h->sectionSize(1), 213);
    h->resizeSection(1, 150);
    setBarText(3, QStringLiteral("p"));
    FilterProdRows();
    EXPECT_EQ(h->sectionSize(1), 150);
    EXPECT_EQ(layoutLists(*grid()).widths.split(',').value(1), " 2250");
}

// The product lookup's box photographed at 1024x768 and 1920x1080 (under the build
// folder): the fixed columns at the layout's widths beside the bar.
TEST_F(LookupTest, PhotographTheProductBoxAtTwoSizes) {
    prodFirst = products({"P1000", "P2000", "P3000"});
    prodFirst.rows[0][Available] = "1234567.5";
    prodload();
    lastProd()->finish();
    showPane(ProdPaneId);
    // A floating pane is held within the room the main window gives the panes: give
    // it room for the larger photograph.
    const bool shown = kez().isVisible();
    kez().show();
    kez().resize(2400, 1500);
    if (QMdiSubWindow* sub = dataform().subWindow()) sub->showMaximized();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QCoreApplication::processEvents();
    for (const QSize size : {QSize(1024, 768), QSize(1920, 1080)}) {
        DockPane* pane = findPane(ProdPaneId);
        // The bounds the pane's loads and size presets left (from the tests before this
        // one, in one process) would hold the float to other sizes.
        pane->setMinTrackSize(QSize(0, 0));
        pane->setMaxTrackSize(QSize(5000, 5000));
        dataform().dockManager->floatPane(pane, 0, 0, size.width(), size.height());
        QCoreApplication::processEvents();
        const QImage shot = pane->grab().toImage();
        EXPECT_EQ(shot.size(), size);
        ASSERT_FALSE(shot.isNull());
        EXPECT_TRUE(shot.save(artifactPath(QStringLiteral("product-lookup-%1x%2.png").arg(size.width()).arg(size.height()))));
        EXPECT_EQ(grid()->header()->sectionSize(1), 213);
    }
    // Back in its place for the tests after this one.
    dataform().dockManager->dockPane(findPane(ProdPaneId), 1100, 600, DockManager::Right, nullptr);
    findPane(ProdPaneId)->close();
    if (!shown) kez().hide();
}

// A width left empty in the layout is no number: reported, as for the other grids.
TEST_F(LookupTest, AnEmptyColumnWidthIsReported) {
    UniDynArray l;
    l.SetField(1, "A_PROD_NO\xfd" "DESC_1");
    l.SetField(2, "Product\xfd" "Description");
    l.SetField(3, "1500\xfd");
    layout(l.Text());
    prompts.expectMsg(QStringLiteral("ERROR 13 Type mismatch in loadprod "), vbIgnore);
    prodload();
    EXPECT_TRUE(prompts.allAnswered());
    ASSERT_EQ(grid()->columnCount(), 3);  // the two and the filler
    EXPECT_EQ(grid()->column(0)->width, 100);
}

TEST_F(LookupTest, LayoutChoice) {
    struct Case {
        const char* name;
        std::function<void()> arrange;
        QByteArray expectBox;  // the message shown, "" none
        bool opens;
        QByteArray attr10;     // first search caption of the layout in use
    };
    const QByteArray defaultRecord = hostRecord(QStringLiteral("LOOKUP.OPTIONS"), QStringLiteral("DEFAULT"));
    const QByteArray noProd = hostRecord(QStringLiteral("LOOKUP.OPTIONS"), QStringLiteral("NOPRODOP"));
    const QByteArray click = hostRecord(QStringLiteral("LOOKUP.OPTIONS"), QStringLiteral("CLICKOP"));
    auto removeDefault = [&] { QFile::remove(account() + QStringLiteral("/LOOKUP.OPTIONS/DEFAULT")); };
    const std::vector<Case> cases = {
        {"own record", [&] { layout(click); }, "", true, "Product"},
        {"no record: DEFAULT", [] {}, "", true, "Product"},
        {"no product fields: DEFAULT", [&] { layout(noProd); }, "", true, "Product"},
        {"no record, no DEFAULT", removeDefault, "Invalid Lookup Options file.", false, ""},
        {"no product fields, no DEFAULT", [&] { layout(noProd); removeDefault(); }, "Invalid Lookup Options file.", false, ""},
        {"no file", [&] { QDir(account() + QStringLiteral("/LOOKUP.OPTIONS")).removeRecursively(); }, "", true, "Product"},
        {"host unreachable", [&] { login(QStringLiteral("limited"), QStringLiteral("limitedpw")); },
         "Error in Connect", true, "Product"},
    };
    const auto strict = prompts.onUnexpected;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EMULMAIN& e = emul();
        e.layoutrecord.clear();
        putRecord(QStringLiteral("LOOKUP.OPTIONS"), QStringLiteral("DEFAULT"), defaultRecord);
        QFile::remove(account() + QStringLiteral("/LOOKUP.OPTIONS/OP1"));
        login();
        c.arrange();
        QStringList boxes;
        prompts.onUnexpected = [&](const QString& t) { boxes << t; };
        bool opened = SelectLookupLayout();
        prompts.onUnexpected = strict;
        EXPECT_EQ(opened, c.opens);
        if (c.expectBox.isEmpty()) {
            EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'|').toStdString();
        } else {
            EXPECT_TRUE(boxes.join(u'|').contains(QString::fromLatin1(c.expectBox))) << boxes.join(u'|').toStdString();
        }
        if (c.opens) {
            EXPECT_EQ(UniDynArray(e.layoutrecord).Value(10, 1), c.attr10);
        }
    }
    // Host unreachable: the built-in default (eleven product columns, DEFAULT has its own).
    emul().layoutrecord.clear();
    login(QStringLiteral("limited"), QStringLiteral("limitedpw"));
    prompts.onUnexpected = [](const QString&) {};
    EXPECT_TRUE(SelectLookupLayout());
    prompts.onUnexpected = strict;
    EXPECT_EQ(UniDynArray(emul().layoutrecord).ValueCount(1), 11);
    EXPECT_EQ(UniDynArray(emul().layoutrecord).Value(1, 4), "DISCONTINUED");
}

TEST_F(LookupTest, CellsOfTheFill) {
    EMULMAIN& e = emul();
    // Fields as the driver describes them; the scale comes through the record set.
    FakeTable t;
    t.fields = {{"Product", 12, 0}, {"Qty", 3, 2}, {"Available", 8, 0}, {"CalcPrice", 12, 0}, {"Note", 12, 0}};  // Qty: 2 decimals
    t.rows = {{"A100", "3.456", "12 units", "A100", "x"},
              {"A200", std::nullopt, std::nullopt, std::nullopt, std::nullopt},
              {"A300", "", "abc", "A300", "5"}};
    prodFirst = t;
    UniDynArray l;
    l.SetField(1, "A_PROD_NO\xfdQTY\xfd" "CUM_AVAIL\xfd" "A_PROD_NO\xfdNOTE");
    l.SetField(2, "Product\xfdQty\xfd" "Available\xfd" "CalcPrice\xfdNote");
    l.SetField(3, "1500\xfd" "1500\xfd" "1500\xfd" "1500\xfd" "1500");
    l.SetField(4, "L\xfdL\xfdR\xfdR\xfdL");
    layout(l.Text());
    prodload();
    const ProdGridStore& s = prodLookup().store;
    std::string scratch;
    // Scale 2 of a left-aligned field: a number, drawn with two decimals, searched as stored.
    EXPECT_EQ(s.tag(0, 1).scale, "2");
    EXPECT_EQ(shown(0, 1), "3.46");
    EXPECT_EQ(s.valueText(0, 1, scratch), "3.456");
    // Right-aligned: the leading number; a null is empty text with scale 0.
    EXPECT_EQ(shown(0, 2), "12");
    EXPECT_EQ(shown(2, 2), "0");
    EXPECT_EQ(shown(1, 2), "");
    EXPECT_FALSE(s.isNumeric(1, 2));
    EXPECT_EQ(s.tag(1, 1).scale, "0");
    // Computed: "****" with the code in its tag; its column hidden without a customer.
    EXPECT_EQ(shown(0, 3), "****");
    EXPECT_EQ(s.tag(0, 3).computedText(), "CalcPrice|0|A100|");
    EXPECT_TRUE(grid()->isColumnHidden(grid()->columnPosition(3)));
    // "Available" colours by its value.
    EXPECT_EQ(back(0, 2), QColor(169, 251, 159));
    EXPECT_EQ(back(2, 2), QColor(255, 157, 157));
    // A filler column past the fields; no catalogue marker without the column.
    EXPECT_EQ(grid()->columnCount(), 6);
    EXPECT_EQ(tooltip(0, 0), "");

    // With prices on request the computed columns show without a customer.
    e.layoutrecord = l.Text() + QByteArray(32, char(254)) + "C";
    FilterProdRows();
    EXPECT_FALSE(grid()->isColumnHidden(grid()->columnPosition(3)));
}

TEST_F(LookupTest, FilterNarrowsTheGrid) {
    prodFirst = products({"P1000", "P2000", "Q1000"});
    prodload();
    setBarText(3, QStringLiteral("p"));  // "Product" matches from the start (mode "B")
    FilterProdRows();
    EXPECT_EQ(grid()->rowCount(), 2);
    setBarText(3, QStringLiteral("1000"));
    FilterProdRows();
    EXPECT_EQ(grid()->rowCount(), 0);
    setBarText(3, QString());
    setBarText(5, QStringLiteral("widget+3"));  // "Description" over Description and Description2
    FilterProdRows();
    ASSERT_EQ(grid()->rowCount(), 1);
    EXPECT_EQ(shown(0, Product), "Q1000");
}

TEST_F(LookupTest, PicksAndDoubleClicks) {
    EMULMAIN& e = emul();
    prodFirst = products({"P1000", "P2000"});
    auto noCode = prodFirst.rows[0];
    noCode[0] = std::nullopt;  // a product without a code
    prodFirst.rows.push_back(noCode);
    prodload();
    lastProd()->finish();
    showPane(ProdPaneId);
    // Texts every row matches ("Mfg" and "PC" boxes; each change filters at once), and
    // the customer box.
    setBarText(9, QStringLiteral("1"));
    setBarText(11, QStringLiteral("hw m"));
    setBarText(17, QStringLiteral("C100"));

    // No data screen: the pick sends nothing; the double-click sends "$P" and the code.
    e.DATAON = false;
    EXPECT_FALSE(prodgrid_PickRow(1, Product));
    prodgrid_DoubleClickRow(1, Product);
    EXPECT_EQ(session.sent(), "$PP2000\r");
    EXPECT_FALSE(paneHidden(ProdPaneId));
    EXPECT_EQ(barText(9), "1");

    // A data screen: the code and CR, the pane put away, the search boxes emptied.
    e.DATAON = true;
    EXPECT_TRUE(prodgrid_PickRow(1, Product));
    EXPECT_EQ(session.sent(), "P2000\r");
    EXPECT_TRUE(paneHidden(ProdPaneId));
    EXPECT_EQ(barText(9), "");
    EXPECT_EQ(barText(11), "");
    EXPECT_EQ(barText(17), "C100");  // the customer box is no search box

    // A code that is NULL sends CR alone.
    EXPECT_TRUE(prodgrid_PickRow(2, Product));
    EXPECT_EQ(session.sent(), "\r");

    // Opened by the host: the pane is made again with its title, and closed.
    e.prodlookupmode = "M";
    e.prodpanewidth = 640;
    e.prodpaneheight = 300;
    DockPane* before = findPane(ProdPaneId);
    before->setTitle(QStringLiteral("Product Lookup : test"));
    showPane(ProdPaneId);
    EXPECT_TRUE(prodgrid_PickRow(0, Product));
    EXPECT_EQ(session.sent(), "P1000\r");
    DockPane* after = findPane(ProdPaneId);
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(after->title(), "Product Lookup : test");
    EXPECT_TRUE(after->closed());
    EXPECT_EQ(after->box(), dataform().YarProdBox);
    EXPECT_EQ(after->option(), 1);
    EXPECT_EQ(dashPanes().dockprod, after);
}

TEST_F(LookupTest, PricesAsRowsAreDrawn) {
    EMULMAIN& e = emul();
    prodFirst = products({"P1000", "RPLUS", "RCOMMA", "REMPTY"});
    e.lookupcustomer = "C100";
    prodload();
    lastProd()->finish();

    // Toggle off: nothing asked, "****" kept.
    setToggle(19, false);
    EXPECT_EQ(shown(0, Price), "****");
    QCoreApplication::processEvents();
    EXPECT_EQ(priceCalls(), 0);

    // Toggle on: every computed cell asked once, after the drawing, per customer.
    setToggle(19, true);
    FilterProdRows();
    for (int row = 0; row < 4; ++row)
        for (int item : {Price, GP, Item}) shown(row, item);
    ASSERT_TRUE(waitUntil([&] { return shown(3, Item) != "****"; }));
    EXPECT_EQ(priceCalls(), 12);
    EXPECT_EQ((QStringList{shown(0, Price), shown(0, GP), shown(0, Item)}), (QStringList{"1.25", "32.5", "CW14"}));
    EXPECT_EQ((QStringList{shown(1, Price), shown(1, GP), shown(1, Item)}), (QStringList{"12.50", "31.2", "AB1"}));
    EXPECT_EQ((QStringList{shown(2, Price), shown(2, GP), shown(2, Item)}), (QStringList{"2", "50", "3"}));
    EXPECT_EQ((QStringList{shown(3, Price), shown(3, GP), shown(3, Item)}), (QStringList{"", "", ""}));
    EXPECT_EQ(back(0, Price), QColor(253, 249, 159));
    QCoreApplication::processEvents();
    EXPECT_EQ(priceCalls(), 12);  // drawn again: nothing asked
    EXPECT_TRUE(host.events().filter(QStringLiteral("PRICING.CALL")).join(u'\n').contains(QStringLiteral("C100")));

    // Another customer: asked again when drawn, once per cell.
    e.lookupcustomer = "C200";
    ASSERT_TRUE(waitUntil([&] { return shown(0, Item) == "BK-14"; }));
    auto c200 = [&] { return host.events().filter(QStringLiteral("1=\"C200\"")).size(); };
    for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
    const qsizetype asked = c200();
    EXPECT_GE(asked, 1);
    EXPECT_LE(asked, 12);
    for (int row = 0; row < 4; ++row) shown(row, Price);
    ASSERT_TRUE(waitUntil([&] { return shown(3, Price) == ""; }));
    for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
    EXPECT_LE(c200(), 12);
}

TEST_F(LookupTest, PricesOnRequest) {
    EMULMAIN& e = emul();
    layout(hostRecord(QStringLiteral("LOOKUP.OPTIONS"), QStringLiteral("CLICKOP")));
    e.lookupcustomer = "C100";
    prodload();
    lastProd()->finish();
    ASSERT_TRUE(dataform().YarProdBar->activeMenuBar()->control(19)->checked());  // attribute 36 "C"
    EXPECT_EQ(dataform().ProdTab->tabPosition(), QTabWidget::West);                 // attribute 35 "H"
    EXPECT_EQ(e.prodpanewidth, 1200);
    EXPECT_EQ(e.prodpaneheight, 2);  // "2.5": halves to even

    // Drawn: marked, nothing asked.
    EXPECT_EQ(shown(0, Price), "Click for Price");
    EXPECT_EQ(shown(0, GP), "*");
    EXPECT_EQ(tooltip(0, Price), "Click for Price");
    EXPECT_EQ(back(0, Price), QColor(211, 211, 211));
    QCoreApplication::processEvents();
    EXPECT_EQ(priceCalls(), 0);
    EXPECT_FALSE(prodgrid_PickRow(0, Price));  // a marked cell never picks

    // A release over a "*" cell only blocks the host screen's next click.
    kez().show();
    showPane(ProdPaneId);
    dataform().ProdTab->setCurrentIndex(0);
    grid()->resize(900, 300);
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    QRect gpCell = grid()->cellRect(0, GP);
    ASSERT_TRUE(gpCell.isValid());
    e.skiplistclick = 0;
    prodgrid_MouseUp(Qt::LeftButton, 0, gpCell.center().x(), gpCell.center().y());
    EXPECT_EQ(e.skiplistclick, 1);
    EXPECT_EQ(priceCalls(), 0);

    // A click on the price asks once and fills the row.
    const QRect priceCell = grid()->cellRect(0, Price);
    prodgrid_MouseUp(Qt::LeftButton, 0, priceCell.center().x(), priceCell.center().y());
    EXPECT_EQ(priceCalls(), 1);
    EXPECT_EQ((QStringList{shown(0, Price), shown(0, GP), shown(0, Item)}), (QStringList{"1.25", "32.5", "CW14"}));
    EXPECT_EQ(back(0, Price), QColor(253, 249, 159));
}

TEST_F(LookupTest, APriceThatCannotBeAsked) {
    EMULMAIN& e = emul();
    e.lookupcustomer = "C100";
    prodload();
    lastProd()->finish();
    setToggle(19, true);
    FilterProdRows();
    login(QStringLiteral("limited"), QStringLiteral("limitedpw"));
    shown(0, Price);
    ASSERT_TRUE(waitUntil([&] { return shown(0, Price) != "****"; }));
    EXPECT_EQ(shown(0, Price), "");
    EXPECT_EQ(tooltip(0, Price), "Error in Connect; error code 80011");
    // Counted as asked for this customer: drawing again asks nothing.
    EXPECT_EQ(prodLookup().store.tag(0, Price).customer, "C100");
}
