// The sales history: loadsales with its background query, the fill of Sales4Grid
// (typed cells, newest sale first), its row filter, drawing and picks.
#include "lookups/saleslookup.h"

#include "core/apperror.h"
#include "core/emulmain.h"
#include "core/errors.h"
#include "core/text8bit.h"
#include "core/timinglog.h"
#include "core/ui.h"
#include "link/senddata.h"
#include "lookups/lookupgrid.h"
#include "lookups/lookuplayout.h"
#include "lookups/lookups.h"
#include "lookups/prodlookup.h"
#include "platform/commandbars/commandbars.h"
#include "platform/uniobjects/uniobjects.h"
#include "shell/dataform.h"
#include "shell/kez.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <algorithm>
#include <numeric>

namespace {

constexpr char LastSale[] = "LastSale";
const QColor AvailableColor(169, 251, 159), UnavailableColor(255, 157, 157);

ReportList* grid() { return requireGrid(dataform().Sales4Grid); }

// A number for drawing: a text beyond the currency range (reported by the fill) draws as 0.
Currency drawnNumber(std::string_view text) { return currencyInRange(text).value_or(0); }

// A pick by the grid's gestures (a click, Enter); a failure is reported, never thrown
// through the event loop.
bool pickFromGrid(int row, int itemIndex) {
    bool picked = false;
    Operation op(QStringLiteral("Sales4Grid_PickRow"));
    op.step([&] { picked = Sales4Grid_PickRow(row, itemIndex); });
    return picked;
}

void wireGrid() {
    SalesLookup& s = salesLookup();
    ReportList* g = dataform().Sales4Grid;
    if (!g || s.grid == g) return;
    resetSalesLookup();
    s.grid = g;
    dropAtExit(s.exitHooked, [] {
        salesLookup().grid.clear();
        resetSalesLookup();
    });
    g->setStore(&s.store);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // No double-click event: a double-click picks once, by its first click.
    GridGestureHandlers h;
    h.pick = pickFromGrid;
    wireLookupGrid(g, std::move(h), [] {
        salesLookup().grid.clear();
        resetSalesLookup();
    });
}

// A fetch that ended in error: reported under loadsales; the history is due again.
void fetchFailed(const AppError& error) {
    reportFetchFailed("loadsales", error);
    emul().salesloaded = 0;
}

}  // namespace

SalesLookup& salesLookup() {
    static SalesLookup s;
    return s;
}

void resetSalesLookup() {
    SalesLookup& s = salesLookup();
    if (s.grid && s.grid->store() == &s.store) s.grid->setStore(nullptr);
    s.grid.clear();
    s.store.clear();
    s.filledFrom = nullptr;
    s.RSSALES.reset();
}

// ------------------------------------------------------------------ query plan

SalesQueryPlan planSalesQuery(const UniDynArray& l, int hostversion, const QByteArray& lookupcustomer) {
    using namespace layoutattr;
    SalesQueryPlan plan;
    QByteArray list;
    const int n = l.ValueCount(SalesFields);
    for (int i = 1; i <= n; ++i) {
        const QByteArray f = l.Value(SalesFields, i);
        if (f.isEmpty()) continue;
        const QByteArray t = l.Value(SalesCaptions, i);
        if (!list.isEmpty()) list += ", ";
        list += "SALES_4_0." + f + " as \"" + t + '"';
        plan.columns.push_back({win1252ToString(t), l.Value(SalesWidths, i), l.Value(SalesAligns, i) == "R"});
    }
    plan.query = "SELECT " + list + " FROM SALES_4 SALES_4_0 WHERE (SALES_4_0.A_CUST_NO LIKE ?)";
    if (hostversion >= 9) plan.query += " AND (SALES_4_0.PROD_HIST_FLAG = 'N')";
    plan.query += ' ' + l.Value(SalesExtraSql, 1);
    // The customer reaches the query only as the bound value (LIKE's wildcards keep
    // their meaning).
    std::string c = lookupcustomer.toStdString();
    upperCase1252(c);
    plan.customer = QByteArray::fromStdString(c);
    return plan;
}

// ------------------------------------------------------------------ row store

void SalesGridStore::take(const LookupRecordSet* s, const QStringList& gridCaptions, const std::vector<char>& right) {
    clear();
    set = s;
    captions = gridCaptions;
    if (!s) return;
    for (const OdbcColumn& c : s->fields()) {
        Field f;
        const size_t j = cols.size();
        f.name = stringToWin1252(c.name);
        f.scale = c.decimalDigits >= 2 && c.decimalDigits <= 4 ? c.decimalDigits : 0;
        f.dateType = isDateType(c.sqlType);
        // The kind tests in order, a later one overriding an earlier one.
        if (f.dateType) f.kind = Kind::Date;
        if (j < size_t(captions.size()) && captions[qsizetype(j)] == QLatin1String(LastSale)) f.kind = Kind::Date;
        if (j < right.size() && right[j]) f.kind = Kind::Number;
        if (f.scale) f.kind = Kind::Number;
        cols.push_back(f);
    }
    order.resize(size_t(s->recordCount()));
    std::iota(order.begin(), order.end(), 0);
}

