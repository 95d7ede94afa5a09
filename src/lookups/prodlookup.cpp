// The product lookup: prodload and loadprod with the two background queries, the
// fill of prodgrid, its row filter, prices and picks.
#include "lookups/prodlookup.h"

#include "core/apperror.h"
#include "core/emulmain.h"
#include "core/errors.h"
#include "core/text8bit.h"
#include "core/timinglog.h"
#include "core/ui.h"
#include "core/vb.h"
#include "dashboard/dashpanes.h"
#include "hostdb/hostdb.h"
#include "link/senddata.h"
#include "lookups/lookupgrid.h"
#include "lookups/lookuplayout.h"
#include "lookups/lookups.h"
#include "platform/commandbars/commandbars.h"
#include "platform/docking/dockmanager.h"
#include "shell/dataform.h"
#include "shell/kez.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QTabWidget>
#include <QTimer>
#include <algorithm>
#include <unordered_set>

namespace {

// Positions on the product bar.
constexpr int PriceToggle = 19;
constexpr int ExtraSqlToggle = 20;

const QColor AvailableColor(169, 251, 159), UnavailableColor(255, 157, 157);
const QColor ProductColor(207, 234, 198), CatalogColor(248, 244, 209);
const QColor ClickColor(211, 211, 211), PriceColor(253, 249, 159);

CommandBarControl* prodBar(int position) { return dataform().YarProdBar->activeMenuBar()->control(position); }

// Read afresh on each call, since the store asks for it while drawing: a changed customer or
// toggle shows at the next draw without refilling the grid.
PriceContext currentContext() {
    PriceContext c;
    c.toggle = prodBar(PriceToggle)->checked();
    c.onClick = pricesOnClick(lookupLayout());
    c.customer = emul().lookupcustomer;
    return c;
}

ReportList* grid() { return requireGrid(dataform().prodgrid); }

struct PriceReply {
    QByteArray price, gp, item;
    QString failure;
};

// Asks the host for one product and splits the reply into price, GP and customer item. Bars become
// commas first so that one split serves both separators, and the first character of the price part
// is dropped. A failed call returns with the three values empty and the host's message in failure.
PriceReply askPrice(const QByteArray& code) {
    const HostCall call = getprice(code);
    PriceReply r;
    if (!call.ok()) {
        r.failure = call.message;
        return r;
    }
    QByteArray reply = call.value;
    reply.replace('|', ',');
    const QList<QByteArray> f = SplitFields(reply);
    r.price = f[0].mid(1);
    r.gp = f[1];
    r.item = f[2];
    return r;
}

// Any name other than the price and GP ones gets the item. The reference points into r, so r has
// to outlive its use.
const QByteArray& replyFor(const PriceReply& r, const QByteArray& name) {
    if (name == CalcPrice) return r.price;
    if (name == CalcGP) return r.gp;
    return r.item;
}

void refreshGrid() {
    ReportList* g = dataform().prodgrid;
    if (!g) return;
    ReportModel* m = g->reportModel();
    // An empty model has no last cell to name in the signal, so only the viewport is repainted
    // then.
    if (m->rowCount() > 0 && m->columnCount() > 0)
        Q_EMIT m->dataChanged(m->index(0, 0), m->index(m->rowCount() - 1, m->columnCount() - 1));
    g->viewport()->update();
}

// Called from drawing, so it just queues the cell. A cell already waiting fails the insert and is
// not queued twice, however often it is painted before its turn.
void schedulePricing(int record, int itemIndex) {
    ProdLookup& p = prodLookup();
    if (!prodLookup().pendingPrices.insert(ProdGridStore::key(record, itemIndex)).second) return;
    p.pricingQueue.emplace_back(record, itemIndex);
    if (!p.pricingTimer) {
        p.pricingTimer = new QTimer(dataform().prodgrid);
        p.pricingTimer->setSingleShot(true);
        p.pricingTimer->setInterval(0);
        QObject::connect(p.pricingTimer, &QTimer::timeout, [] {
            // The timer is single-shot and restarted after each priced cell, so one host call is
            // made per turn and the event loop can handle input in between.
            if (priceNextCell() && !prodLookup().pricingQueue.empty()) prodLookup().pricingTimer->start();
        });
    }
    if (!p.pricingTimer->isActive()) p.pricingTimer->start();
}

// Both are emptied together: a key left in pendingPrices would keep its cell from ever being
// queued again.
void dropPricing() {
    prodLookup().pricingQueue.clear();
    prodLookup().pendingPrices.clear();
}

// Which pane title, tab placement and search box captions a full load gives.
void placeTabs(const UniDynArray& l) {
    dataform().ProdTab->setTabPosition(l.Value(layoutattr::TabPlacement, 1) == "H" ? QTabWidget::West
                                                                                    : QTabWidget::North);
}

// Starts one query (the load protocol): the record set replaces the previous one,
// whose batches and completion are then dropped.
void startQuery(std::unique_ptr<LookupRecordSet>& rs, void (*complete)(const AppError*), const QByteArray& startLine,
                const QByteArray& query) {
    // The new set is put in place before it is opened. rs is captured by reference in the handler
    // below, so it must be a variable that outlives the query, such as the members of the static
    // ProdLookup.
    rs = newLookupRecordSet();
    LookupRecordSet* self = rs.get();
    // The handler is attached before open so that it is there whenever the completion comes. A
    // completion from a set that rs no longer holds is ignored.
    self->fetchComplete = [self, &rs, complete](const AppError* error) {
        if (rs.get() == self) complete(error);
    };
    TimingLog(startLine);
    TimingLog(" Command : " + query);
    // Throws when the connection or the query fails before a row came; the caller's step then
    // reports it and no completion will follow.
    self->open(query);
    TimingLog(' ' + QByteArray::number(self->recordCount()) + " records loaded in first pass.");
}

// A fetch that ended in error: reported under loadprod, the lookup stays not loaded.
void fetchFailed(const AppError& error) {
    reportFetchFailed("loadprod", error);
    setLookupReady();
}

// Numbers beyond the currency type, reported once by the fill (never while the grid
// draws); passed over, such a cell shows its text. False when the operation ended, or
// when a box let another fill take the store over meanwhile (that fill then did it all).
bool reportOutOfRangeNumbers(Operation& op, const ProdGridStore& store) {
    // Remembered because an error box can let other events run, and one of these may refill the
    // store with rows that the loops below know nothing about.
    const quint64 filled = store.version();
    auto overtaken = [&] { return store.version() != filled; };
    std::vector<int> items;
    const size_t fields = std::max(store.prod.fields.size(), store.cat.fields.size());
    for (size_t i = 0; i < fields; ++i) {
        const bool scaled = (i < store.prod.fields.size() && store.prod.fields[i].scale) ||
                            (i < store.cat.fields.size() && store.cat.fields[i].scale);
        // Only columns that can show a number are kept: those with a scale in either record set or
        // aligned right. The row loop then skips plain text columns altogether.
        if (scaled || (i < store.rightAligned.size() && store.rightAligned[i])) items.push_back(int(i));
    }
    for (int r = 0; r < store.recordCount(); ++r)
        for (int i : items) {
            const std::optional<std::string_view> text = store.numberText(r, i);
            // The quick range test comes first, so a step is opened only for a cell that really
            // fails.
            if (!text || currencyInRange(*text)) continue;
            // Retry reads the cell again (its rows may have moved while the box was up).
            const bool goOn = op.step([&] {
                if (overtaken()) return;
                // currencyOf is called for its error alone: it raises what the step reports, and
                // the value is thrown away.
                if (const std::optional<std::string_view> again = store.numberText(r, i)) (void)currencyOf(*again);
            });
            if (!goOn || overtaken()) return false;
        }
    return true;
}

// The mouse release over a resolved cell.
void mouseUpAt(int record, int itemIndex) {
    emul().skiplistclick = 1;
    ProdGridStore& s = prodLookup().store;
    std::string scratch;
    // Only a cell showing the click-for-price text leads to a host call; a release elsewhere ends
    // here.
    if (s.valueText(record, itemIndex, scratch) != ClickForPrice) return;
    const LookupItemTag t = s.tag(record, itemIndex);
    const PriceReply r = askPrice(t.code);
    const QByteArray customer = emul().lookupcustomer;
    PricedCell& cell = s.priced[ProdGridStore::key(record, itemIndex)];
    cell.customer = customer;
    cell.tooltip = r.failure;
    if (t.name == CalcPrice) cell.value = r.price;
    // One reply carries price, GP and customer item, so the other computed cells of the same
    // record are filled from it without asking the host again.
    for (const ProdColumnSpec& c : prodLookup().columns) {
        if (c.tag != CalcGP && c.tag != CustItem) continue;
        if (!s.hasItem(record, c.itemIndex)) continue;
        PricedCell& other = s.priced[ProdGridStore::key(record, c.itemIndex)];
        other.value = c.tag == CalcGP ? r.gp : r.item;
    }
    refreshGrid();
}

void wireGrid() {
    ProdLookup& p = prodLookup();
    ReportList* g = dataform().prodgrid;
    // Already wired to this grid: wiring again would throw away the rows it shows.
    if (!g || p.grid == g) return;
    // Has to run before p.grid takes the new grid, because the reset detaches the old one and
    // clears the pointer.
    resetProdLookup();
    p.grid = g;
    dropAtExit(p.exitHooked, [] {
        // With the pointer cleared first, the reset leaves the grid itself alone and drops just
        // the store and the record sets.
        prodLookup().grid.clear();
        resetProdLookup();
    });
    // The store reaches the bar and the pricing queue only through these two hooks. Without a
    // context, drawing leaves computed cells as they are.
    p.store.context = currentContext;
    p.store.notePrice = schedulePricing;
    g->setStore(&p.store);
    // A release picks and then reports the release for the same cell.
    GridGestureHandlers h;
    h.pick = prodgrid_PickRow;
    h.doubleClick = prodgrid_DoubleClickRow;
    h.released = mouseUpAt;
    wireLookupGrid(g, std::move(h), [] {
        prodLookup().grid.clear();
        resetProdLookup();
    });
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
}

}  // namespace

