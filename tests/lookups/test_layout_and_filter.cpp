// The layout record's numbers and default, the product query texts, cell values and
// the row filter engine: plain code, no windows.
#include "core/apperror.h"
#include "core/emulmain.h"
#include "core/errors.h"
#include "core/vb.h"
#include "lookups/lookupcells.h"
#include "lookups/lookupfilter.h"
#include "lookups/lookuplayout.h"
#include "lookups/prodlookup.h"
#include "platform/uniobjects/uniobjects.h"
#include "support/fixtures.h"

#include <QLocale>

namespace {

UniDynArray defaultLayout() { return UniDynArray(lookupDefaultLayoutText()); }

// Joins the values with byte 253, the value mark, so one string can stand for a whole multivalued
// field. The separator goes before every value but the first, and an empty string still takes a
// place: {"", "DESC_1"} gives the mark followed by DESC_1, which is a field whose first value is
// empty.
QByteArray vm(std::initializer_list<const char*> values) {
    QByteArray out;
    int i = 0;
    for (const char* v : values) {
        if (i++) out += char(253);
        out += v;
    }
    return out;
}

// A table of cells by column for the filter.
class Table : public FilterCells {
public:
    std::vector<std::vector<std::string>> rows;
    int recordCount() const override { return int(rows.size()); }
    // Returns a view straight into rows and leaves the scratch string unused, so rows must not
    // change while a view is in use. There is no bounds check: each row needs a cell for every
    // column the filter may ask for.
    std::string_view cellText(int r, int c, std::string&) const override { return rows[size_t(r)][size_t(c)]; }
};

// Turns the filter's flag per record into record numbers, so the flags 1, 0, 1 become {0, 2} and
// the expectations can name rows.
std::vector<int> kept(const std::vector<char>& v) {
    std::vector<int> out;
    for (size_t i = 0; i < v.size(); ++i)
        if (v[i]) out.push_back(int(i));
    return out;
}

}  // namespace

TEST(LookupLayout, NumbersReadAsTheLayoutWritesThem) {
    struct Case {
        const char* text;
        int value;
    };
    // Text without a leading number counts as 0, and anything after the number is ignored. Halves
    // round to the even neighbour, which is why 2.5 gives 2 but 3.5 gives 4.
    for (const Case& c : {Case{"abc", 0}, {"", 0}, {"0", 0}, {"1200", 1200}, {"2.5", 2}, {"3.5", 4}, {"-40", -40},
                          {"1200px", 1200}})
        EXPECT_EQ(layoutNumber(c.text), c.value) << c.text;
    try {
        // Checked with try and catch because the error number matters as well as the throw; FAIL
        // is reached only if the call returns.
        layoutNumber("70000");
        FAIL() << "70000 is beyond 16 bits";
    } catch (const AppError& e) {
        EXPECT_EQ(e.number, 6);
    }
    // Widths are stored at 15 units to the pixel and rounded: 3200 / 15 = 213.33 gives 213, and
    // 1000 / 15 = 66.67 gives 67.
    EXPECT_EQ(layoutColumnPixels("1500"), 100);
    EXPECT_EQ(layoutColumnPixels("3200"), 213);
    EXPECT_EQ(layoutColumnPixels("1000"), 67);
    // The division comes before any rounding. Rounding 37.5 to 38 first would give 38 / 15 = 2.53,
    // and so 3.
    EXPECT_EQ(layoutColumnPixels("37.5"), 2);  // 2.5: halves to even
    // Unlike layoutNumber, which reads such text as 0, a column width without a number is an
    // error.
    EXPECT_THROW(layoutColumnPixels(""), AppError);
    EXPECT_THROW(layoutColumnPixels(" "), AppError);
    EXPECT_THROW(layoutColumnPixels("wide"), AppError);
}

