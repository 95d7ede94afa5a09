/*
 * Stands in for the database behind the lookups, so that a test decides which rows arrive and
 * when. SetUp installs a factory, and each record set it makes is noted in made. When a lookup
 * opens one, the query text selects the fixture's tables: the first pass is stored at once and the
 * rest waits for finish(), called by the test or by a queued timer. The remaining helpers find the
 * newest query of a kind and read or set the window's grid and bar.
 */
#include "lookuptest.h"

#include "core/apperror.h"
#include "core/emulmain.h"
#include "core/text8bit.h"
#include "core/timinglog.h"
#include "link/session.h"
#include "lookups/prodlookup.h"
#include "lookups/saleslookup.h"
#include "platform/commandbars/commandbars.h"
#include "shell/dataform.h"

#include <QLocale>
#include <QTimer>

namespace {
// Set only between SetUp and TearDown; record sets reach the running fixture through it.
LookupTest* current = nullptr;

void append(RowStore& rows, const FakeTable& t) {
    for (const auto& r : t.rows)
        for (const auto& c : r)
            rows.addCell(c ? QByteArrayView(c->data(), qsizetype(c->size())) : QByteArrayView(), !c.has_value());
}
}  // namespace

// The text and parameters are kept before an error is thrown, so a test can also inspect a query
// that failed. A text matching none of the tables gets the product rows.
void FakeRecordSet::open(const QByteArray& text, const QList<QByteArray>& bound) {
    sql = text;
    params = bound;
    LookupTest* t = current;
    const bool cat = text.contains("CAT_MAST");
    const bool sales = text.contains("FROM SALES_4");
    if (t->openFails) throw *t->openFails;
    if (cat && t->catOpenFails) throw *t->catOpenFails;
    const FakeTable* first = sales ? &t->salesFirst : cat ? &t->catFirst : &t->prodFirst;
    const FakeTable* rest = sales ? &t->salesLater : cat ? &t->catLater : &t->prodLater;
    if (text.contains("FROM CUST_MAST")) {
        first = &t->custFirst;
        rest = &t->custLater;
    } else if (text.contains("FROM VEND_MAST")) {
        first = &t->vendFirst;
        rest = &t->vendLater;
    }
    cols = first->fields;
    // Cells are added as one flat sequence, so the column count must be set before append.
    store.reset(int(cols.size()));
    append(store, *first);
    later = *rest;
    if (t->completeAtOnce) {
        // As a worker's completion: queued, raised by the next turn of the event loop.
        auto* self = this;
        // The set may be destroyed before the timer fires, so its pointer is looked up in made
        // before it is used. A set the test has already finished is not completed twice.
        QTimer::singleShot(0, [self, t] {
            for (FakeRecordSet* m : t->made)
                if (m == self && !self->complete) self->finish();
        });
    }
}

FakeRecordSet::~FakeRecordSet() {
    // Keeps made free of dangling pointers for the last...() searches and the queued completion.
    if (current) std::erase(current->made, this);
}

// Rows held back are added even when an error is passed. They are then cleared, so a second call
// raises the completion again without doubling them.
void FakeRecordSet::finish(const AppError* error) {
    append(store, later);
    later.rows.clear();
    complete = true;
    if (fetchComplete) fetchComplete(error);
}

void LookupTest::SetUp() {
    HostdbTest::SetUp();
    if (IsSkipped()) return;
    current = this;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    ASSERT_TRUE(session.link());
    emul().loginstate = 5;
    // The main window loads without a database behind its lists.
    auto strict = prompts.onUnexpected;
    prompts.onUnexpected = [](const QString&) {};
    dataform();
    // Prompts are let through only while the window is first built; from here an unexpected one is
    // handled strictly again.
    prompts.onUnexpected = strict;
    EMULMAIN& e = emul();
    // The window's load takes the database user and the operator from the settings.
    login();
    e.operatorcode = QStringLiteral("OP1");
    e.operatorref = QStringLiteral("REF001");
    e.hostversion = 15;
    // The bar keeps its texts and check marks between tests, as between openings.
    CommandBar* bar = dataform().YarProdBar->activeMenuBar();
    for (int p = 3; p <= 17; p += 2) bar->control(p)->setText(QString());
    bar->control(19)->setChecked(false);
    resetProdLookup();
    resetSalesLookup();
    setLookupRecordSetFactory([this] {
        auto rs = std::make_unique<FakeRecordSet>();
        // Only a plain pointer is kept; ownership goes to the caller.
        made.push_back(rs.get());
        return rs;
    });
    prodFirst = products({"P1000", "P2000"});
    catFirst = products({"C9000"});
    // Cell 7 is ProductCatalog: catalogue rows carry "C" where products() writes "P".
    for (auto& r : catFirst.rows) r[7].emplace(1, 'C');
}