ProdLookup& prodLookup() {
    static ProdLookup p;
    return p;
}

void resetProdLookup() {
    ProdLookup& p = prodLookup();
    // The order matters: the grid lets go of the store, the store lets go of the rows it points
    // into, and the record sets that own those rows are destroyed last.
    if (p.grid && p.grid->store() == &p.store) p.grid->setStore(nullptr);
    p.grid.clear();
    dropPricing();
    p.store.clear();
    p.RSPROD.reset();
    p.rscat.reset();
    p.fetchFailed = false;
}

// ------------------------------------------------------------------ shared with the sales history

ErrorDetail lookupErrorDetail(const char* name) {
    ErrorDetail d;
    d.boxTail = QStringLiteral(" in ") + QLatin1String(name) + QLatin1Char(' ');
    d.logTail = d.boxTail;
    return d;
}

// Throws the stored error again inside a step, so that a failure which arrived through a callback
// is reported the same way as one raised in an operation.
void reportFetchFailed(const char* name, const AppError& error) {
    Operation op(QString::fromLatin1(name), lookupErrorDetail(name));
    op.step([&] { throw error; });
}

// Returns false both when the operation ended and when no usable layout was found; only in the
// second case is the status put back to ready here.
bool chooseLookupLayout(Operation& op, const std::function<ReportList*()>& grid, const QString& loadingText) {
    bool chosen = false;
    if (!op.steps({
            [&] {
                ReportList* g = grid();
                g->setNoRowsText(loadingText);
                // repaint draws at once, whereas update would wait for the event loop and the text
                // would not show during the read that follows.
                g->viewport()->repaint();
            },
            [&] { chosen = SelectLookupLayout(); },
        }))
        return false;
    // Nothing will load: the status says so rather than loading for ever.
    if (!chosen) setLookupReady();
    return chosen;
}

