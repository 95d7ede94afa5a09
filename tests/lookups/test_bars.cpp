// The lookup bars on the real window: commands by position, reloads, toggles, the
// layout save's level check, size presets through the pane manager, Tab and Enter,
// search-box changes and the boxes' resizes.
#include "lookuptest.h"

#include "core/emulmain.h"
#include "core/prompter.h"
#include "core/timinglog.h"
#include "core/ui.h"
#include "dashboard/dashpanes.h"
#include "link/linkui.h"
#include "lookups/custlookup.h"
#include "lookups/lookupbars.h"
#include "lookups/lookups.h"
#include "lookups/prodlookup.h"
#include "platform/commandbars/commandbars.h"
#include "platform/docking/dockmanager.h"
#include "platform/reportlist/reportlist.h"
#include "shell/dataform.h"
#include "shell/kez.h"

#include <QTabWidget>
#include <QTest>
#include <QTimer>

namespace {

class BarsTest : public LookupTest {
protected:
    void SetUp() override {
        LookupTest::SetUp();
        if (IsSkipped()) return;
        Dataform& d = dataform();
        for (CommandBars* m : {d.YarCustBar, d.yarvendbar})
            for (int p = 3; p <= 15; p += 2) m->activeMenuBar()->control(p)->setText(QString());
        resetCodeLookups();
        for (ReportList* g : {d.prodgrid, d.Sales4Grid, d.custgrid, d.vendgrid}) g->clearColumns();
        // The status message as each query starts.
        setLookupRecordSetFactory([this] {
            auto rs = std::make_unique<NotingRecordSet>(this);
            made.push_back(rs.get());
            return std::unique_ptr<LookupRecordSet>(std::move(rs));
        });
    }
    void TearDown() override {
        resetCodeLookups();
        LookupTest::TearDown();
    }
    struct NotingRecordSet : FakeRecordSet {
        explicit NotingRecordSet(BarsTest* t) : test(t) {}
        void open(const QByteArray& sql, const QList<QByteArray>& params) override {
            test->messagesAtQueries.push_back(kez().message());
            FakeRecordSet::open(sql, params);
        }
        BarsTest* test;
    };
    QStringList messagesAtQueries;

