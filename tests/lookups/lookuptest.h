#pragma once
// The product lookup's fixture: a test host with its gateway (layouts, prices) and a
// loopback host session (what a pick sends), Dataform with its panes, and record sets
// that a test fills and completes itself.
#include "core/apperror.h"
#include "hostdb_fixture.h"
#include "lookups/lookuprecordset.h"
#include "support/loopbackhost.h"

#include <QByteArray>
#include <QString>
#include <optional>
#include <string>
#include <vector>

class ReportList;

// Rows a fake query answers: fields and cells (nullopt is NULL).
struct FakeTable {
    QVector<OdbcColumn> fields;
    std::vector<std::vector<std::optional<std::string>>> rows;
};

class FakeRecordSet : public LookupRecordSet {
public:
    ~FakeRecordSet() override;
    void open(const QByteArray& sql, const QList<QByteArray>& params = {}) override;
    const RowStore& rows() const override { return store; }
    const QVector<OdbcColumn>& fields() const override { return cols; }
    // Appends the rows held back for later, marks the set complete and raises the
    // completion (as the worker's queued event would).
    void finish(const AppError* error = nullptr);

    QByteArray sql;
    QList<QByteArray> params;
    FakeTable later;  // rows that arrive after the first pass
    bool complete = false;
    RowStore store;
    QVector<OdbcColumn> cols;
};

class LookupTest : public HostdbTest {
    friend class FakeRecordSet;

protected:
    void SetUp() override;
    void TearDown() override;

    // What the queries answer: first pass and the rest, by table.
    FakeTable prodFirst, prodLater, catFirst, catLater;
    // The sales history's query (SALES_4).
    FakeTable salesFirst, salesLater;
    // The customer and vendor queries' answers.
    FakeTable custFirst, custLater, vendFirst, vendLater;
    // Completion raised through the event loop right after open (a small table).
    bool completeAtOnce = false;
    // open() fails with this error (catOpenFails: the catalogue query's alone).
    std::optional<AppError> openFails, catOpenFails;
    // The record sets made so far (owned by the lookup while it holds them).
    std::vector<FakeRecordSet*> made;
    FakeRecordSet* lastProd() const;
    FakeRecordSet* lastCat() const;
    FakeRecordSet* lastSales() const;

    // A table with the default layout's product columns and one row per code.
    static FakeTable products(std::initializer_list<const char*> codes);
    // Writes a layout record to LOOKUP.OPTIONS under the operator code OP1 (fields,
    // captions, widths, aligns as value lists; more attributes by number).
    void layout(const QByteArray& text);

    ReportList* grid() const;
    // The drawn text of a cell (the grid's drawing of it), by shown row and item.
    QString shown(int row, int itemIndex) const;
    QString tooltip(int row, int itemIndex) const;
    QColor back(int row, int itemIndex) const;
    QByteArray logText() const;
    int priceCalls();
    QString barText(int position) const;
    void setBarText(int position, const QString& text);
    void setToggle(int position, bool on);

    LoopbackHost session;
};