void setLookupReady() {
    kez().setMessage(QStringLiteral("Operator:") + emul().operatorref + QStringLiteral(" Ready"));
    kez().endBusy();
}

void titleProdPane() {
    const EMULMAIN& e = emul();
    if (DockPane* pane = findPane(ProdPaneId)) {
        // The code for no customer is shown as a blank.
        const QByteArray c = e.lookupcustomer == NoCustomer ? QByteArray() : e.lookupcustomer;
        pane->setTitle(QStringLiteral("Product Lookup : ") + timeOfDayText() + QStringLiteral(" Customer: ") +
                       win1252ToString(c));
    }
}

namespace {
// Replaces the pane with a new, closed one under the same id. Having no pane to replace is an
// error here, unlike in putProdLookupAway, which passes over a missing pane.
void recreateProdPane() {
    Dataform& d = dataform();
    DockManager* m = d.dockManager;
    DashPanes& v = dashPanes();
    const EMULMAIN& e = emul();
    DockPane* old = m ? m->findPane(ProdPaneId) : nullptr;
    if (!old) throw AppError(91, QStringLiteral("Object variable or With block variable not set"));
    v.dockprod = old;
    // Copied before the old pane is destroyed, as it cannot be asked afterwards.
    const QString title = old->title();
    m->destroyPane(ProdPaneId);
    DockPane* p = m->createPane(ProdPaneId, 1100, 600, DockManager::Right, nullptr);
    // From here on dockprod must name the new pane; the old pointer is dead since destroyPane.
    v.dockprod = p;
    p->setTitle(title);
    p->attachBox(d.YarProdBox);
    p->setOption(1);
    p->setMinTrackSize({e.prodpanewidth, e.prodpaneheight});
    p->close();
}

}  // namespace

// In mode "M" the pane is rebuilt, otherwise it is just closed. Either way the search boxes are
// emptied, so the next opening starts unfiltered.
void putProdLookupAway() {
    if (emul().prodlookupmode == "M") {
        recreateProdPane();
    } else if (DockPane* p = findPane(ProdPaneId)) {
        dashPanes().dockprod = p;
        if (!p->closed()) p->close();
    }
    for (int pos : SearchEdits) prodBar(pos)->setText(QString());
}

// ------------------------------------------------------------------ query plan

ProdQueryPlan planProdQuery(const UniDynArray& l, bool catalogueRights, int hostversion, bool extraSql) {
    using namespace layoutattr;
    // Turns the layout into the grid columns and the two SELECT texts. It touches no shared state
    // and no grid, so loadprod can apply the result step by step.
    ProdQueryPlan plan;
    const int n = l.ValueCount(ProdFields);
    QByteArray prodList, catList;
    QByteArray firstIncluded;
    for (int k = 1; k <= n; ++k) {
        const QByteArray f = l.Value(ProdFields, k);
        const QByteArray t = l.Value(ProdCaptions, k);
        // Skipped values take no part in either query. The catalogue column is left out for
        // operators without the right to it.
        if (f.isEmpty() || (t == ProductCatalog && !catalogueRights)) continue;
        if (firstIncluded.isEmpty()) firstIncluded = f;
        const QByteArray alias = " as \"" + t + '"';
        // Tested on the list rather than on k, so a skipped first value leaves no leading comma.
        // Both lists grow together, which gives a field the same position in both queries; the
        // store relies on that to use one item index for product and catalogue rows.
        if (!prodList.isEmpty()) {
            prodList += ", ";
            catList += ", ";
        }
        prodList += "PROD_MAST_0." + f + alias;
        catList += " CAT_MAST_0." + f + alias;
        ProdColumnSpec c;
        // Counts the included columns, not the layout values: with A, an empty value and B, the
        // column B gets index 1, its position in the query.
        c.itemIndex = int(plan.columns.size());
        c.caption = win1252ToString(t);
        if (t == CustItem) c.tag = CustItem;
        else if (t == CalcGP) {
            c.caption = QStringLiteral("GP");
            c.tag = CalcGP;
        } else if (t == CalcPrice) {
            c.caption = QStringLiteral("Price");
            c.tag = CalcPrice;
            // loadprod enables the price toggle from this.
            plan.pricePresent = true;
        } else if (t == ProductCatalog)
            plan.catcolumn = k;
        // Kept as text so that loadprod can convert it inside a step and report a bad width for
        // its own column.
        c.twips = l.Value(ProdWidths, k);
        c.right = l.Value(ProdAligns, k) == "R";
        plan.columns.push_back(c);
    }
    // The layout names no catalogue column but the operator may see the catalogue. Any non-zero
    // catcolumn makes loadprod run the catalogue query, so 1 serves here as a flag.
    if (plan.catcolumn == 0 && catalogueRights && hostversion >= 15) {
        ProdColumnSpec c;
        c.caption = QString::fromLatin1(ProductCatalog);
        c.pixels = 100;
        c.right = l.Value(ProdAligns, n + 1) == "R";
        c.itemIndex = n + 1;
        plan.columns.push_back(c);
        plan.catcolumn = 1;
    }
    // A blank last column at a fixed width, with no field of the query behind it.
    ProdColumnSpec filler;
    filler.caption = QStringLiteral(" ");
    filler.pixels = 100;
    filler.itemIndex = n + 1;
    plan.columns.push_back(filler);

    // The queries are ordered by the first field; a layout whose first field is empty
    // orders by the first field it includes.
    plan.sortCaption = l.Value(ProdFields, 1);
    if (plan.sortCaption.isEmpty()) plan.sortCaption = firstIncluded;
    // Goes into the product query alone, between FROM and ORDER BY, so the layout's text has to be
    // a clause that fits there.
    const QByteArray extra = extraSql ? l.Value(ProdExtraSql, 1) : QByteArray();
    plan.prodsql = "SELECT " + prodList + " FROM PROD_MAST PROD_MAST_0";
    plan.prodQuery = plan.prodsql + ' ' + extra + " ORDER BY " + plan.sortCaption;
    plan.catsql = "SELECT " + catList + " FROM CAT_MAST CAT_MAST_0";
    plan.catQuery = plan.catsql + " WHERE CAT_MAST_0.PRODUCT_FLG <> 'P'" + " ORDER BY " + plan.sortCaption;
    return plan;
}

