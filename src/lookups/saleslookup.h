#pragma once
// The sales history of the lookup customer (the product lookup's second tab): its
// query plan, its record set, the grid's row store (records index the fetched rows in
// the grid's sort order) and the grid's handlers.
#include "lookups/lookupcells.h"
#include "lookups/lookupfilter.h"
#include "lookups/lookuprecordset.h"
#include "platform/reportlist/reportlist.h"

#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QString>
#include <memory>
#include <vector>

class UniDynArray;

// One sales column as the layout asks for it.
struct SalesColumnSpec {
    QString caption;
    QByteArray width;  // twips as the layout writes them (read when the column is added)
    bool right = false;
};

// What loadsales builds from the layout: the columns and the query with its one
// parameter, the customer.
struct SalesQueryPlan {
    std::vector<SalesColumnSpec> columns;
    QByteArray query;
    QByteArray customer;  // lookupcustomer upper-cased: the LIKE value
};
SalesQueryPlan planSalesQuery(const UniDynArray& layout, int hostversion, const QByteArray& lookupcustomer);

// The sales grid's records over the rows of the sales record set.
class SalesGridStore : public ReportStore, public FilterCells {
public:
    enum class Kind : uint8_t { Text, Number, Date };
    struct Field {
        QByteArray name;  // the caption alias
        int scale = 0;    // 2, 3 or 4 when the driver gives that many decimals, else 0
        bool dateType = false;
        Kind kind = Kind::Text;  // of a cell with text in it
    };

    // Takes the record set's fields and rows in fetch order; the kinds follow the
    // grid's columns (caption "LastSale" a date, right-aligned a number).
    void take(const LookupRecordSet* set, const QStringList& captions, const std::vector<char>& rightAligned);
    void clear();
    // Moves on at every take and clear: a fill that let the message loop run and finds
    // it moved has been overtaken (its rows and fields are no longer the store's).
    quint64 version() const { return generation; }
    const LookupRecordSet* source() const { return set; }
    const std::vector<Field>& fields() const { return cols; }

    // The "LastSale" column when some row has text in it, else -1.
    int lastSaleColumn() const;
    // Orders the records by the column's typed value, newest (largest) first; ties keep
    // the fetch order. keys: the column's sort values by fetch row (dates), or empty to
    // use the cells' own values.
    void sortDescending(int column, const std::vector<std::optional<Currency>>& keys);

    // The cell as the fill stored it: a null is " ", a number its own text, a date-typed
    // field M/d/yyyy.
    std::string_view valueText(int record, int itemIndex, std::string& scratch) const;
    // The cell's kind (an empty text is text) and its number.
    Kind kindOf(int record, int itemIndex, Currency* number = nullptr) const;
    QByteArray tag(int record, int itemIndex) const;
    // The fetch row of a record; the raw cell and its null flag.
    int rowOf(int record) const { return order[size_t(record)]; }
    std::string_view raw(int row, int itemIndex, bool* null) const;

    int recordCount() const override { return int(order.size()); }
    const ReportItem* item(int record, int itemIndex) const override;
    std::string_view cellText(int record, int column, std::string& scratch) const override;

private:
    const LookupRecordSet* set = nullptr;
    std::vector<Field> cols;
    QStringList captions;
    std::vector<int> order;  // record -> fetch row
    mutable ReportItem drawn;
    quint64 generation = 0;
};

// The sales history's live objects.
struct SalesLookup {
    std::unique_ptr<LookupRecordSet> RSSALES;
    SalesGridStore store;
    QPointer<ReportList> grid;
    // The record set the grid was last filled from (a completion refills only that one).
    const LookupRecordSet* filledFrom = nullptr;
    // Bumped by every loadsales; a load that finds it moved after letting the loop run
    // has been superseded by a newer one and stops.
    int loadGeneration = 0;
    // The lookup is dropped before the application ends (set once).
    bool exitHooked = false;
};
SalesLookup& salesLookup();
// Drops the record set and the rows (a new grid, or tests).
void resetSalesLookup();

// The record set's completion.
void rsSales_FetchComplete(const AppError* error);
// Grid handlers.
void Sales4Grid_DrawRow(int record, int itemIndex, ReportItem& metrics);
// True when the pick sent the code.
bool Sales4Grid_PickRow(int row, int itemIndex);
