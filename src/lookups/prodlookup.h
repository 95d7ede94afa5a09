#pragma once
// The product lookup: its query plan, its live record sets, the product grid's row
// store (records index the fetched rows; priced cells in an overlay) and the grid's
// handlers.
#include "lookups/lookupcells.h"
#include "lookups/lookupfilter.h"
#include "lookups/lookuprecordset.h"
#include "platform/reportlist/reportlist.h"

#include <QByteArray>
#include <QPointer>
#include <QTimer>
#include <QString>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class Operation;
class UniDynArray;
struct AppError;
struct ErrorDetail;

// Shared by the product lookup, the sales history and the other lookups.
// The box and log tails " in <name> " (a blank after the name).
ErrorDetail lookupErrorDetail(const char* name);
// A query's fetch that ended in error, reported under the load's name (as
// lookupErrorDetail gives its tails).
void reportFetchFailed(const char* name, const AppError& error);
// "Operator:<ref> Ready", the progress pane at 100, its timer stopped.
void setLookupReady();
// The start of a lookup's load, as steps of op: the grid (grid() may throw) shows
// loadingText, then the layout is chosen. False when op has ended or no layout could be
// had (the status then says Ready: nothing will load).
bool chooseLookupLayout(Operation& op, const std::function<ReportList*()>& grid, const QString& loadingText);
// lookupcustomer while no customer is chosen.
inline constexpr char NoCustomer[] = "9999999";
// Pane 8's title: "Product Lookup : <time> Customer: <lookupcustomer, none for 9999999>".
void titleProdPane();
// After a pick from the product or sales grid: pane 8 closed (re-created closed, with
// its title, when the host opened the lookup in mode "M"); the seven search boxes emptied.
void putProdLookupAway();

// One grid column of the product grid as the layout asks for it.
struct ProdColumnSpec {
    QString caption;
    QByteArray twips;    // the layout's width, read when the column is added
    int pixels = -1;     // the lookup's own columns: their width in pixels
    QByteArray tag;      // "CalcPrice", "CalcGP", "CustItem" or empty
    bool right = false;  // right-aligned
    int itemIndex = 0;
};

// What loadprod builds from the layout: the grid's columns and the two queries.
struct ProdQueryPlan {
    std::vector<ProdColumnSpec> columns;
    int catcolumn = 0;
    bool pricePresent = false;
    QByteArray prodsql, catsql;
    QByteArray prodQuery, catQuery;
    QByteArray sortCaption;
};
// catalogueRights: attribute 65 of the operator's record is "Y".
ProdQueryPlan planProdQuery(const UniDynArray& layout, bool catalogueRights, int hostversion, bool extraSql);

// The state a drawn cell depends on.
struct PriceContext {
    bool toggle = false;   // the bar's price toggle
    bool onClick = false;  // layout attribute 36 is "C"
    QByteArray customer;   // lookupcustomer
};

// A computed cell once marked or priced (a fill drops them all).
struct PricedCell {
    QByteArray value;
    QByteArray customer;
    QString tooltip;
};

// One source of grid records: a record set and what its fields are, taken at the fill.
struct RecordSource {
    struct Field {
        QByteArray name;    // the alias the query gave
        int scale = 0;      // 2, 3 or 4 when the driver gives that many decimals, else 0
        bool computed = false;
    };
    const LookupRecordSet* set = nullptr;
    std::vector<Field> fields;
    int catalogField = -1;  // the "ProductCatalog" field, -1 when none
    int count = 0;          // rows taken into the grid
    void take(const LookupRecordSet* s);
    std::string_view cell(int row, int column) const;
    bool isNull(int row, int column) const;
};

// The product grid's records: the product rows, then the catalogue rows.
class ProdGridStore : public ReportStore, public FilterCells {
public:
    RecordSource prod, cat;
    // Per item index: the grid column showing it is right-aligned.
    std::vector<char> rightAligned;
    // Grid column position -> item index (for the filter).
    std::vector<int> columnItems;

