/*
 * Decides which LOOKUP.OPTIONS record the lookups work from and turns its text attributes into the
 * sizes and flags they use. SelectLookupLayout reads into the shared layoutrecord and falls back
 * to a built-in layout assembled from the column tables below. Afterwards lookupLayout hands out
 * that text as a dynamic array, so a selection has to come before attributes are read from it. The
 * conversion functions work on a layout passed in or on a single attribute text, and
 * takeLayoutSizes also writes the presets in the shared state.
 */
#include "lookups/lookuplayout.h"

#include "core/apperror.h"
#include "core/emulmain.h"
#include "core/errors.h"
#include "core/prompter.h"
#include "core/vb.h"
#include "hostdb/hostdb.h"

namespace {

// One column of a built-in grid. The width is in twips as in a stored record, so 1500 later
// becomes 100 pixels in layoutColumnPixels.
struct DefaultColumn {
    const char* field;
    const char* caption;
    int width;
    const char* align;
};

constexpr DefaultColumn ProdColumns[] = {
    {"A_PROD_NO", "Product", 1500, "L"},   {"DESC_1", "Description", 3200, "L"},
    {"DESC_2", "Description2", 3200, "L"}, {"DISCONTINUED", "Disc", 400, "L"},
    {"CUM_AVAIL", "Available", 1500, "R"}, {"CUM_OH", "OnHand", 1000, "R"},
    {"VEND_NO", "Vendor", 1000, "L"},      {"STOCK_UM", "StkUM", 400, "L"},
    {"STOCK_QTY", "Qty", 1500, "L"},       {"MNF_PROD_", "Mfg", 1500, "L"},
    {"PROD_CLASS", "PC", 600, "L"},
};
constexpr DefaultColumn SalesColumns[] = {
    {"A_PROD_NO", "Product", 1500, "L"},          {"DESC_1", "Description", 3200, "L"},
    {"DESC_2", "Description2", 3200, "L"},        {"CURRENT_PRICE", "Price", 1500, "R"},
    {"LAST_REL_NO1", "LastRel", 1500, "L"},       {"LAST_SALE_QTY1", "LastQty", 1000, "R"},
    {"LAST_SALES_PRICE1", "LastPrice", 1500, "R"}, {"LAST_PRICE_UM1", "LastPUM", 600, "L"},
    {"LAST_SALE_COST1", "LastCost", 1500, "R"},   {"LAST_COST_UM1", "LastCUM", 600, "L"},
    {"LAST_SALE_UM1", "LastSellUM", 600, "L"},    {"LAST_SALE_DATE1", "LastSale", 1500, "L"},
    {"MNF_PROD_", "Mfg", 1500, "L"},              {"VEND_NO", "Vendor", 1500, "L"},
    {"PROD_CLASS", "PC", 800, "L"},               {"CUST_ITEM", "CustItem", 1500, "L"},
};
constexpr DefaultColumn CustColumns[] = {
    {"A_CUST_NO", "Customer", 1500, "L"}, {"NAME", "Name", 3500, "L"}, {"ADR1", "Address1", 3500, "L"},
    {"CITY", "City", 1800, "L"},          {"STATE", "ST", 600, "L"},   {"ZIP", "Zip", 1300, "L"},
    {"PHONE", "Phone", 2000, "L"},
};
constexpr DefaultColumn VendColumns[] = {
    {"VEND_NO", "Vendor", 2000, "L"}, {"VENDOR_NAME", "Name", 3500, "L"}, {"ADD1", "Address1", 3500, "L"},
    {"ADD2", "Address2", 3500, "L"},  {"CITY", "City", 2000, "L"},        {"STATE", "ST", 500, "L"},
    {"ZIP", "Zip", 2000, "L"},        {"TEL_", "Phone", 2000, "L"},
};

// Spreads one table over four parallel attributes that share a value number: with firstAttr 1, the
// second row becomes value 2 of attributes 1 to 4. N is deduced from the array, so adding a row to
// a table needs no count changed here.
template <size_t N>
void putColumns(UniDynArray& a, int firstAttr, const DefaultColumn (&cols)[N]) {
    for (size_t i = 0; i < N; ++i) {
        const int v = int(i) + 1;
        a.SetValue(firstAttr, v, cols[i].field);
        a.SetValue(firstAttr + 1, v, cols[i].caption);
        a.SetValue(firstAttr + 2, v, QByteArray::number(cols[i].width));
        a.SetValue(firstAttr + 3, v, cols[i].align);
    }
}

// The position matters: caption k belongs to search box k, and its filter mode is value k of the
// matching modes attribute.
void putCaptions(UniDynArray& a, int attr, std::initializer_list<const char*> captions) {
    int v = 0;
    for (const char* c : captions) a.SetValue(attr, ++v, c);
}

// Widths and heights alternate, in the order of the pointer array in takeLayoutSizes; entry i is
// the fallback for attribute 43 + i.
constexpr int PresetDefaults[6] = {1000, 500, 1500, 750, 2000, 1000};

// The record's attribute 1 holds at least one product field value.
bool hasProductFields() { return UniDynArray(emul().layoutrecord).ValueCount(layoutattr::ProdFields) > 0; }

// Reads key into layoutrecord. filled is set when the read replaced the record (a
// NOFILE, a failed connection and a cancelled prompt leave it as it was).
QString readLayout(const QByteArray& key, bool& filled) {
    // The array is seeded with a marker byte so that a read which left it alone can be told from
    // one that brought a record, even an empty one.
    static const QByteArray untouched(1, '\x01');
    UniDynArray rec(untouched);
    const QString r = readuvrecord(QStringLiteral("LOOKUP.OPTIONS"), QString::fromLatin1(key), rec);
    if (rec.Text() != untouched) {
        emul().layoutrecord = rec.Text();
        filled = true;
    }
    return r;
}

void useBuiltInDefault() {
    LookupDefaultLayout();
    emul().layoutrecord = QByteArray(emul().defaultlayout.constData(), emul().defaultlayout.size());
}

}  // namespace