    static CommandBar* bar(CommandBars* Dataform::*which) { return (dataform().*which)->activeMenuBar(); }
    static CommandBarControl* prod(int p) { return bar(&Dataform::YarProdBar)->control(p); }
    void loadProducts() {
        prodload();
        lastProd()->finish();
        ASSERT_EQ(emul().prodloaded, 1);
    }
};

// Positions that are no command do nothing; the save refuses below host level 8.
TEST_F(BarsTest, DispatchByPositionAndTheSavesLevelCheck) {
    struct Bar {
        CommandBars* Dataform::*bars;
        std::vector<int> inert;
        int save;
    };
    const Bar bars[] = {{&Dataform::YarProdBar, {2, 3, 15, 16, 17}, 21},
                        {&Dataform::YarCustBar, {2, 3, 14, 15}, 18},
                        {&Dataform::yarvendbar, {2, 5, 15}, 18}};
    emul().hostversion = 7;
    const QString before = kez().message();
    for (const Bar& b : bars) {
        for (int p : b.inert) bar(b.bars)->control(p)->execute();
        prompts.expectMsg(
            QStringLiteral("Save Function not supported at your Kez Release level, Call YAR for more information."));
        bar(b.bars)->control(b.save)->execute();
    }
    EXPECT_TRUE(made.empty());
    EXPECT_EQ(kez().message(), before);
    // From level 8 the save runs: an empty product grid is not saved, an empty
    // customer grid says nothing.
    emul().hostversion = 8;
    prompts.expectMsg(QStringLiteral("The Product Lookup Layout could not be saved."));
    prod(21)->execute();
    bar(&Dataform::YarCustBar)->control(18)->execute();
    EXPECT_TRUE(prompts.allAnswered());
}

// Every change of a search box or the customer box filters at once; other codes and
// other controls change nothing. Clear empties the search boxes, not the customer box.
TEST_F(BarsTest, SearchChangesFilterAndClearEmptiesTheSearchBoxes) {
    prodFirst = products({"P1000", "P2000", "Q1000"});
    loadProducts();
    prod(3)->setText(QStringLiteral("q"));
    EXPECT_EQ(grid()->rowCount(), 1);
    {
        QSignalBlocker hold(dataform().YarProdBar);
        prod(3)->setText(QStringLiteral("p"));
    }
    yarprodbar_controlnotify(prod(3), 0x301);
    yarprodbar_controlnotify(prod(19), 768);
    EXPECT_EQ(grid()->rowCount(), 1);
    yarprodbar_controlnotify(prod(3), 768);
    EXPECT_EQ(grid()->rowCount(), 2);

    prod(5)->setText(QStringLiteral("widget"));
    prod(17)->setText(QStringLiteral("C100"));
    prod(1)->execute();
    for (int p = 3; p <= 15; p += 2) EXPECT_EQ(prod(p)->text(), QString()) << p;
    EXPECT_EQ(prod(17)->text(), QStringLiteral("C100"));
    EXPECT_EQ(grid()->rowCount(), 3);
    EXPECT_FALSE(linkui::dataformBusyPointer());

    // Before the product lookup is loaded clear still empties the boxes.
    emul().prodloaded = 0;
    prod(3)->setText(QStringLiteral("q"));
    prod(1)->execute();
    EXPECT_EQ(prod(3)->text(), QString());
}

// Reload takes the customer box as it is (empty too), queries again and ends ready;
// the extra-SQL toggle flips and reloads with or without the layout's extra SQL.
TEST_F(BarsTest, ReloadAndTheToggles) {
    EMULMAIN& e = emul();
    layout(hostRecord(QStringLiteral("LOOKUP.OPTIONS"), QStringLiteral("CLICKOP")));  // has extra SQL
    loadProducts();
    e.lookupcustomer = "C100";
    prod(17)->setText(QString());
    messagesAtQueries.clear();
    const qsizetype start = timingLogText().size();
    prod(18)->execute();
    EXPECT_EQ(e.lookupcustomer, QByteArray());
    // Products, then the sales history of the customer box's customer.
    ASSERT_EQ(messagesAtQueries.size(), 2);
    EXPECT_EQ(messagesAtQueries.value(0), QStringLiteral("Loading Products..."));
    EXPECT_EQ(messagesAtQueries.value(1), QStringLiteral("Loading Sales History..."));
    ASSERT_NE(lastSales(), nullptr);
    EXPECT_EQ(lastSales()->params, QList<QByteArray>{QByteArray()});
    EXPECT_TRUE(lastProd()->sql.contains("DISCONTINUED = 'N'"));
    EXPECT_EQ(kez().message(), QStringLiteral("Operator:REF001 Ready"));
    EXPECT_EQ(kez().pane(Kez::ProgressPane)->value(), 100);
    EXPECT_FALSE(kez().progresstimer->isActive());
    EXPECT_FALSE(linkui::dataformBusyPointer());
    const QByteArray log = timingLogText().mid(start);
    EXPECT_LT(log.indexOf(" Start Prod Load SQL Command."), log.indexOf("records starting filterprod."));

    ASSERT_TRUE(prod(20)->checked());
    prod(20)->execute();
    EXPECT_FALSE(prod(20)->checked());
    EXPECT_FALSE(lastProd()->sql.contains("DISCONTINUED"));
    prod(20)->execute();
    EXPECT_TRUE(prod(20)->checked());
    EXPECT_TRUE(lastProd()->sql.contains("DISCONTINUED = 'N'"));

    // The price toggle only flips and filters: no query.
    const size_t sets = made.size();
    const bool price = prod(19)->checked();
    prod(19)->execute();
    EXPECT_NE(prod(19)->checked(), price);
    EXPECT_EQ(made.size(), sets);

    // Customers and vendors: each reload's message as its query starts (the vendor
    // toggle's own text), the toggles flipping their own box.
    for (const char* n : {"Customer", "Name", "Address1", "City", "ST", "Zip", "Phone"}) {
        custFirst.fields.push_back(OdbcColumn{QLatin1String(n), 12, 0});
        vendFirst.fields.push_back(OdbcColumn{QLatin1String(n), 12, 0});
    }
    vendFirst.fields[0].name = QStringLiteral("Vendor");
    QByteArray record = hostRecord(QStringLiteral("LOOKUP.OPTIONS"), QStringLiteral("CUSTOP"));
    ASSERT_FALSE(record.isEmpty());
    if (record.endsWith('\n')) record.chop(1);
    e.layoutrecord = record.replace('\n', char(254));
    messagesAtQueries.clear();
    bar(&Dataform::YarCustBar)->control(16)->execute();
    bar(&Dataform::yarvendbar)->control(16)->execute();
    for (auto which : {&Dataform::YarCustBar, &Dataform::yarvendbar}) {
        CommandBarControl* t = bar(which)->control(17);
        t->setChecked(true);
        t->execute();
        EXPECT_FALSE(t->checked());
        EXPECT_EQ(kez().message(), QStringLiteral("Operator:REF001 Ready"));
    }
    EXPECT_EQ(messagesAtQueries, (QStringList{QStringLiteral("Loading Customers.."), QStringLiteral("Loading Vendors ..."),
                                              QStringLiteral("Loading Customers.."), QStringLiteral("Loading Vendors..")}));
    EXPECT_EQ(made.back()->sql.contains("FROM VEND_MAST"), true);
}

// Tab moves to the next search box (the product bar's last to its customer box); Enter
// in the customer box loads that customer's history.
TEST_F(BarsTest, TabAndEnter) {
    Dataform& d = dataform();
    d.YarProdBox->window()->show();
    struct Case {
        CommandBars* Dataform::*bars;
        int from, to;
    };
    const Case cases[] = {{&Dataform::YarProdBar, 3, 5},  {&Dataform::YarProdBar, 13, 15}, {&Dataform::YarProdBar, 15, 17},
                          {&Dataform::YarProdBar, 17, 17}, {&Dataform::YarCustBar, 11, 13}, {&Dataform::YarCustBar, 15, 15},
                          {&Dataform::yarvendbar, 3, 5},   {&Dataform::yarvendbar, 15, 15}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from);
        CommandBar* b = bar(c.bars);
        b->control(c.from)->setVisible(true);
        b->control(c.to)->setVisible(true);
        b->control(c.from)->setFocus();
        ASSERT_EQ(b->focusedPosition(), c.from);
        QTest::keyClick(b->control(c.from)->widget(), Qt::Key_Tab);
        EXPECT_EQ(b->focusedPosition(), c.to);
    }