void SalesGridStore::clear() {
    set = nullptr;
    cols.clear();
    captions.clear();
    order.clear();
    ++generation;
}

std::string_view SalesGridStore::raw(int row, int itemIndex, bool* null) const {
    *null = set->rows().isNull(row, itemIndex);
    const QByteArrayView v = set->rows().cell(row, itemIndex);
    return std::string_view(v.data(), size_t(v.size()));
}

int SalesGridStore::lastSaleColumn() const {
    for (size_t j = 0; j < cols.size() && j < size_t(captions.size()); ++j) {
        if (captions[qsizetype(j)] != QLatin1String(LastSale)) continue;
        const int rows = set->recordCount();
        for (int r = 0; r < rows; ++r) {
            bool null = false;
            const std::string_view text = raw(r, int(j), &null);
            // A null is one blank: text, as far as the kind tests go.
            if (null || !text.empty()) return int(j);
        }
        return -1;
    }
    return -1;
}

void SalesGridStore::sortDescending(int column, const std::vector<std::optional<Currency>>& keys) {
    if (column < 0 || size_t(column) >= cols.size()) return;
    if (!keys.empty()) {
        // Cells without a sort value (no text, a null date) count as the oldest.
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            const auto& ka = keys[size_t(a)];
            const auto& kb = keys[size_t(b)];
            return ka && (!kb || *ka > *kb);
        });
        return;
    }
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        bool na = false, nb = false;
        std::string_view ta = raw(a, column, &na), tb = raw(b, column, &nb);
        if (na) ta = " ";
        if (nb) tb = " ";
        return QByteArrayView(ta.data(), qsizetype(ta.size()))
                   .compare(QByteArrayView(tb.data(), qsizetype(tb.size())), Qt::CaseInsensitive) > 0;
    });
}

SalesGridStore::Kind SalesGridStore::kindOf(int record, int itemIndex, Currency* number) const {
    if (record < 0 || size_t(record) >= order.size() || itemIndex < 0 || size_t(itemIndex) >= cols.size())
        return Kind::Text;
    const Field& f = cols[size_t(itemIndex)];
    bool null = false;
    const std::string_view text = raw(order[size_t(record)], itemIndex, &null);
    if (!null && text.empty()) return Kind::Text;
    if (f.kind == Kind::Number && number) {
        if (null) *number = 0;
        else if (f.dateType) *number = drawnNumber(dateCellText(text).toStdString());
        else *number = drawnNumber(text);
    }
    return f.kind;
}

std::string_view SalesGridStore::valueText(int record, int itemIndex, std::string& scratch) const {
    if (record < 0 || size_t(record) >= order.size() || itemIndex < 0 || size_t(itemIndex) >= cols.size()) return {};
    const Field& f = cols[size_t(itemIndex)];
    bool null = false;
    const std::string_view text = raw(order[size_t(record)], itemIndex, &null);
    if (null) return f.kind == Kind::Number ? "0" : " ";
    if (text.empty()) return {};
    if (f.kind == Kind::Number) {
        Currency v = 0;
        kindOf(record, itemIndex, &v);
        scratch = currencyText(v);
        return scratch;
    }
    if (f.dateType) {
        scratch = dateCellText(text).toStdString();
        return scratch;
    }
    return text;
}

QByteArray SalesGridStore::tag(int record, int itemIndex) const {
    if (record < 0 || size_t(record) >= order.size() || itemIndex < 0 || size_t(itemIndex) >= cols.size()) return {};
    const Field& f = cols[size_t(itemIndex)];
    bool null = false;
    const std::string_view text = raw(order[size_t(record)], itemIndex, &null);
    // The decimals are taken only for a cell with text (a null is one blank).
    return ordinaryTag(f.name, null || !text.empty() ? f.scale : 0);
}

std::string_view SalesGridStore::cellText(int record, int column, std::string& scratch) const {
    // The grid's columns show the fields in their order.
    return valueText(record, column, scratch);
}

const ReportItem* SalesGridStore::item(int record, int itemIndex) const {
    if (record < 0 || size_t(record) >= order.size() || itemIndex < 0 || size_t(itemIndex) >= cols.size())
        return nullptr;
    drawn = ReportItem();
    Sales4Grid_DrawRow(record, itemIndex, drawn);
    return &drawn;
}

// ------------------------------------------------------------------ drawing and picks

