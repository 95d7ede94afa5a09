// The layout save against the test host's layout savers: the lists as the host
// receives them, the two savers by host level, the messages and the failures.
#include "lookuptest.h"

#include "core/emulmain.h"
#include "link/kezlogin.h"
#include "lookups/layoutsave.h"
#include "platform/reportlist/reportlist.h"
#include "shell/dataform.h"

#include <QLineEdit>

namespace {

struct Col {
    int item;
    const char* caption;
    int width;
    const char* tag = "";
};

void columns(ReportList* g, std::initializer_list<Col> cols) {
    g->clearColumns();
    for (const Col& c : cols) g->addColumn(c.item, QString::fromLatin1(c.caption), c.width).tag = QString::fromLatin1(c.tag);
}

class LayoutSaveTest : public LookupTest {
protected:
    void SetUp() override {
        LookupTest::SetUp();
        if (IsSkipped()) return;
        Dataform& d = dataform();
        for (ReportList* g : {d.prodgrid, d.Sales4Grid, d.custgrid, d.vendgrid}) g->clearColumns();
        EMULMAIN& e = emul();
        e.prodpanewidth = 1000;
        e.prodpaneheight = 500;
        e.custpanewidth = 1500;
        e.custpaneheight = 750;
    }
    QByteArray saved(const char* id) const { return hostRecord(QStringLiteral("LOOKUP.LAYOUTS"), QLatin1String(id)); }
};

// Positions count the grid's columns from 0 whatever item they show; the computed
// column is named by its tag; widths are pixels x 15.
TEST_F(LayoutSaveTest, ProductAndSalesAtLevel14AndLevel15) {
    Dataform& d = dataform();
    columns(d.prodgrid, {{5, "Product", 100}, {2, "Description", 213}, {9, "Price", 60, "CalcPrice"}, {7, "Qty", 0}});
    d.prodgrid->setColumnVisible(9, false);  // hidden price column keeps its width
    columns(d.Sales4Grid, {{0, "Product", 100}, {1, "LastSale", 80}});
    emul().hostversion = 14;
    prompts.expectMsg(QStringLiteral("Product Lookup Layout has been Saved to your Profile."));
    EXPECT_EQ(SaveLookupLayout(QStringLiteral("P")), QString());
    EXPECT_EQ(saved("OP1*P"), QByteArray("Product,Description,CalcPrice,Qty\n 0, 1, 2, 3\n 1500, 3195, 900, 0\n1000\n500\n"));
    EXPECT_EQ(saved("OP1*S"), QByteArray("Product,LastSale\n 0, 1\n 1500, 1200\n"));

    emul().hostversion = 15;
    d.prodgrid->setColumnWidth(5, 120);
    prompts.expectMsg(QStringLiteral("Product Lookup Layout has been Saved to your Profile."));
    SaveLookupLayout(QStringLiteral("P"));
    EXPECT_EQ(saved("OP1*P"), QByteArray("Product,Description,CalcPrice,Qty\n 0, 1, 2, 3\n 1800, 3195, 900, 0\n"));
    EXPECT_TRUE(prompts.allAnswered());
}

TEST_F(LayoutSaveTest, ProductOutcomes) {
    Dataform& d = dataform();
    columns(d.prodgrid, {{0, "Product", 100}, {1, "Description", 200}});
    // Sales history never loaded: only the products go, their answer decides.
    prompts.expectMsg(QStringLiteral("Product Lookup Layout has been Saved to your Profile."));
    SaveLookupLayout(QStringLiteral("P"));
    EXPECT_TRUE(saved("OP1*S").isEmpty());

    // Products "1", sales "0".
    putRecord(QStringLiteral("KEZ.CONTROL"), QStringLiteral("LAYOUT.REFUSE"), "S\n");
    columns(d.Sales4Grid, {{0, "Product", 100}, {1, "LastSale", 80}});
    prompts.expectMsg(QStringLiteral("The Product Lookup Layout could not be saved."));
    SaveLookupLayout(QStringLiteral("P"));
    EXPECT_EQ(saved("OP1*S"), QByteArray("Product,LastSale\n 0, 1\n 1500, 1200\n"));

    // One product column: nothing sent for it, and it counts as not saved.
    putRecord(QStringLiteral("KEZ.CONTROL"), QStringLiteral("LAYOUT.REFUSE"), "X\n");
    columns(d.prodgrid, {{0, "Only", 100}});
    prompts.expectMsg(QStringLiteral("The Product Lookup Layout could not be saved."));
    SaveLookupLayout(QStringLiteral("P"));
    EXPECT_EQ(saved("OP1*P"), QByteArray("Product,Description\n 0, 1\n 1500, 3000\n"));
    EXPECT_TRUE(prompts.allAnswered());
}

TEST_F(LayoutSaveTest, CustomerAndVendor) {
    Dataform& d = dataform();
    emul().hostversion = 14;
    columns(d.custgrid, {{0, "Code", 100}, {1, "Name", 233}, {2, "Phone", 87}});
    prompts.expectMsg(QStringLiteral("Customer Lookup Layout has been Saved to your Profile."));
    SaveLookupLayout(QStringLiteral("C"));
    EXPECT_EQ(saved("OP1*C"), QByteArray("Code,Name,Phone\n 0, 1, 2\n 1500, 3495, 1305\n1500\n750\n"));

    putRecord(QStringLiteral("KEZ.CONTROL"), QStringLiteral("LAYOUT.REFUSE"), "V\n");
    columns(d.vendgrid, {{0, "Vendor", 100}, {1, "Name", 200}});
    prompts.expectMsg(QStringLiteral("The Vendor Lookup Layout could not be saved."));
    SaveLookupLayout(QStringLiteral("V"));
    EXPECT_EQ(saved("OP1*V"), QByteArray("Vendor,Name\n 0, 1\n 1500, 3000\n0\n0\n"));

    // One column: nothing sent, nothing said. Another kind only connects.
    columns(d.custgrid, {{0, "Code", 100}});
    EXPECT_EQ(SaveLookupLayout(QStringLiteral("C")), QString());
    EXPECT_EQ(SaveLookupLayout(QStringLiteral("c")), QString());
    EXPECT_EQ(saved("OP1*C"), QByteArray("Code,Name,Phone\n 0, 1, 2\n 1500, 3495, 1305\n1500\n750\n"));
    EXPECT_TRUE(prompts.allAnswered());
}

TEST_F(LayoutSaveTest, ConnectionFailuresAndPrompts) {
    Dataform& d = dataform();
    EMULMAIN& e = emul();
    columns(d.custgrid, {{0, "Code", 100}, {1, "Name", 233}});
    // A refused connection: the save's own message and "0".
    e.odbcpassword = QStringLiteral("wrong");
    prompts.expectMsg(QStringLiteral("There was a problem saving your layout. If this continues please call YAR."));
    EXPECT_EQ(SaveLookupLayout(QStringLiteral("C")), QStringLiteral("0"));

    // A cancelled password prompt (masked): nothing saved or said, no password kept.
    e.odbcpassword.clear();
    kezLogin().odbcpassword->clear();
    prompts.expectInput(QStringLiteral("Kez ODBC Password:"), std::nullopt);
    EXPECT_EQ(SaveLookupLayout(QStringLiteral("C")), QString());
    ASSERT_FALSE(prompts.shown().empty());
    EXPECT_TRUE(prompts.shown().back().password);
    EXPECT_TRUE(e.odbcpassword.isEmpty());
    EXPECT_TRUE(saved("OP1*C").isEmpty());

    // An answered prompt goes on to the save.
    prompts.expectInput(QStringLiteral("Kez ODBC Password:"), QStringLiteral("kezpw"));
    prompts.expectMsg(QStringLiteral("Customer Lookup Layout has been Saved to your Profile."));
    SaveLookupLayout(QStringLiteral("C"));
    EXPECT_EQ(e.odbcpassword, QStringLiteral("kezpw"));
    EXPECT_TRUE(prompts.allAnswered());
}

// A failure after the connection is reported under the operation's name and the grid
// counts as not saved.
TEST_F(LayoutSaveTest, AWidthBeyondSixteenBitsIsReported) {
    Dataform& d = dataform();
    columns(d.vendgrid, {{0, "Vendor", 100}, {1, "Name", 3000}});
    prompts.expectMsg(QStringLiteral("ERROR 6 Overflow in SaveLookupLayout"), vbIgnore);
    prompts.expectMsg(QStringLiteral("The Vendor Lookup Layout could not be saved."));
    SaveLookupLayout(QStringLiteral("V"));
    EXPECT_TRUE(saved("OP1*V").isEmpty());
    EXPECT_TRUE(prompts.allAnswered());
}

}  // namespace