// ------------------------------------------------------------------ row store

void RecordSource::take(const LookupRecordSet* s) {
    // The set is borrowed, not owned, and count is frozen now: rows that arrive later stay out of
    // the grid until the next fill, even though the set already holds them.
    set = s;
    fields.clear();
    catalogField = -1;
    count = s ? s->recordCount() : 0;
    if (!s) return;
    for (const OdbcColumn& c : s->fields()) {
        Field f;
        f.name = stringToWin1252(c.name);
        // Scales outside 2 to 4 are stored as 0, meaning no fixed decimals. A driver's 3 is kept,
        // while a 6 becomes 0.
        f.scale = c.decimalDigits >= 2 && c.decimalDigits <= 4 ? c.decimalDigits : 0;
        f.computed = isComputedName(std::string_view(f.name.constData(), size_t(f.name.size())));
        if (f.name == ProductCatalog) catalogField = int(fields.size());
        fields.push_back(f);
    }
}

std::string_view RecordSource::cell(int row, int column) const {
    const QByteArrayView v = set->rows().cell(row, column);
    return std::string_view(v.data(), size_t(v.size()));
}

bool RecordSource::isNull(int row, int column) const { return set->rows().isNull(row, column); }

void ProdGridStore::fill(const LookupRecordSet* p, const LookupRecordSet* c) {
    prod.take(p);
    cat.take(c);
    // Prices are keyed by record number, and after a refill the same number can mean another row.
    priced.clear();
    ++generation;
}

void ProdGridStore::clear() {
    prod.take(nullptr);
    cat.take(nullptr);
    priced.clear();
    ++generation;
}

// Product rows come first and catalogue rows follow. With 100 and 20 rows, record 105 is catalogue
// row 5, and record 120 belongs to neither.
const RecordSource* ProdGridStore::sourceOf(int record, int& row) const {
    if (record < 0) return nullptr;
    if (record < prod.count) {
        row = record;
        return &prod;
    }
    if (record < prod.count + cat.count) {
        row = record - prod.count;
        return &cat;
    }
    return nullptr;
}

// row and src may be used only when the result is not null.
const RecordSource::Field* ProdGridStore::field(int record, int itemIndex, int& row, const RecordSource** src) const {
    const RecordSource* s = sourceOf(record, row);
    if (!s || itemIndex < 0 || size_t(itemIndex) >= s->fields.size()) return nullptr;
    *src = s;
    return &s->fields[size_t(itemIndex)];
}

bool ProdGridStore::hasItem(int record, int itemIndex) const {
    int row = 0;
    const RecordSource* s = nullptr;
    return field(record, itemIndex, row, &s) != nullptr;
}

int ProdGridStore::scaleOf(int record, int itemIndex) const {
    int row = 0;
    const RecordSource* s = nullptr;
    const RecordSource::Field* f = field(record, itemIndex, row, &s);
    // A null or empty cell reports no scale, so drawing does not try to format it as a number.
    if (!f || f->scale == 0 || s->isNull(row, itemIndex) || s->cell(row, itemIndex).empty()) return 0;
    return f->scale;
}

// Gives the text of a cell that should read as a number, without checking that it does. Computed
// fields are left out because their cell holds the product code to ask about. The view points into
// the record set, so it must not be kept across a refill.
std::optional<std::string_view> ProdGridStore::numberText(int record, int itemIndex) const {
    int row = 0;
    const RecordSource* s = nullptr;
    const RecordSource::Field* f = field(record, itemIndex, row, &s);
    if (!f || f->computed || s->isNull(row, itemIndex)) return std::nullopt;
    const std::string_view text = s->cell(row, itemIndex);
    if (text.empty()) return std::nullopt;
    const bool right = size_t(itemIndex) < rightAligned.size() && rightAligned[size_t(itemIndex)];
    // A column counts as numeric when the layout aligns it right or the driver gave it a usable
    // scale.
    if (!right && f->scale == 0) return std::nullopt;
    return text;
}

bool ProdGridStore::isNumeric(int record, int itemIndex, Currency* value) const {
    // value is written only on success, so a caller's default survives a cell that is no number or
    // does not fit.
    const std::optional<std::string_view> text = numberText(record, itemIndex);
    if (!text) return false;
    const std::optional<Currency> v = currencyInRange(*text);
    if (!v) return false;
    if (value) *value = *v;
    return true;
}

// The view returned may point into scratch or into the record set, so it is good only until
// scratch is used again or the rows change. Computed cells answer from the priced table, others
// from the fetched rows.
std::string_view ProdGridStore::valueText(int record, int itemIndex, std::string& scratch) const {
    int row = 0;
    const RecordSource* s = nullptr;
    const RecordSource::Field* f = field(record, itemIndex, row, &s);
    if (!f) return {};
    if (f->computed) {
        const auto it = priced.find(key(record, itemIndex));
        // No entry yet: drawing and priceNextCell recognise this text as a cell still to be
        // priced.
        if (it == priced.end()) return Unpriced;
        scratch.assign(it->second.value.constData(), size_t(it->second.value.size()));
        return scratch;
    }
    Currency v = 0;
    if (isNumeric(record, itemIndex, &v)) {
        scratch = currencyText(v);
        return scratch;
    }
    if (s->isNull(row, itemIndex)) return {};
    return s->cell(row, itemIndex);
}