TEST(LookupLayout, SizesAndPresetsFallBack) {
    // takeLayoutSizes writes the presets into the shared emul() record, so the test starts by
    // resetting it.
    resetEmul();
    UniDynArray l;
    l.SetField(37, "abc");   // no number: preset 1
    l.SetField(38, "1200");
    l.SetField(43, "0");     // preset width 1 takes its default
    l.SetField(46, "900");
    int w = 0, h = 0;
    int failures = 0;
    Operation op(QStringLiteral("sizes"));
    // Counts reported failures and lets the operation carry on. The count tells a quiet fallback
    // to a preset, which leaves it at 0, from an overflow, which raises it.
    op.handle([&](const AppError&) {
        ++failures;
        return Recovery::Next;
    });
    EXPECT_TRUE(takeLayoutSizes(op, l, 37, 38, w, h));
    const EMULMAIN& e = emul();
    EXPECT_EQ((std::vector<int>{e.presetwidth1, e.presetheight1, e.presetwidth2, e.presetheight2, e.presetwidth3,
                                e.presetheight3}),
              (std::vector<int>{1000, 500, 1500, 900, 2000, 1000}));
    EXPECT_EQ(w, 1000);
    EXPECT_EQ(h, 1200);
    EXPECT_EQ(failures, 0);
    // Beyond 16 bits: reported; passed over, the width keeps its value (0: preset 1) and
    // the height is still read.
    l.SetField(37, "99999");
    l.SetField(38, "700");
    // The first call left 1000 here. Without going back to 0, a width that was merely kept would
    // look the same as one taken from preset 1.
    w = 0;
    EXPECT_TRUE(takeLayoutSizes(op, l, 37, 38, w, h));
    EXPECT_EQ(failures, 1);
    EXPECT_EQ(w, 1000);
    EXPECT_EQ(h, 700);
}

TEST(LookupLayout, BuiltInDefault) {
    const UniDynArray d = defaultLayout();
    EXPECT_EQ(d.ValueCount(1), 11);
    EXPECT_EQ(d.ValueCount(5), 16);
    EXPECT_EQ(d.ValueCount(15), 7);
    EXPECT_EQ(d.ValueCount(25), 8);
    EXPECT_EQ(d.Field(1), vm({"A_PROD_NO", "DESC_1", "DESC_2", "DISCONTINUED", "CUM_AVAIL", "CUM_OH", "VEND_NO",
                              "STOCK_UM", "STOCK_QTY", "MNF_PROD_", "PROD_CLASS"}));
    // Fields 1, 3 and 4 run in parallel by position: the fifth name, CUM_AVAIL, has the width 1500
    // and the alignment R.
    EXPECT_EQ(d.Field(3), vm({"1500", "3200", "3200", "400", "1500", "1000", "1000", "400", "1500", "1500", "600"}));
    EXPECT_EQ(d.Field(4), vm({"L", "L", "L", "L", "R", "R", "L", "L", "L", "L", "L"}));
    EXPECT_EQ(d.Value(5, 16), "CUST_ITEM");
    EXPECT_EQ(d.Value(7, 15), "800");
    EXPECT_EQ(d.Field(25), vm({"VEND_NO", "VENDOR_NAME", "ADD1", "ADD2", "CITY", "STATE", "ZIP", "TEL_"}));
    EXPECT_EQ(d.Field(10), vm({"Product", "Vendor", "Mfg", "PC", "Description"}));
    EXPECT_EQ(d.Field(30), vm({"Vendor", "Name", "Address1", "City", "ST", "Zip", "Phone"}));
    // These empty fields are relied on elsewhere: with no 37 or 43 the sizes come from the
    // presets, and with no 50 the product query has no WHERE clause.
    for (int a : {9, 11, 21, 31, 35, 36, 37, 43, 50, 51, 53, 54}) EXPECT_TRUE(d.Field(a).isEmpty()) << a;
    UniDynArray c;
    c.SetField(36, "C");
    EXPECT_TRUE(pricesOnClick(c));
    c.SetValue(36, 2, "X");  // "C" with a second value is not "C"
    EXPECT_FALSE(pricesOnClick(c));
}

