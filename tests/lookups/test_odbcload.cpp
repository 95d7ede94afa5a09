// The product lookup over the real driver manager and SQLite ODBC driver, on the test
// host's database with 100,000 generated products: the grid shows the first pass at
// once and every row once the query ends.
#include "lookuptest.h"

#include "core/emulmain.h"
#include "hostdb/hostdb.h"
#include "lookups/lookups.h"
#include "lookups/prodlookup.h"
#include "shell/kez.h"

namespace {
class LargeTableTest : public LookupTest {
protected:
    QStringList hostArgs() const override { return {QStringLiteral("--lookup-rows"), QStringLiteral("100000")}; }
};
}  // namespace

TEST_F(LargeTableTest, FirstPassAtOnceEveryRowAtTheEnd) {
    EMULMAIN& e = emul();
    ASSERT_EQ(Checkodbc(QStringLiteral("\\\\REPORTS")), 1);
    setLookupRecordSetFactory(nullptr);
    prodload();
    const int total = 100000 + 4;
    const int firstPass = grid()->rowCount();
    EXPECT_GT(firstPass, 0);
    EXPECT_LT(firstPass, total);
    EXPECT_EQ(e.prodloaded, 0);
    EXPECT_EQ(kez().message(), "Loading Products in the background ...");
    ASSERT_TRUE(waitUntil([&] { return e.prodloaded == 1; }, 60000)) << logText().right(600).toStdString();
    EXPECT_EQ(grid()->rowCount(), total);
    EXPECT_EQ(kez().message(), "Operator:REF001 Ready");
    EXPECT_TRUE(logText().contains(" 100004 records loaded.\r\n"));

    // Cells as the host wrote them: the code with its byte 201, NULLs as empty text.
    std::string scratch;
    const ProdGridStore& s = prodLookup().store;
    int accented = 0;
    for (int r = 0; r < s.recordCount(); ++r)
        if (s.valueText(r, 0, scratch) == "G\xc9" "000007") ++accented;
    EXPECT_EQ(accented, 1);
    setBarText(5, QStringLiteral("bolt"));
    FilterProdRows();
    EXPECT_EQ(grid()->rowCount(), 10000);
}