    EMULMAIN& e = emul();
    kez().setMessage(QStringLiteral("before"));
    prod(3)->setFocus();
    QTest::keyClick(prod(3)->widget(), Qt::Key_Return);
    EXPECT_EQ(kez().message(), QStringLiteral("before"));
    e.lookupcustomer = "C100";
    prod(17)->setText(QString());
    prod(17)->setFocus();
    QTest::keyClick(prod(17)->widget(), Qt::Key_Return);
    EXPECT_EQ(e.lookupcustomer, QByteArray());
    ASSERT_NE(lastSales(), nullptr);  // the empty customer's history
    EXPECT_EQ(lastSales()->params, QList<QByteArray>{QByteArray()});
    EXPECT_EQ(kez().message(), QStringLiteral("Operator:REF001 Ready."));
    EXPECT_FALSE(linkui::dataformBusyPointer());
    EXPECT_EQ(lastProd(), nullptr);  // the products are not reloaded
}

// Presets: one radio checked, the pane floated at 100, 100 unless it floats, forced to
// the preset's size, then free to grow to 5000 x 8000 (product presets 2 and 3: 5000).
TEST_F(BarsTest, SizePresets) {
    EMULMAIN& e = emul();
    Dataform& d = dataform();
    d.YarProdBox->window()->show();
    e.presetwidth1 = 300, e.presetheight1 = 200;
    e.presetwidth2 = 450, e.presetheight2 = 300;
    e.presetwidth3 = 600, e.presetheight3 = 400;
    DockManager* m = d.dockManager;
    DockPane* pane = m->findPane(ProdPaneId);
    ASSERT_NE(pane, nullptr);
    pane->setClosed(false);
    ASSERT_FALSE(pane->isFloating());

    prod(23)->execute();
    EXPECT_FALSE(prod(22)->checked());
    EXPECT_TRUE(prod(23)->checked());
    EXPECT_FALSE(prod(24)->checked());
    EXPECT_EQ(e.prodpanewidth, 450);
    EXPECT_EQ(e.prodpaneheight, 300);
    EXPECT_TRUE(pane->isFloating());
    EXPECT_EQ(pane->geometry().topLeft(), QPoint(100, 100));
    EXPECT_EQ(pane->minTrackSize(), QSize(450, 300));
    EXPECT_EQ(pane->maxTrackSize(), QSize(5000, 5000));

    // Floating already: the place stays, the size follows.
    pane->move(140, 120);
    const QPoint kept = pane->geometry().topLeft();
    prod(22)->execute();
    EXPECT_EQ(pane->geometry().topLeft(), kept);
    EXPECT_EQ(pane->minTrackSize(), QSize(300, 200));
    EXPECT_EQ(pane->maxTrackSize(), QSize(5000, 8000));
    EXPECT_TRUE(prod(22)->checked());
    EXPECT_FALSE(prod(23)->checked());

    DockPane* cust = m->findPane(CustPaneId);
    cust->setClosed(false);
    bar(&Dataform::YarCustBar)->control(21)->execute();
    EXPECT_EQ(e.custpanewidth, 600);
    EXPECT_EQ(e.custpaneheight, 400);
    EXPECT_TRUE(cust->isFloating());
    EXPECT_EQ(cust->maxTrackSize(), QSize(5000, 8000));
    EXPECT_TRUE(bar(&Dataform::YarCustBar)->control(21)->checked());
}