TEST(LookupLayout, ProductQueryTexts) {
    // Field 50 is empty here, so nothing stands between the table and ORDER BY and both
    // surrounding blanks remain. The texts are compared exactly, blanks included.
    const ProdQueryPlan plain = planProdQuery(defaultLayout(), false, 15, true);
    EXPECT_EQ(plain.prodQuery,
              "SELECT PROD_MAST_0.A_PROD_NO as \"Product\", PROD_MAST_0.DESC_1 as \"Description\", "
              "PROD_MAST_0.DESC_2 as \"Description2\", PROD_MAST_0.DISCONTINUED as \"Disc\", "
              "PROD_MAST_0.CUM_AVAIL as \"Available\", PROD_MAST_0.CUM_OH as \"OnHand\", "
              "PROD_MAST_0.VEND_NO as \"Vendor\", PROD_MAST_0.STOCK_UM as \"StkUM\", "
              "PROD_MAST_0.STOCK_QTY as \"Qty\", PROD_MAST_0.MNF_PROD_ as \"Mfg\", "
              "PROD_MAST_0.PROD_CLASS as \"PC\" FROM PROD_MAST PROD_MAST_0  ORDER BY A_PROD_NO");
    // Layout positions count from 1, which leaves 0 free to mean that there is no catalogue
    // column.
    EXPECT_EQ(plain.catcolumn, 0);
    EXPECT_FALSE(plain.pricePresent);
    ASSERT_EQ(plain.columns.size(), 12u);  // eleven and the filler
    EXPECT_EQ(plain.columns.back().caption, " ");
    // The filler is at index 11 of the list but carries item index 12, so the two numbers are not
    // interchangeable.
    EXPECT_EQ(plain.columns.back().itemIndex, 12);
    EXPECT_EQ(plain.columns[4].twips, "1500");
    EXPECT_EQ(plain.columns.back().pixels, 100);
    EXPECT_TRUE(plain.columns[4].right);

    UniDynArray l;
    // The empty second name drops its whole position, including the caption "Gone" and the width
    // "x", which is not a number. The other four columns close up in the grid.
    l.SetField(1, vm({"A_PROD_NO", "", "A_PROD_NO", "PRODUCT_FLG", "A_PROD_NO"}));
    l.SetField(2, vm({"Product", "Gone", "CalcPrice", "ProductCatalog", "CalcGP"}));
    l.SetField(3, vm({"1500", "x", "1200", "600", "900"}));
    l.SetField(50, "WHERE PROD_MAST_0.DISCONTINUED = 'N'");
    const ProdQueryPlan extra = planProdQuery(l, true, 14, true);
    EXPECT_EQ(extra.prodQuery, "SELECT PROD_MAST_0.A_PROD_NO as \"Product\", PROD_MAST_0.A_PROD_NO as \"CalcPrice\", "
                               "PROD_MAST_0.PRODUCT_FLG as \"ProductCatalog\", PROD_MAST_0.A_PROD_NO as \"CalcGP\" "
                               "FROM PROD_MAST PROD_MAST_0 WHERE PROD_MAST_0.DISCONTINUED = 'N' ORDER BY A_PROD_NO");
    // The catalogue query uses the same columns but its own table and condition; the layout's
    // WHERE text from field 50 does not enter it.
    EXPECT_EQ(extra.catQuery, "SELECT  CAT_MAST_0.A_PROD_NO as \"Product\",  CAT_MAST_0.A_PROD_NO as \"CalcPrice\",  "
                              "CAT_MAST_0.PRODUCT_FLG as \"ProductCatalog\",  CAT_MAST_0.A_PROD_NO as \"CalcGP\" "
                              "FROM CAT_MAST CAT_MAST_0 WHERE CAT_MAST_0.PRODUCT_FLG <> 'P' ORDER BY A_PROD_NO");
    // The skipped empty position still counts here: the column is fourth in the layout although it
    // is third in the grid.
    EXPECT_EQ(extra.catcolumn, 4);  // the layout position of "ProductCatalog"
    EXPECT_TRUE(extra.pricePresent);
    // A computed column shows a short caption, while its tag and its query alias keep the full
    // name. The layout save relies on that tag to name the column.
    EXPECT_EQ(extra.columns[1].caption, "Price");
    EXPECT_EQ(extra.columns[1].tag, "CalcPrice");
    EXPECT_EQ(extra.columns[3].caption, "GP");
    EXPECT_EQ(extra.columns[3].itemIndex, 3);
    // With the last argument false, the condition in field 50 is left out of the product query.
    EXPECT_TRUE(planProdQuery(l, true, 14, false).prodQuery.endsWith("FROM PROD_MAST PROD_MAST_0  ORDER BY A_PROD_NO"));

    // Catalogue rights and host level decide an extra catalogue column when the layout has none.
    struct Case {
        bool rights;
        int level;
        int catcolumn;
        size_t columns;
    };
    // The extra column needs both the rights and level 15. It brings the eleven layout columns and
    // the filler from 12 to 13.
    for (const Case& c : {Case{true, 15, 1, 13}, {true, 14, 0, 12}, {false, 15, 0, 12}}) {
        const ProdQueryPlan p = planProdQuery(defaultLayout(), c.rights, c.level, false);
        EXPECT_EQ(p.catcolumn, c.catcolumn) << c.rights << c.level;
        EXPECT_EQ(p.columns.size(), c.columns);
        if (c.catcolumn) {
            // Index 11 is the place right after the eleven layout columns. The catcolumn value of
            // 1 is therefore not this column's grid position.
            EXPECT_EQ(p.columns[11].caption, "ProductCatalog");
        }
    }
    // A catalogue column of the layout without the rights is in neither query nor grid.
    const ProdQueryPlan noRights = planProdQuery(l, false, 15, false);
    EXPECT_FALSE(noRights.prodQuery.contains("PRODUCT_FLG"));
    EXPECT_EQ(noRights.catcolumn, 0);

    // An empty first field orders by the first field included.
    UniDynArray firstEmpty;
    firstEmpty.SetField(1, vm({"", "DESC_1"}));
    firstEmpty.SetField(2, vm({"Product", "Description"}));
    EXPECT_TRUE(planProdQuery(firstEmpty, false, 6, false).prodQuery.endsWith(" ORDER BY DESC_1"));
}