void LookupTest::TearDown() {
    resetProdLookup();
    resetSalesLookup();
    setLookupRecordSetFactory(nullptr);
    // Cleared after the lookups are reset, so sets destroyed by then still remove themselves from
    // made.
    current = nullptr;
    sessionTable().clear();
    HostdbTest::TearDown();
}

// Searches from the newest set back; null when no such query was opened.
FakeRecordSet* LookupTest::lastProd() const {
    for (auto it = made.rbegin(); it != made.rend(); ++it)
        if ((*it)->sql.contains("PROD_MAST PROD_MAST_0")) return *it;
    return nullptr;
}

FakeRecordSet* LookupTest::lastSales() const {
    for (auto it = made.rbegin(); it != made.rend(); ++it)
        if ((*it)->sql.contains("FROM SALES_4")) return *it;
    return nullptr;
}

FakeRecordSet* LookupTest::lastCat() const {
    for (auto it = made.rbegin(); it != made.rend(); ++it)
        if ((*it)->sql.contains("CAT_MAST CAT_MAST_0")) return *it;
    return nullptr;
}

FakeTable LookupTest::products(std::initializer_list<const char*> codes) {
    FakeTable t;
    for (const char* n : {"Product", "Description", "Description2", "Available", "CalcPrice", "CalcGP", "CustItem",
                          "ProductCatalog", "Vendor", "Mfg", "PC"})
        t.fields.push_back(OdbcColumn{QLatin1String(n), 12, 0});
    int i = 0;
    for (const char* c : codes) {
        ++i;
        // Available falls by two per row: 1, -1, -3, giving positive and negative stock.
        t.rows.push_back({c, "WIDGET " + std::to_string(i), std::nullopt, std::to_string(3 - 2 * i), c, c, c, "P", "V100",
                          "M-1", "HW"});
    }
    return t;
}

void LookupTest::layout(const QByteArray& text) { putRecord(QStringLiteral("LOOKUP.OPTIONS"), QStringLiteral("OP1"), text); }

ReportList* LookupTest::grid() const { return dataform().prodgrid; }

QString LookupTest::shown(int row, int itemIndex) const {
    ReportModel* m = grid()->reportModel();
    // The item index is translated to the column's present position, so tests hold when columns
    // move.
    return m->data(m->index(row, grid()->columnPosition(itemIndex)), Qt::DisplayRole).toString();
}

QString LookupTest::tooltip(int row, int itemIndex) const {
    ReportModel* m = grid()->reportModel();
    return m->data(m->index(row, grid()->columnPosition(itemIndex)), Qt::ToolTipRole).toString();
}

QColor LookupTest::back(int row, int itemIndex) const {
    ReportModel* m = grid()->reportModel();
    // Without a background from the model this is an invalid QColor.
    return m->data(m->index(row, grid()->columnPosition(itemIndex)), Qt::BackgroundRole).value<QColor>();
}

QByteArray LookupTest::logText() const { return timingLogText(); }

int LookupTest::priceCalls() {
    return int(host.events().filter(QStringLiteral("call \"PRICING.CALL\"")).size());
}

QString LookupTest::barText(int position) const {
    return dataform().YarProdBar->activeMenuBar()->control(position)->text();
}

// Changing a search box's text filters the grid at once, unless the bar's signals are blocked.
void LookupTest::setBarText(int position, const QString& text) {
    dataform().YarProdBar->activeMenuBar()->control(position)->setText(text);
}

// Sets the mark directly; execute() is what runs the command that flips it.
void LookupTest::setToggle(int position, bool on) {
    dataform().YarProdBar->activeMenuBar()->control(position)->setChecked(on);
}