LookupItemTag ProdGridStore::tag(int record, int itemIndex) const {
    LookupItemTag t;
    int row = 0;
    const RecordSource* s = nullptr;
    const RecordSource::Field* f = field(record, itemIndex, row, &s);
    if (!f) return t;
    t.name = f->name;
    t.scale = QByteArray::number(scaleOf(record, itemIndex));
    if (f->computed) {
        // In a computed column the fetched cell is not shown; it is the code that askPrice sends.
        const std::string_view code = s->isNull(row, itemIndex) ? std::string_view() : s->cell(row, itemIndex);
        t.code = QByteArray(code.data(), qsizetype(code.size()));
        const auto it = priced.find(key(record, itemIndex));
        // The customer the price was given for, which lets drawing notice a price that belongs to
        // another customer.
        if (it != priced.end()) t.customer = it->second.customer;
    }
    return t;
}

QString ProdGridStore::catalogMarker(int record) const {
    int row = 0;
    const RecordSource* s = sourceOf(record, row);
    // Without a catalogue field in the query the marker is empty, which is not the same as
    // "Product".
    if (!s || s->catalogField < 0) return {};
    const bool c = !s->isNull(row, s->catalogField) && s->cell(row, s->catalogField) == "C";
    return c ? QStringLiteral("Catalog") : QStringLiteral("Product");
}

std::string_view ProdGridStore::cellText(int record, int column, std::string& scratch) const {
    // Grid columns and query fields are numbered apart; columnItems maps the one to the other.
    if (column < 0 || size_t(column) >= columnItems.size()) return {};
    return valueText(record, columnItems[size_t(column)], scratch);
}

const ReportItem* ProdGridStore::item(int record, int itemIndex) const {
    if (!hasItem(record, itemIndex)) return nullptr;
    // A single item is reused for every cell, so the pointer returned is overwritten by the next
    // call.
    drawn = ReportItem();
    prodgrid_DrawRow(record, itemIndex, drawn);
    return &drawn;
}

// ------------------------------------------------------------------ drawing

void prodgrid_DrawRow(int record, int itemIndex, ReportItem& metrics) {
    // Works in a fixed order: marker, background, pricing, then text. The pricing part can write a
    // placeholder into the store, which is why the text is read last.
    ProdGridStore& s = prodLookup().store;
    const LookupItemTag t = s.tag(record, itemIndex);
    std::string scratch;
    // The first item carries the catalogue marker when the query has the column.
    if (itemIndex == 0) metrics.tooltip = s.catalogMarker(record);
    metrics.back = QColor();
    Currency number = 0;
    const bool numeric = s.isNumeric(record, itemIndex, &number);
    if (t.name == "Available") {
        // Text that is no number counts as 0 and so as unavailable, the same as a stock of 0 or
        // less.
        const Currency v = numeric ? number : currencyInRange(s.valueText(record, itemIndex, scratch)).value_or(0);
        metrics.back = v > 0 ? AvailableColor : UnavailableColor;
    } else if (t.name == "Product") {
        // Relies on the marker set above, which only item 0 gets. A Product column elsewhere in
        // the layout has no marker and keeps no background.
        if (metrics.tooltip == QLatin1String("Product")) metrics.back = ProductColor;
        else if (metrics.tooltip == QLatin1String("Catalog")) metrics.back = CatalogColor;
    } else if (t.name == ProductCatalog) {
        metrics.back = s.valueText(record, itemIndex, scratch) == "P" ? ProductColor : CatalogColor;
    }
    const bool computed = isComputedName(std::string_view(t.name.constData(), size_t(t.name.size())));
    if (computed && s.context) {
        const PriceContext c = s.context();
        if (c.toggle) {
            const bool unpriced = s.valueText(record, itemIndex, scratch) == Unpriced;
            // Asks for a price when there is none yet or when the stored one was given for another
            // customer.
            if (unpriced || t.customer != c.customer) {
                if (c.onClick) {
                    PricedCell& cell = s.priced[ProdGridStore::key(record, itemIndex)];
                    // The price cell gets the text that mouseUpAt looks for, and the other
                    // computed cells a star until that click fills them.
                    cell.value = t.name == CalcPrice ? QByteArray(ClickForPrice) : QByteArray("*");
                    // Noting the customer marks the placeholder as current, so the next paint does
                    // not write it again.
                    cell.customer = c.customer;
                    cell.tooltip = QString::fromLatin1(ClickForPrice);
                } else if (s.notePrice) {
                    // Asked on a later turn of the event loop, never inside painting.
                    s.notePrice(record, itemIndex);
                }
            }
            if (t.name == CalcPrice)
                metrics.back = s.valueText(record, itemIndex, scratch) == ClickForPrice ? ClickColor : PriceColor;
        }
        const auto it = s.priced.find(ProdGridStore::key(record, itemIndex));
        // A host failure or the click hint stored with the cell takes precedence over the
        // catalogue marker.
        if (it != s.priced.end() && !it->second.tooltip.isEmpty()) metrics.tooltip = it->second.tooltip;
    }
    // Read again here because the block above may have just put a placeholder in.
    const std::string_view text = s.valueText(record, itemIndex, scratch);
    const int scale = t.scale.toInt();
    if (scale >= 2 && scale <= 4) {
        // A priced cell's text formats when it reads as a number that fits.
        std::optional<Currency> n;
        if (numeric) n = number;
        else if (IsNumeric(QString::fromLatin1(text.data(), qsizetype(text.size())))) n = currencyInRange(text);
        if (n) {
            metrics.value = currencyCaption(*n, scale);
            return;
        }
    }
    metrics.value = win1252ToString(QByteArray(text.data(), qsizetype(text.size())));
}