TEST(LookupCells, ValuesTagsAndReplies) {
    struct Case {
        const char* text;
        const char* value;
    };
    // Amounts keep four decimals and round halves to even: 0.00005 is half of the last place and
    // goes to 0, while 0.00015 is one and a half and goes to 0.0002.
    for (const Case& c : {Case{"12.5", "12.5"}, {"12 units", "12"}, {"abc", "0"}, {"  -3.25", "-3.25"},
                          {"0.00005", "0"}, {"0.00015", "0.0002"}, {"3.456", "3.456"}, {"1.5e2", "150"}, {".5", "0.5"}})
        EXPECT_EQ(currencyText(currencyOf(c.text)), c.value) << c.text;
    EXPECT_THROW(currencyOf("99999999999999999999"), AppError);
    EXPECT_EQ(currencyInRange("99999999999999999999"), std::nullopt);
    // Counted in ten-thousandths, 1e+15 would be 1e19, more than a signed 64-bit integer holds.
    // This function answers with no value where currencyOf throws.
    EXPECT_EQ(currencyInRange("1e+15"), std::nullopt);
    EXPECT_EQ(currencyInRange("-12.5"), currencyOf("-12.5"));
    // currencyCaption follows the default locale, which is shared by the whole process, so it is
    // fixed before comparing literal text.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(currencyCaption(currencyOf("0.5"), 3), "0.500");
    EXPECT_EQ(currencyCaption(currencyOf("-1234.5"), 2), "-1,234.50");
    // Grouping and decimal signs as the locale writes them, outside Latin-1 too.
    for (const char* name : {"fr_FR", "de_CH", "en_US"}) {
        const QLocale l(QString::fromLatin1(name));
        QLocale::setDefault(l);
        EXPECT_EQ(currencyCaption(currencyOf("1234.5"), 2),
                  QStringLiteral("1") + l.groupSeparator() + QStringLiteral("234") + l.decimalPoint() + QStringLiteral("50"))
            << name;
    }
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));

    // Only the first three bars separate parts. Everything after them belongs to the customer, so
    // a bar inside it survives, as in "C2|00".
    const LookupItemTag t = LookupItemTag::parse("CalcPrice|0|A100|C2|00");
    EXPECT_EQ(t.name, "CalcPrice");
    EXPECT_EQ(t.code, "A100");
    EXPECT_EQ(t.customer, "C2|00");
    EXPECT_EQ(LookupItemTag::parse("Description").name, "Description");
    // The blank before the scale is dropped on reading, though ordinaryTag writes it.
    EXPECT_EQ(LookupItemTag::parse("OnHand| 2").scale, "2");
    EXPECT_EQ(ordinaryTag("OnHand", 2), "OnHand| 2");

    // The result is padded with empty fields and its length follows the text: nine for empty text,
    // ten for two values.
    EXPECT_EQ(SplitFields(""), QList<QByteArray>(9));
    QList<QByteArray> ab(10);
    ab[0] = "a";
    ab[1] = "b";
    EXPECT_EQ(SplitFields("a,b"), ab);
}