QByteArray lookupDefaultLayoutText() {
    using namespace layoutattr;
    UniDynArray a;
    putColumns(a, ProdFields, ProdColumns);
    putColumns(a, SalesFields, SalesColumns);
    putColumns(a, CustFields, CustColumns);
    putColumns(a, VendFields, VendColumns);
    putCaptions(a, ProdBoxes, {"Product", "Vendor", "Mfg", "PC", "Description"});
    putCaptions(a, CustBoxes, {"Customer", "Name", "Address1", "City", "ST", "Zip", "Phone"});
    putCaptions(a, VendBoxes, {"Vendor", "Name", "Address1", "City", "ST", "Zip", "Phone"});
    return a.Text();
}

void LookupDefaultLayout() { emul().defaultlayout = lookupDefaultLayoutText(); }

bool SelectLookupLayout() {
    EMULMAIN& e = emul();
    // Noted before the reads, because a read that brings nothing leaves the earlier layout in
    // place and that layout may then go on serving.
    const bool held = !e.layoutrecord.isEmpty();
    bool filled = false;
    const QString Error = QStringLiteral("ERROR");
    QString r = readLayout(e.operatorcode.toLatin1(), filled);
    // r takes the reply of this second read, so an ERROR from it is still seen by the next line.
    if (r == QLatin1String("NOFILE")) r = readLayout("DEFAULT", filled);
    if (r == Error && readLayout("DEFAULT", filled) == Error) useBuiltInDefault();
    // A record without a product field is of no use to the lookup, so DEFAULT gets a chance to
    // replace it.
    if (!hasProductFields() && readLayout("DEFAULT", filled) == Error) useBuiltInDefault();
    // Nothing held and nothing could be read (no file, a cancelled prompt): the
    // built-in default serves rather than a record that does not exist.
    if (!hasProductFields() && !held && !filled && e.layoutrecord.isEmpty()) useBuiltInDefault();
    // Reached for example when DEFAULT was read but its attribute 1 is empty: the built-in layout
    // does not hide such a record.
    if (!hasProductFields()) {
        MsgBox(QStringLiteral("Invalid Lookup Options file."), vbOKOnly);
        return false;
    }
    return true;
}

UniDynArray lookupLayout() { return UniDynArray(emul().layoutrecord); }

// For example "1250.5" gives 1250 and "1251.5" gives 1252, while "40000" raises the error.
int16_t layoutNumber(const QByteArray& text) { return CIntChecked(RoundHalfEven(Val(text))); }

bool takeLayoutSizes(Operation& op, const UniDynArray& layout, int widthAttr, int heightAttr, int& width, int& height) {
    EMULMAIN& e = emul();
    int* presets[6] = {&e.presetwidth1, &e.presetheight1, &e.presetwidth2,
                       &e.presetheight2, &e.presetwidth3, &e.presetheight3};
    auto take = [&](int& v, int attr, int fallback) {
        if (!op.step([&] { v = layoutNumber(layout.Field(attr)); })) return false;
        if (v == 0) v = fallback;
        return true;
    };
    // The presets are settled before the pane size because preset 1 is its fallback: with
    // attributes 37 and 43 both empty, the product pane width becomes 1000.
    for (int i = 0; i < 6; ++i)
        if (!take(*presets[i], layoutattr::FirstPreset + i, PresetDefaults[i])) return false;
    return take(width, widthAttr, e.presetwidth1) && take(height, heightAttr, e.presetheight1);
}

int layoutColumnPixels(const QByteArray& twips) {
    // Blank text is refused here, before the conversion. For a number the division follows: "600"
    // gives 40 and "400" gives 26.67, rounded to 27.
    if (TrimBlanks(twips).isEmpty()) throw AppError(13, QStringLiteral("Type mismatch"));
    return CIntChecked(RoundHalfEven(CDblChecked(QString::fromLatin1(twips)) / 15.0));
}

bool pricesOnClick(const UniDynArray& layout) { return layout.Field(layoutattr::PriceOnClick) == "C"; }