// Prices one queued cell and returns true, or returns false once the queue has run dry. Entries
// that no longer need a price are dropped on the way without a host call.
bool priceNextCell() {
    ProdLookup& p = prodLookup();
    ProdGridStore& s = p.store;
    while (!p.pricingQueue.empty()) {
        const auto [record, itemIndex] = p.pricingQueue.front();
        p.pricingQueue.pop_front();
        // Taken out of the pending set whatever happens next, so a later draw may queue the cell
        // again.
        prodLookup().pendingPrices.erase(ProdGridStore::key(record, itemIndex));
        if (!s.hasItem(record, itemIndex) || !s.context) continue;
        const PriceContext c = s.context();
        const LookupItemTag t = s.tag(record, itemIndex);
        std::string scratch;
        const bool unpriced = s.valueText(record, itemIndex, scratch) == Unpriced;
        // The same test as when drawing, repeated because the toggle, the customer or the cell may
        // have changed while the entry waited.
        if (!c.toggle || c.onClick || !(unpriced || t.customer != c.customer)) continue;
        const PriceReply r = askPrice(t.code);
        PricedCell& cell = s.priced[ProdGridStore::key(record, itemIndex)];
        cell.value = replyFor(r, t.name);
        // This is the customer read before the call. If it changed meanwhile, the next draw sees
        // the difference and asks again.
        cell.customer = c.customer;
        // A failed call is stored too, with an empty value and the message as its tooltip.
        cell.tooltip = r.failure;
        refreshGrid();
        return true;
    }
    return false;
}

// ------------------------------------------------------------------ picks

bool prodgrid_PickRow(int row, int itemIndex) {
    ReportList* g = grid();
    ProdGridStore& s = prodLookup().store;
    const int record = g->recordOfRow(row);
    std::string scratch;
    if (record < 0) return false;
    // A cell waiting for a click is not a pick: the release that follows asks for its price
    // instead. Nothing is sent while DATAON is off.
    if (s.valueText(record, itemIndex, scratch) == ClickForPrice || !emul().DATAON) return false;
    // Whichever cell was clicked, the value of item 0 is sent, so the layout's first included
    // field has to be the one the host expects.
    const std::string_view code = s.valueText(record, 0, scratch);
    senddata(QByteArray(code.data(), qsizetype(code.size())) + '\r');
    putProdLookupAway();
    return true;
}

void prodgrid_DoubleClickRow(int row, int) {
    ReportList* g = grid();
    const int record = g->recordOfRow(row);
    if (record < 0) return;
    std::string scratch;
    const std::string_view code = prodLookup().store.valueText(record, 0, scratch);
    // Unlike a pick, this leaves the lookup open and puts a prefix before the code: AB12 is sent
    // as "$PAB12" and a carriage return.
    senddata("$P" + QByteArray(code.data(), qsizetype(code.size())) + '\r');
}

void prodgrid_MouseUp(Qt::MouseButton, int, int x, int y) {
    ReportList* g = grid();
    const ReportList::Hit h = g->hitTest(QPoint(x, y));
    // A release beside the rows or columns hits no cell.
    if (h.row < 0 || h.itemIndex < 0) return;
    const int record = g->recordOfRow(h.row);
    if (record >= 0) mouseUpAt(record, h.itemIndex);
}

// ------------------------------------------------------------------ fill and filter

void yarprod_filterprod() {
    // Refills the grid from what the record sets hold at this moment. It runs once after the first
    // batch and again from the completion handlers, so it must cope with partly fetched sets.
    Operation op(QStringLiteral("yarprod_filterprod"), lookupErrorDetail("yarprod_filterprod"));
    ProdLookup& p = prodLookup();
    EMULMAIN& e = emul();
    const LookupRecordSet* prod = p.RSPROD.get();
    const int prodRows = prod ? prod->recordCount() : 0;
    if (!op.step([&] { TimingLog(' ' + QByteArray::number(prodRows) + " records starting filterprod."); })) return;
    if (!op.step([&] { wireGrid(); })) return;
    // The queued cells are record numbers of the previous fill.
    dropPricing();
    if (prodRows == 0) {
        op.steps({[&] {
                      p.store.clear();
                      grid()->populate();
                  },
                  [] { DoEvents(); }});
        return;
    }
    const LookupRecordSet* cat = p.rscat.get();
    if (!op.step([&] {
            // Catalogue rows join in only when the layout has a catalogue column and the query has
            // already brought some; otherwise the store holds product rows alone.
            p.store.fill(prod, e.catcolumn != 0 && cat && cat->recordCount() > 0 ? cat : nullptr);
            // Columns holding prices are hidden while no prices are to be shown.
            const PriceContext c = currentContext();
            if ((c.customer == NoCustomer || !c.toggle) && !c.onClick)
                for (size_t f = 0; f < p.store.prod.fields.size(); ++f)
                    if (p.store.prod.fields[f].computed) grid()->setColumnVisible(int(f), false);
        }))
        return;
    // Comes before populate so that its boxes appear before the new rows are drawn. False can also
    // mean that another fill has finished meanwhile, and populating again would repeat its work.
    if (!reportOutOfRangeNumbers(op, p.store)) return;
    if (!op.step([&] { grid()->populate(); })) return;
    if (!op.step([&] {
            TimingLog(' ' + QByteArray::number(p.store.recordCount()) + " records in prodgrid after filterprod .");
        }))
        return;
    // Kept as the last step because the events handled here may start another fill or load.
    op.step([] { DoEvents(); });
}