TEST(LookupFilter, ColumnMatchAndWords) {
    const QStringList cols{"Product", "Description", "Description2", "Descriptions", ""};
    EXPECT_EQ(matchColumns("Description", cols).first, 1);
    // Three captions match "Description", but only two places exist, so "Descriptions" at 3
    // displaces "Description2" at 2.
    EXPECT_EQ(matchColumns("Description", cols).second, 3);  // the last match takes the second place
    EXPECT_EQ(matchColumns("Product", cols).second, -1);
    EXPECT_EQ(matchColumns("Mfg", cols).first, -1);
    EXPECT_EQ(matchColumns("", {"", "X"}).first, 0);  // an empty caption: equality only

    struct Case {
        const char* text;
        FilterStyle style;
        WordRule rule;
        std::vector<std::string> words;
    };
    // A blank between words wins over a plus sign, so "a+b c" is any of "A+B" and "C". Without
    // blanks, plus signs ask for all words, and empty pieces are dropped. The sales style keeps "a
    // b" whole. Upper-casing covers Latin-1 letters too.
    for (const Case& c : {Case{"bolt", FilterStyle::Product, WordRule::Whole, {"BOLT"}},
                          {"a b", FilterStyle::Product, WordRule::Any, {"A", "B"}},
                          {"a+b c", FilterStyle::Product, WordRule::Any, {"A+B", "C"}},
                          {"+a++b+", FilterStyle::Product, WordRule::All, {"A", "B"}},
                          {"a-b", FilterStyle::Product, WordRule::Whole, {"A-B"}},
                          {"   ", FilterStyle::Product, WordRule::Any, {}},
                          {"a b", FilterStyle::Sales, WordRule::Whole, {"A B"}},
                          {"\xe9t\xe9", FilterStyle::Product, WordRule::Whole, {"\xc9T\xc9"}}}) {
        const SearchWords w = splitSearch(c.text, c.style);
        EXPECT_EQ(w.rule, c.rule) << c.text;
        EXPECT_EQ(w.words, c.words) << c.text;
    }
}

TEST(LookupFilter, RecordsByStyle) {
    Table t;
    t.rows = {{"P100", "STEEL BOLT", "ZINC"},   // 0
              {"P200", "BRASS NUT", "BOLT"},    // 1
              {"X300", "NUT", "STEEL"},         // 2
              {"P400", "washer", ""},           // 3
              {"Q500", "STEEL NUT BOLT", ""}};  // 4
    const QStringList cols{"Product", "Description", "Description2"};
    // Each box gives a column caption, a match mode and the search text; the result lists the row
    // numbers that stay visible.
    auto run = [&](FilterStyle s, std::vector<FilterBox> boxes) { return kept(filterRecords(s, cols, boxes, t)); };
    using V = std::vector<int>;
    // Contains, over both columns, case ignored.
    EXPECT_EQ(run(FilterStyle::Product, {{"Description", "", "bolt"}}), (V{0, 1, 4}));
    // Any word / all words spread over the two columns / all words in one column.
    EXPECT_EQ(run(FilterStyle::Product, {{"Description", "", "washer zinc"}}), (V{0, 3}));
    EXPECT_EQ(run(FilterStyle::Product, {{"Description", "", "steel+bolt"}}), (V{0, 4}));
    // Row 2 has NUT in one column and STEEL in the other, which satisfies this style but not the
    // per-column one, where only row 4 remains.
    EXPECT_EQ(run(FilterStyle::Product, {{"Description", "", "nut+steel"}}), (V{2, 4}));
    EXPECT_EQ(run(FilterStyle::PerColumn, {{"Description", "", "nut+steel"}}), (V{4}));
    // Begins-with ("B" exactly; "b" contains).
    EXPECT_EQ(run(FilterStyle::Product, {{"Product", "B", "p"}}), (V{0, 1, 3}));
    EXPECT_EQ(run(FilterStyle::Product, {{"Product", "B", "00"}}), (V{}));
    // The lower-case mode falls back to contains, and every product number has "00" in it.
    EXPECT_EQ(run(FilterStyle::Product, {{"Product", "b", "00"}}), (V{0, 1, 2, 3, 4}));
    // Boxes AND-ed; an empty box or a box matching no column takes no part.
    EXPECT_EQ(run(FilterStyle::Product, {{"Product", "B", "P"}, {"Description", "", "nut"}, {"Mfg", "", "zz"},
                                         {"Description", "", ""}}),
              (V{1}));
    // Only blanks or only plus signs hide everything; the sales grid searches the text whole.
    EXPECT_EQ(run(FilterStyle::Product, {{"Description", "", "  "}}), (V{}));
    // No words remain here, and a plain test for all words would hold for every record, so an
    // empty word list has to be a case of its own.
    EXPECT_EQ(run(FilterStyle::PerColumn, {{"Description", "", "++"}}), (V{}));
    // Row 1 has NUT and BOLT in separate columns, so only row 4 contains the phrase.
    EXPECT_EQ(run(FilterStyle::Sales, {{"Description", "", "NUT BOLT"}}), (V{4}));
    EXPECT_EQ(run(FilterStyle::Sales, {{"Description", "", "  "}}), (V{}));
    // No boxes at all means no restriction, unlike a box holding only blanks.
    EXPECT_EQ(run(FilterStyle::Product, {}), (V{0, 1, 2, 3, 4}));
}