// Thresholds are strict, in twips.
TEST_F(BarsTest, ResizeFitsTheGrids) {
    Dataform& d = dataform();
    const auto px = [](double twips) { return twipsToPixels(twips); };
    // The largest box in whole pixels at or below a threshold in twips.
    const auto atMost = [](double twips) { return int(twips / pixelsToTwips(1)); };
    d.custgrid->resize(200, 150);
    d.yarcustbox->resize(atMost(50), 300);
    yarcustbox_Resize();
    EXPECT_EQ(d.custgrid->width(), 200);
    EXPECT_EQ(d.custgrid->height(), px(pixelsToTwips(300) - 700));
    d.yarcustbox->resize(400, atMost(700));
    yarcustbox_Resize();
    EXPECT_EQ(d.custgrid->width(), px(pixelsToTwips(400) - 50));
    EXPECT_EQ(d.custgrid->height(), px(pixelsToTwips(300) - 700));
    d.yarcustbox->resize(atMost(50) + 1, atMost(700) + 1);
    yarcustbox_Resize();
    EXPECT_EQ(d.custgrid->width(), px(pixelsToTwips(atMost(50) + 1) - 50));
    EXPECT_EQ(d.custgrid->height(), px(pixelsToTwips(atMost(700) + 1) - 700));

    // A product box exactly 900 twips high: the tab control follows, the grids not (the
    // tab control's pages hold them, within the heights the handler gives).
    d.prodgrid->setMaximumHeight(40);
    d.Sales4Grid->setMaximumHeight(40);
    d.YarProdBox->resize(500, px(900));
    YarProdBox_Resize();
    EXPECT_EQ(d.ProdTab->height(), px(pixelsToTwips(px(900)) - 200));
    EXPECT_EQ(d.ProdTab->width(), 500);
    EXPECT_EQ(d.prodgrid->maximumHeight(), 40);
    EXPECT_EQ(d.Sales4Grid->maximumHeight(), 40);
    EXPECT_EQ(d.prodgrid->maximumWidth(), px(pixelsToTwips(500) - 50));
    d.YarProdBox->resize(500, 400);
    YarProdBox_Resize();
    EXPECT_EQ(d.Sales4Grid->maximumHeight(), px(pixelsToTwips(400) - 900));
    EXPECT_EQ(d.ProdTab->height(), px(pixelsToTwips(400) - 200));
}

}  // namespace