void FilterProdRows() {
    ErrorDetail d;
    d.boxTail = QStringLiteral(" in FilterProdRows ");
    d.logTail = QStringLiteral(" in filterprodrows ");
    Operation op(QStringLiteral("FilterProdRows"), d);
    ReportList* g = dataform().prodgrid;
    if (!g) return;
    ProdLookup& p = prodLookup();
    const UniDynArray l = lookupLayout();
    std::vector<char> visible;
    if (!op.step([&] {
            const PriceContext c = currentContext();
            // The reverse of the hiding test in yarprod_filterprod; a change to one needs the same
            // change in the other.
            const bool show = (c.customer != NoCustomer && c.toggle) || c.onClick;
            for (const ProdColumnSpec& col : prodLookup().columns)
                if (!col.tag.isEmpty()) g->setColumnVisible(col.itemIndex, show);
        }))
        return;
    if (!op.step([&] {
            QStringList captions;
            for (const ReportColumn& c : g->reportModel()->columns) captions << c.caption;
            std::vector<FilterBox> boxes;
            // Box k has its edit at bar position 2k + 1, so the seven boxes sit at 3 to 15. More
            // captions in the layout than that are ignored.
            const int count = qMin(7, l.ValueCount(layoutattr::ProdBoxes));
            for (int k = 1; k <= count; ++k)
                boxes.push_back({win1252ToString(l.Value(layoutattr::ProdBoxes, k)), l.Value(layoutattr::ProdModes, k),
                                 stringToWin1252(prodBar(2 * k + 1)->text())});
            // The whole result is worked out before the grid changes, so a failure while filtering
            // leaves the rows as they were.
            visible = filterRecords(FilterStyle::Product, captions, boxes, p.store);
        }))
        return;
    op.step([&] {
        // The flags were worked out from this store, so they mean nothing to a grid showing
        // another one.
        if (g->store() != &p.store) return;
        // A record without a flag is hidden rather than read past the end of the list.
        g->populate([&](int r) { return size_t(r) < visible.size() && visible[size_t(r)]; });
        g->scrollToTop();
        g->viewport()->update();
    });
}

// ------------------------------------------------------------------ loading

void loadprod() {
    // Rebuilds the columns from the layout and starts the product query, then the catalogue query
    // if it is wanted. It returns with the rows of the first batch; filling the grid is left to
    // prodload and to the completion handlers.
    Operation op(QStringLiteral("loadprod"), lookupErrorDetail("loadprod"));
    EMULMAIN& e = emul();
    ProdLookup& p = prodLookup();
    ProdQueryPlan plan;
    if (!op.step([&] {
            wireGrid();
            ReportList* g = grid();
            // The grid lets go of the rows before the record sets are replaced.
            dropPricing();
            p.store.clear();
            g->populate();
            g->clearColumns();
            // Cleared until the new plan is applied, so a fill in between does not mix in
            // catalogue rows of the previous load.
            e.catcolumn = 0;
            p.fetchFailed = false;
        }))
        return;
    if (!op.step([&] {
            const bool rights = UniDynArray(e.operatorrecord).Field(65) == "Y";
            plan = planProdQuery(lookupLayout(), rights, e.hostversion, prodBar(ExtraSqlToggle)->checked());
            prodLookup().columns = plan.columns;
            p.store.columnItems.clear();
            // Item indexes can run past the number of columns, as the filler's is counted from the
            // layout values; the spare room and the size check further down allow for that.
            p.store.rightAligned.assign(plan.columns.size() + 2, 0);
        }))
        return;
    for (const ProdColumnSpec& c : plan.columns) {
        // A layout width that is no number (an empty one included) is reported; passed
        // over, its column is added at no width.
        int width = c.pixels;
        // A negative width means that it has to come from the layout. Columns with a fixed pixel
        // width skip the conversion.
        if (c.pixels < 0 && !op.step([&] { width = layoutColumnPixels(c.twips); })) return;
        if (!op.step([&] {
                ReportList* g = grid();
                addLookupColumn(g, c.itemIndex, c.caption, qMax(0, width), false);
                g->column(c.itemIndex)->tag = QString::fromLatin1(c.tag);
                g->setColumnAlignment(c.itemIndex, c.right ? 2 : 0);
                if (c.right) g->setHeaderAlignment(c.itemIndex, 2);
                // Added in the order of the grid's columns, which is the order cellText looks them
                // up in.
                p.store.columnItems.push_back(c.itemIndex);
                if (size_t(c.itemIndex) < p.store.rightAligned.size()) p.store.rightAligned[size_t(c.itemIndex)] = c.right;
            }))
            return;
    }
    if (!op.step([&] { e.catcolumn = plan.catcolumn; })) return;
    if (!op.step([&] { prodBar(PriceToggle)->setEnabled(plan.pricePresent); })) return;
    if (!op.step([&] {
            e.prodsortcaption = plan.sortCaption;
            e.prodsortorder = "ASC";
            e.prodsql = plan.prodsql;
            e.prodfetching = 1;
        }))
        return;
    if (!op.step([&] { startQuery(p.RSPROD, rsprod_FetchComplete, " Start Prod Load SQL Command.", plan.prodQuery); }))
        return;
    if (!op.step([&] { e.catsql = plan.catsql; })) return;
    if (e.catcolumn != 0) {
        if (!op.step([&] {
                // Raised before the query starts, so that the product completion waits for the
                // catalogue rows instead of filling without them.
                e.catfetching = 1;
                try {
                    startQuery(p.rscat, rscat_FetchComplete, " Start Catalog Load SQL Command.", plan.catQuery);
                } catch (...) {
                    // No completion will come: the product rows are not held back for it,
                    // and the lookup is not counted as loaded.
                    e.catfetching = 0;
                    p.fetchFailed = true;
                    throw;
                }
            }))
            return;
    } else {
        // Drops the catalogue of an earlier load together with any completion it still had to
        // come.
        p.rscat.reset();
    }
    if (!op.step([&] {
            titleProdPane();
        }))
        return;
    op.step([] { DoEvents(); });
}