    std::function<PriceContext()> context;
    // Notes a computed cell that needs the host's price.
    std::function<void(int record, int itemIndex)> notePrice;

    void fill(const LookupRecordSet* p, const LookupRecordSet* c);
    void clear();
    int prodCount() const { return prod.count; }
    // Moves on at every fill and clear: a fill that let the message loop run and finds
    // it moved has been overtaken (its rows and fields are no longer the store's).
    quint64 version() const { return generation; }

    // ReportStore: the drawn item (prodgrid_DrawRow's result).
    int recordCount() const override { return prod.count + cat.count; }
    const ReportItem* item(int record, int itemIndex) const override;
    // FilterCells: the stored value's text.
    std::string_view cellText(int record, int column, std::string& scratch) const override;

    // The stored value's text (scratch-backed), the tag and the kind of a cell.
    std::string_view valueText(int record, int itemIndex, std::string& scratch) const;
    LookupItemTag tag(int record, int itemIndex) const;
    // The text of a cell that is to hold a number (a right-aligned column or a field of
    // 2 to 4 decimals; not computed, null or empty); nullopt for any other cell.
    std::optional<std::string_view> numberText(int record, int itemIndex) const;
    // A number cell whose text fits the currency type; a text beyond it (reported by the
    // fill) stays text.
    bool isNumeric(int record, int itemIndex, Currency* value = nullptr) const;
    int scaleOf(int record, int itemIndex) const;
    bool hasItem(int record, int itemIndex) const;
    // The catalogue marker of a record's first item: "Catalog", "Product" or "".
    QString catalogMarker(int record) const;

    std::unordered_map<uint64_t, PricedCell> priced;
    static uint64_t key(int record, int itemIndex) { return (uint64_t(uint32_t(record)) << 16) | uint16_t(itemIndex); }

private:
    const RecordSource* sourceOf(int record, int& row) const;
    const RecordSource::Field* field(int record, int itemIndex, int& row, const RecordSource** src) const;
    mutable ReportItem drawn;
    quint64 generation = 0;
};

// The product lookup's live objects.
struct ProdLookup {
    std::unique_ptr<LookupRecordSet> RSPROD;
    std::unique_ptr<LookupRecordSet> rscat;
    // A query of the current load failed to start or its fetch ended in error: the rows
    // are incomplete and the load does not count as done.
    bool fetchFailed = false;
    ProdGridStore store;
    std::deque<std::pair<int, int>> pricingQueue;
    // The cells in pricingQueue, each noted once.
    std::unordered_set<uint64_t> pendingPrices;
    QPointer<QTimer> pricingTimer;
    // Columns the loader built, by grid position (tags for the filter).
    std::vector<ProdColumnSpec> columns;
    // Bumped by every full load; a load that finds it moved after letting the loop run
    // has been superseded and stops.
    int loadGeneration = 0;
    // The grid the lookup is wired to; a new Dataform's grid starts the lookup afresh.
    QPointer<ReportList> grid;
    // The lookup is dropped before the application ends (set once).
    bool exitHooked = false;
};
ProdLookup& prodLookup();
// Drops the record sets, rows and pending prices (a new grid, or tests).
void resetProdLookup();

// Record-set completions and the fill.
void loadprod();
void rsprod_FetchComplete(const AppError* error);
void rscat_FetchComplete(const AppError* error);
void yarprod_filterprod();

// Grid handlers.
void prodgrid_DrawRow(int record, int itemIndex, ReportItem& metrics);
void prodgrid_MouseUp(Qt::MouseButton button, int shift, int x, int y);
// True when the pick sent the code.
bool prodgrid_PickRow(int row, int itemIndex);
void prodgrid_DoubleClickRow(int row, int itemIndex);
// Prices one noted cell (the pricing timer's turn); false when none was waiting.
bool priceNextCell();
