// The lookup command X: search boxes, lookup modes and panes.
#include "commandtest.h"

#include "core/emulmain.h"
#include "dashboard/dashpanes.h"
#include "platform/commandbars/commandbars.h"
#include "platform/docking/dockmanager.h"
#include "shell/dataform.h"

using namespace bytes;

namespace {
class LookupCommands : public CommandTest {
protected:
    void SetUp() override {
        CommandTest::SetUp();
        emul().docsfolder = tmp->path();
        emul().reportsfolder = tmp->path();
    }
    // Runs X; the database client set-up may speak up here without a host database.
    QByteArray x(const QByteArray& rest) {
        prompts.onUnexpected = [](const QString&) {};
        return command(cmd('X', rest));
    }
    static QString box(CommandBars* bars, int position) { return bars->activeMenuBar()->control(position)->text(); }
    static QStringList prodBoxes() {
        QStringList out;
        for (int p : {3, 5, 7, 9, 11, 13, 15, 17}) out << box(dataform().YarProdBar, p);
        return out;
    }
};
}  // namespace

TEST_F(LookupCommands, ProductLookupOpenedByTheHost) {
    EMULMAIN& e = emul();
    Dataform& d = dataform();
    d.YarProdBox->hide();
    hidePane(DashPaneIds::Products);
    const QByteArray t = cmd('X', "SC100|bolt\x04");
    EXPECT_EQ(x("SC100|bolt\x04"), t);  // the token is left as it is
    EXPECT_EQ(prodBoxes(), (QStringList{"bolt", "", "", "", "", "", "", "C100"}));
    EXPECT_EQ(e.lookupcustomer, "C100");
    EXPECT_EQ(e.prodlookupmode, "M");
    EXPECT_TRUE(paneHidden(DashPaneIds::Products));  // S does not bring the pane up

    e.salesloaded = 1;
    x("PC200\x04");
    EXPECT_EQ(prodBoxes(), (QStringList{"", "", "", "", "", "", "", "C200"}));
    EXPECT_FALSE(paneHidden(DashPaneIds::Products));
    EXPECT_EQ(e.salesloaded, 1);  // another customer: the history was due, and the lookup loaded it

    // Open lookup, same customer: the loaded history is kept.
    d.YarProdBox->show();
    e.salesloaded = 1;
    x("PC200|nut\x04");
    EXPECT_EQ(e.salesloaded, 1);
    EXPECT_EQ(box(d.YarProdBar, 3), "nut");
    x("PC300|nut\x04");
    EXPECT_EQ(e.salesloaded, 0);
}

TEST_F(LookupCommands, CustomerAndVendorLookups) {
    EMULMAIN& e = emul();
    Dataform& d = dataform();
    x("C999999\x04");
    EXPECT_EQ(box(d.YarCustBar, 3), "");
    EXPECT_EQ(e.custlookupmode, "M");
    ASSERT_NE(findPane(DashPaneIds::Customers), nullptr);
    EXPECT_EQ(dashPanes().dockcust, findPane(DashPaneIds::Customers));
    EXPECT_FALSE(paneHidden(DashPaneIds::Customers));
    EXPECT_FALSE(paneHidden(DashPaneIds::Customers));
    x("C9999999\x04");
    EXPECT_EQ(box(d.YarCustBar, 3), "9999999");

    x("VV42\x04");
    EXPECT_EQ(box(d.yarvendbar, 3), "V42");
    EXPECT_EQ(e.vendlookupmode, "M");
    ASSERT_NE(findPane(DashPaneIds::Vendors), nullptr);
    EXPECT_EQ(dashPanes().dockvend, findPane(DashPaneIds::Vendors));
    EXPECT_FALSE(paneHidden(DashPaneIds::Vendors));

    // Another sub-letter only prepares the database client.
    e.custlookupmode.clear();
    x("Qabc\x04");
    EXPECT_EQ(e.custlookupmode, "");
}