void Sales4Grid_DrawRow(int record, int itemIndex, ReportItem& metrics) {
    const SalesGridStore& s = salesLookup().store;
    const LookupItemTag t = LookupItemTag::parse(s.tag(record, itemIndex));
    std::string scratch;
    const std::string_view text = s.valueText(record, itemIndex, scratch);
    Currency number = 0;
    const bool numeric = s.kindOf(record, itemIndex, &number) == SalesGridStore::Kind::Number;
    if (!numeric) number = drawnNumber(text);
    metrics.back = QColor();
    if (t.name == "Available") metrics.back = number > 0 ? AvailableColor : UnavailableColor;
    if (t.scale == "2" || t.scale == "3" || t.scale == "4")
        metrics.value = currencyCaption(number, t.scale.toInt());
    else
        metrics.value = win1252ToString(QByteArray(text.data(), qsizetype(text.size())));
}

bool Sales4Grid_PickRow(int row, int) {
    ReportList* g = grid();
    if (!emul().DATAON) return false;
    const int record = g->recordOfRow(row);
    if (record < 0) return false;
    std::string scratch;
    const std::string_view code = salesLookup().store.valueText(record, 0, scratch);
    senddata(QByteArray(code.data(), qsizetype(code.size())) + '\r');
    putProdLookupAway();
    return true;
}

// ------------------------------------------------------------------ fill and filter

void yarprod_filtersales() {
    Operation op(QStringLiteral("yarprod_filtersales"), lookupErrorDetail("yarprod_filtersales"));
    SalesLookup& s = salesLookup();
    if (!op.step([] { wireGrid(); })) return;
    const LookupRecordSet* rs = s.RSSALES.get();
    if (!rs || rs->recordCount() < 1) {
        // No sort and no repopulation of records: the grid shows its empty-grid text.
        op.step([&] {
            s.store.clear();
            s.filledFrom = rs;
            grid()->populate();
        });
        return;
    }
    QStringList captions;
    std::vector<char> right;
    if (!op.step([&] {
            for (const ReportColumn& c : grid()->reportModel()->columns) {
                captions << c.caption;
                right.push_back((c.alignment & 2) != 0);
            }
            s.store.take(rs, captions, right);
            s.filledFrom = rs;
        }))
        return;

    // Typed cells: a date must read as a date, a number must fit. The sort column's
    // values are kept for the sort. A box lets the message loop run: a fill started
    // meanwhile (the fetch completing) takes the store over, and this one stops.
    using Kind = SalesGridStore::Kind;
    const quint64 filled = s.store.version();
    auto overtaken = [&] { return s.store.version() != filled; };
    const std::vector<SalesGridStore::Field>& fields = s.store.fields();
    int sortColumn = s.store.lastSaleColumn();
    if (sortColumn < 0) sortColumn = 0;
    std::vector<std::optional<Currency>> keys;
    const bool keyed = size_t(sortColumn) < fields.size() && fields[size_t(sortColumn)].kind != Kind::Text;
    const int rows = s.store.recordCount();
    if (keyed) keys.resize(size_t(rows));
    for (int r = 0; r < rows; ++r) {
        for (size_t j = 0; j < fields.size(); ++j) {
            if (fields[j].kind == Kind::Text) continue;
            std::optional<Currency> value;
            // Reads the cell afresh each time: rows arriving while a box is up move them.
            bool skip = false;
            auto evaluate = [&] {
                value.reset();
                if (overtaken()) return;
                const SalesGridStore::Field& f = fields[j];
                bool null = false;
                const std::string_view text = s.store.raw(r, int(j), &null);
                // An empty text is a text cell; a null date has no sort value (the oldest).
                skip = text.empty() && (!null || f.kind == Kind::Date);
                if (skip) return;
                if (f.kind == Kind::Date) {
                    value = dateSerial(text);
                    if (!value) throw AppError(13, QStringLiteral("Type mismatch"));
                } else {
                    value = null ? 0 : f.dateType ? currencyOf(dateCellText(text).toStdString()) : currencyOf(text);
                }
            };
            try {
                evaluate();
            } catch (const AppError&) {
                // Reported as the fill's failure: Retry reads the cell again, Ignore leaves
                // it without a sort value.
                if (!op.step(evaluate) || overtaken()) return;
            }
            if (skip) continue;
            if (keyed && int(j) == sortColumn) keys[size_t(r)] = value;
        }
    }
    if (!op.step([&] { s.store.sortDescending(sortColumn, keys); }) || overtaken()) return;
    op.step([&] {
        ReportList* g = grid();
        g->populate();
        g->header()->setSortIndicatorShown(true);
        g->header()->setSortIndicator(sortColumn, Qt::DescendingOrder);
        g->viewport()->update();
    });
}

