#pragma once
// The customer and vendor lookups: one code for both, driven by a table of what differs
// (names, attributes, texts, the pane). Loading (CustLoad, loadcust and the record
// set's completion), the grid fill with its record-set sort, the row filter, the
// cells' drawing and the picks.
#include "lookups/lookupcells.h"
#include "lookups/lookupfilter.h"
#include "lookups/lookuprecordset.h"
#include "platform/reportlist/reportlist.h"

#include <QByteArray>
#include <QPointer>
#include <QString>
#include <memory>
#include <unordered_set>
#include <vector>

class UniDynArray;

enum class CodeLookupKind { Customer, Vendor };

// One grid column as the layout asks for it.
struct CodeColumnSpec {
    QString caption;
    QByteArray width;  // twips, as written
    bool right = false;
    int itemIndex = 0;
};

// What the loader builds from the layout record.
struct CodeQueryPlan {
    std::vector<CodeColumnSpec> columns;
    QByteArray query;
    QByteArray sortCaption;
};
CodeQueryPlan planCodeQuery(CodeLookupKind kind, const UniDynArray& layout, bool extraSql);

// The grid's records: the record set's rows in the fill's sort order. A cell's value is
// the number (numeric fields) or the text (" " for NULL), its tag "field|scale".
class CodeGridStore : public ReportStore, public FilterCells {
public:
    struct Field {
        QByteArray name;
        int scale = 0;         // 2, 3 or 4 when the driver gives that many decimals
        bool numeric = false;  // right-aligned column or scale 2 to 4
        bool dateType = false;  // shown as M/d/yyyy
        std::vector<Currency> numbers;  // per record, for numeric fields
    };
    const LookupRecordSet* set = nullptr;
    std::vector<int> order;  // record -> row of the set
    std::vector<Field> fields;
    // Grid column position -> item index.
    std::vector<int> columnItems;
    // Cells whose number overflowed and that were passed over: they keep their text.
    std::unordered_set<uint64_t> textCells;

    void clear();
    // Moves on at every clear (every fill starts with one): a fill that let the message
    // loop run and finds it moved has been overtaken.
    quint64 version() const { return generation; }
    int recordCount() const override { return int(order.size()); }
    const ReportItem* item(int record, int itemIndex) const override;
    std::string_view cellText(int record, int column, std::string& scratch) const override;

    bool hasItem(int record, int itemIndex) const;
    // The stored value: a number, or the text.
    bool isNumber(int record, int itemIndex, Currency* value = nullptr) const;
    std::string_view valueText(int record, int itemIndex, std::string& scratch) const;
    // "field|scale".
    QByteArray tag(int record, int itemIndex) const;
    static uint64_t key(int record, int itemIndex) { return (uint64_t(uint32_t(record)) << 16) | uint16_t(itemIndex); }

private:
    mutable ReportItem drawn;
    quint64 generation = 0;
};

// One lookup's live objects.
struct CodeLookup {
    std::unique_ptr<LookupRecordSet> rs;
    bool opened = false;       // the current record set's query started
    bool fetchFailed = false;  // the current record set's fetch ended in error
    int loadGeneration = 0;
    // Both lookups are dropped before the application ends (set once, on the customers').
    bool exitHooked = false;
    CodeGridStore store;
    QPointer<ReportList> grid;
};
CodeLookup& codeLookup(CodeLookupKind kind);
// Drops both lookups' record sets and rows (a new grid, or tests).
void resetCodeLookups();

void loadcust();
void loadvend();
void rscust_FetchComplete(const AppError* error);
void rsvend_FetchComplete(const AppError* error);
// The grid fills: sort the record set, copy it into the grid, run the row filter.
void filtercust_error();
void filtervend_error();
// Hide the records that do not match the bar's search boxes.
void FilterCustRows();
void FilterVendRows();

void custgrid_DrawRow(int record, int itemIndex, ReportItem& metrics);
void vendgrid_DrawRow(int record, int itemIndex, ReportItem& metrics);
// True when the pick sent the code.
bool custgrid_PickRow(int row, int itemIndex);
bool vendgrid_PickRow(int row, int itemIndex);
void custgrid_DoubleClickRow(int row, int itemIndex);
void vendgrid_DoubleClickRow(int row, int itemIndex);