// The second of the two fetches to end fills the grid again with what both brought. A
// fetch that failed is reported and leaves the lookup not loaded, so the next opening
// queries again; the grid still shows every row that did arrive.
void rsprod_FetchComplete(const AppError* error) {
    EMULMAIN& e = emul();
    ProdLookup& p = prodLookup();
    // Cleared before anything else, as the error box and the refill below can let other events run
    // that test this flag.
    e.prodfetching = 0;
    if (error) {
        p.fetchFailed = true;
        fetchFailed(*error);
    }
    const int count = p.RSPROD ? p.RSPROD->recordCount() : 0;
    // While the catalogue is still fetching, the refill is left to its completion. Otherwise the
    // counts decide: if prodload already put all 500 of 500 rows in the grid, nothing is done, but
    // with 100 of 500 the grid is filled again.
    if (e.catfetching == 0 && count != p.store.recordCount()) {
        yarprod_filterprod();
        FilterProdRows();
    }
    if (error) return;
    // fetchFailed may have been set by the catalogue query, in which case a successful product
    // fetch does not count as loaded either.
    e.prodloaded = p.fetchFailed ? 0 : 1;
    setLookupReady();
    TimingLog(" Completed Prod Load SQL Command. ");
    TimingLog(' ' + QByteArray::number(count) + " records loaded.");
}

void rscat_FetchComplete(const AppError* error) {
    EMULMAIN& e = emul();
    ProdLookup& p = prodLookup();
    e.catfetching = 0;
    if (error) {
        p.fetchFailed = true;
        // The product completion may have come first and set this to 1, so it is taken back here.
        e.prodloaded = 0;
        fetchFailed(*error);
    }
    // If products are still arriving, their completion finds catfetching at 0 and does the refill.
    if (e.prodfetching == 0) {
        yarprod_filterprod();
        FilterProdRows();
    }
    if (error) return;
    setLookupReady();
    TimingLog(" Completed Cat Load SQL Command. ");
    TimingLog(' ' + QByteArray::number(p.rscat ? p.rscat->recordCount() : 0) + " records loaded.");
}

void prodload() {
    Operation op(QStringLiteral("prodload"));
    EMULMAIN& e = emul();
    // With the products already there, an opening at most adds the sales history, once, for a
    // known customer.
    if (e.prodloaded) {
        op.step([&] {
            if (e.salesloaded == 0 && e.lookupcustomer != NoCustomer) {
                loadsales();
                yarprod_filtersales();
                e.salesloaded = 1;
            }
        });
        return;
    }
    // Event handling inside this function can let a second load start. Each load takes a new
    // number, and an older one that finds the number changed stops at its next check.
    const int generation = ++prodLookup().loadGeneration;
    auto superseded = [&] { return generation != prodLookup().loadGeneration; };
    Dataform& d = dataform();
    if (!op.steps({
            [] { TimingLog(" Product Load started. "); },
            [] { prodBar(ExtraSqlToggle)->setChecked(true); },
            [] {
                kez().startBusy();
                kez().setMessage(QStringLiteral("Loading Products..."));
                DoEvents();
            },
        }))
        return;
    if (superseded()) return;
    if (!chooseLookupLayout(op, grid, QStringLiteral("Now loading records please wait...."))) return;
    if (superseded()) return;
    if (!op.steps({
            [] {
                if (pricesOnClick(lookupLayout())) prodBar(PriceToggle)->setChecked(true);
            },
            [&] {
                // Runs its own steps of the same operation; false means that the operation has
                // ended, so the pane is left alone.
                if (!takeLayoutSizes(op, lookupLayout(), layoutattr::ProdPaneWidth, layoutattr::ProdPaneHeight,
                                     e.prodpanewidth, e.prodpaneheight))
                    return;
                if (DockPane* pane = findPane(ProdPaneId)) pane->setMinTrackSize({e.prodpanewidth, e.prodpaneheight});
            },
            [] { placeTabs(lookupLayout()); },
            [] { labelLookupSearchBoxes(dataform().YarProdBar, lookupLayout(), layoutattr::ProdBoxes, 65); },
            [] { loadprod(); },
        }))
        return;
    if (superseded()) return;
    if (!op.steps({
            [] { yarprod_filterprod(); },
            [] { FilterProdRows(); },
        }))
        return;
    if (superseded()) return;
    if (!op.steps({
            [&] {
                if (e.lookupcustomer != NoCustomer) {
                    loadsales();
                    yarprod_filtersales();
                    e.salesloaded = 1;
                }
            },
            [] { placeTabs(lookupLayout()); },
            [&] {
                // A fetch still running leaves prodloaded to rsprod_FetchComplete. If it has
                // already ended, the flag and the status are settled here, with a failed fetch
                // counted as not loaded.
                if (e.prodfetching) {
                    kez().setMessage(QStringLiteral("Loading Products in the background ..."));
                } else {
                    e.prodloaded = prodLookup().fetchFailed ? 0 : 1;
                    kez().setMessage(QStringLiteral("Operator:") + e.operatorref + QStringLiteral(" Ready"));
                    setTimerEnabled(kez().progresstimer, false);
                }
            },
            [&] {
                if (CommandBar* b = d.FKEYBAR ? d.FKEYBAR->bar(1) : nullptr)
                    if (b->count() > 0)
                        if (QWidget* w = b->control(1)->widget()) w->setFocus();
            },
            [] { kez().pane(Kez::ProgressPane)->setValue(100); },
            [] { grid()->setNoRowsText(QStringLiteral("No records available, please use the search function.")); },
            [] { TimingLog(" Product Load completed. "); },
        }))
        return;
}