void FilterSalesRows() {
    ReportList* g = dataform().Sales4Grid;
    SalesLookup& s = salesLookup();
    if (!g || g->store() != &s.store) return;
    // A failure ends the run silently: the rows stay as they were.
    try {
        const UniDynArray l = lookupLayout();
        QStringList captions;
        for (const ReportColumn& c : g->reportModel()->columns) captions << c.caption;
        std::vector<FilterBox> boxes;
        CommandBar* bar = dataform().YarProdBar->activeMenuBar();
        const int count = qMin(7, l.ValueCount(layoutattr::ProdBoxes));
        for (int k = 1; k <= count; ++k)
            boxes.push_back({win1252ToString(l.Value(layoutattr::ProdBoxes, k)), l.Value(layoutattr::ProdModes, k),
                             stringToWin1252(bar->control(2 * k + 1)->text())});
        const std::vector<char> visible = filterRecords(FilterStyle::Sales, captions, boxes, s.store);
        g->populate([&](int r) { return size_t(r) < visible.size() && visible[size_t(r)]; });
        g->scrollToTop();
        g->viewport()->update();
    } catch (...) {
    }
}

// ------------------------------------------------------------------ loading

void rsSales_FetchComplete(const AppError* error) {
    SalesLookup& s = salesLookup();
    TimingLog(" Sales Load Completed. ");
    if (error) {
        fetchFailed(*error);
        return;
    }
    // Rows that came after the fill: the grid is filled again, with its filter.
    const LookupRecordSet* rs = s.RSSALES.get();
    if (rs && s.filledFrom == rs && rs->recordCount() != s.store.recordCount()) {
        yarprod_filtersales();
        FilterSalesRows();
    }
}

void loadsales() {
    Operation op(QStringLiteral("loadsales"), lookupErrorDetail("loadsales"));
    EMULMAIN& e = emul();
    SalesLookup& s = salesLookup();
    const int generation = ++salesLookup().loadGeneration;
    auto superseded = [&] { return generation != salesLookup().loadGeneration; };
    if (!op.steps({
            [] { kez().setMessage(QStringLiteral("Loading Sales History...")); },
            [&] { e.salesloaded = 0; },
            [&] {
                wireGrid();
                ReportList* g = grid();
                s.store.clear();
                s.filledFrom = nullptr;
                g->populate();
                g->clearColumns();
                g->header()->setSortIndicatorShown(false);
                g->setNoRowsText(QStringLiteral("Now loading records please wait...."));
                g->viewport()->repaint();
            },
            [] { DoEvents(); },
        }))
        return;
    if (superseded()) return;
    SalesQueryPlan plan;
    if (!op.step([&] { plan = planSalesQuery(lookupLayout(), e.hostversion, e.lookupcustomer); })) return;
    int itemIndex = 0;
    for (const SalesColumnSpec& c : plan.columns) {
        int width = 0;
        if (!op.step([&] { width = layoutColumnPixels(c.width); })) return;
        // A width that is no number (an empty one included) leaves its column at 0 after
        // the box: the columns stay with their fields.
        if (!op.step([&] {
                ReportList* g = grid();
                addLookupColumn(g, itemIndex, c.caption, width, false);
                g->setColumnAlignment(itemIndex, c.right ? 2 : 0);
                if (c.right) g->setHeaderAlignment(itemIndex, 2);
            }))
            return;
        ++itemIndex;
    }
    if (!op.steps({
            [&] {
                // The grid lets go of the rows before the record set is replaced.
                s.store.clear();
                s.filledFrom = nullptr;
                if (ReportList* g = dataform().Sales4Grid; g && g->store() == &s.store) g->populate();
                s.RSSALES = newLookupRecordSet();
                LookupRecordSet* self = s.RSSALES.get();
                self->fetchComplete = [self](const AppError* error) {
                    if (salesLookup().RSSALES.get() == self) rsSales_FetchComplete(error);
                };
            },
            [] { DoEvents(); },
        }))
        return;
    if (superseded()) return;
    if (!op.steps({
            [] { DoEvents(); },
        }))
        return;
    if (superseded()) return;
    if (!op.steps({
            [] { TimingLog(" Sales SQL Command Started. "); },
            [&] { TimingLog(" Sales SQL Command: " + plan.query); },
            [&] {
                if (!s.RSSALES) throw AppError(91, QStringLiteral("Object variable or With block variable not set"));
                s.RSSALES->open(plan.query, {plan.customer});
            },
            [] { DoEvents(); },
        }))
        return;
    if (superseded()) return;
    op.steps({
        [] { titleProdPane(); },
        [] { grid()->setNoRowsText(QStringLiteral("No records available, please use the search function.")); },
        [] { setLookupReady(); },
    });
}
