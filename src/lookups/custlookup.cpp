// The customer and vendor lookups. Both run the same code; the table `Side` holds
// everything in which the vendor lookup differs from the customer lookup.
#include "lookups/custlookup.h"

#include "core/apperror.h"
#include "core/emulmain.h"
#include "core/errors.h"
#include "core/text8bit.h"
#include "core/timinglog.h"
#include "core/ui.h"
#include "core/vb.h"
#include "dashboard/dashpanes.h"
#include "link/senddata.h"
#include "lookups/lookupgrid.h"
#include "lookups/lookuplayout.h"
#include "lookups/lookups.h"
#include "lookups/lookupsort.h"
#include "lookups/prodlookup.h"
#include "platform/commandbars/commandbars.h"
#include "platform/docking/dockmanager.h"
#include "platform/uniobjects/uniobjects.h"
#include "shell/dataform.h"
#include "shell/kez.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <optional>

namespace {

using namespace layoutattr;

// One row of differences per lookup. The pointers to members are applied to dataform(), emul() or
// dashPanes() at each use, so the shared code sees the current widget or value and not one
// remembered from start-up. Both tables below are filled by position: a member added or moved here
// has to be added or moved in both.
struct Side {
    CodeLookupKind kind;
    const char* loadName;   // CustLoad
    const char* queryName;  // loadcust
    const char* fillName;   // filtercust_error
    int paneId;
    // Attribute numbers in the lookup layout. The first six are read as parallel lists counted
    // from 1; value i of the fields goes with value i of the captions, widths and aligns, and
    // value k of the boxes with value k of the modes.
    int fields, captions, widths, aligns, boxes, modes, paneWidth, paneHeight, extraSql;
    const char* loadStarted;
    const char* loadCompleted;
    const char* statusText;
    const char* loadingText;
    const char* fieldPrefix;
    const char* fromText;
    const char* sqlStarted;
    const char* sqlCommand;
    const char* paneTitle;
    const char* fetchCompleted;
    const char* doubleClickPrefix;
    bool resizableColumns;
    bool maxTrackOnRecreate;  // the re-created pane's maximum track size comes first
    bool sortsDescending;     // the sort order variable exists and is read
    ReportList* Dataform::*grid;
    CommandBars* Dataform::*bar;
    QWidget* Dataform::*box;
    int EMULMAIN::*loaded;
    int EMULMAIN::*panewidth;
    int EMULMAIN::*paneheight;
    QByteArray EMULMAIN::*mode;
    QByteArray EMULMAIN::*sortCaption;
    QPointer<DockPane> DashPanes::*dock;
};

// The customer sort order is read by the fill, so this grid can sort downwards. Its columns are
// added as not resizable.
const Side Customer{CodeLookupKind::Customer,
                    "CustLoad",
                    "loadcust",
                    "filtercust_error",
                    CustPaneId,
                    CustFields,
                    CustCaptions,
                    CustWidths,
                    CustAligns,
                    CustBoxes,
                    CustModes,
                    CustPaneWidth,
                    CustPaneHeight,
                    CustExtraSql,
                    " Customer Load Started. ",
                    " Customer Load Completed. ",
                    "Loading Customers...",
                    "Now loading records , please wait ....",
                    "CUST_MAST_0.",
                    " FROM CUST_MAST CUST_MAST_0  ",
                    " Customer SQL Command Started. ",
                    " Customer SQL Command: ",
                    "Customer Lookup : ",
                    " Customer Load Completed. ",
                    "$C",
                    false,
                    false,
                    true,
                    &Dataform::custgrid,
                    &Dataform::YarCustBar,
                    &Dataform::yarcustbox,
                    &EMULMAIN::custloaded,
                    &EMULMAIN::custpanewidth,
                    &EMULMAIN::custpaneheight,
                    &EMULMAIN::custlookupmode,
                    &EMULMAIN::custsortcaption,
                    &DashPanes::dockcust};

// The vendor fill ignores custsortorder and sorts by the plain caption. A vendor pane made anew
// after a pick also gets a maximum track size.
const Side Vendor{CodeLookupKind::Vendor,
                  "vendLoad",
                  "loadvend",
                  "filtervend_error",
                  VendPaneId,
                  VendFields,
                  VendCaptions,
                  VendWidths,
                  VendAligns,
                  VendBoxes,
                  VendModes,
                  VendPaneWidth,
                  VendPaneHeight,
                  VendExtraSql,
                  " Vendor Load Started. ",
                  " Vendor Load Completed. ",
                  "Loading Vendors...",
                  "Now loading records, please wait ....",
                  "VEND_MAST_0.",
                  " FROM VEND_MAST VEND_MAST_0 ",
                  " Vendor Load SQL Started. ",
                  " Vendor Load SQL Command: ",
                  "Vendor Lookup : ",
                  " Vendor SQL Command Completed. ",
                  "$V",
                  true,
                  true,
                  false,
                  &Dataform::vendgrid,
                  &Dataform::yarvendbar,
                  &Dataform::yarvendbox,
                  &EMULMAIN::vendloaded,
                  &EMULMAIN::vendpanewidth,
                  &EMULMAIN::vendpaneheight,
                  &EMULMAIN::vendlookupmode,
                  &EMULMAIN::vendsortcaption,
                  &DashPanes::dockvend};

const Side& sideOf(CodeLookupKind k) { return k == CodeLookupKind::Customer ? Customer : Vendor; }

// Positions on the customer and vendor bars.
constexpr int ExtraSqlToggle = 17;
constexpr int SearchEditWidth = 75;
constexpr char NoRecordsText[] = "No records available, please use the search function.";

AppError notSet() { return AppError(91, QStringLiteral("Object variable or With block variable not set")); }

// Throws when the form has no such bar, so callers run it inside an Operation step or a try block
// where a missing bar must not end the program flow. Position 17 is the extra-SQL toggle; the
// search edits sit at the odd positions from 3.
CommandBarControl* barControl(const Side& s, int position) {
    CommandBars* bars = dataform().*s.bar;
    if (!bars) throw notSet();
    return bars->activeMenuBar()->control(position);
}

ReportList* gridOf(const Side& s) { return requireGrid(dataform().*s.grid); }

// The load's log line ends " in CustLoad " while its box ends " in CustLoad".
ErrorDetail trailingBlankInLog(const char* name) {
    // Copies the log tail alone; the other parts of the detail keep their defaults, which keeps
    // the blank out of the box.
    ErrorDetail d;
    d.logTail = lookupErrorDetail(name).logTail;
    return d;
}

// Declared ahead because the gesture handlers in wireGrid call both.
void doubleClick(const Side& s, int row);
bool pickRow(const Side& s, int row);

// Ties the form's present grid to the lookup's store. Calling it again with the same grid does
// nothing, so each stage may call it first. A different grid starts from nothing: the old rows and
// record set are dropped, and a fill reports a closed object until a new query is opened.
void wireGrid(const Side& s) {
    CodeLookup& L = codeLookup(s.kind);
    ReportList* g = dataform().*s.grid;
    if (!g || L.grid == g) return;
    // The store goes before the record set because it keeps a plain pointer into that set.
    L.store.clear();
    L.rs.reset();
    L.opened = false;
    L.grid = g;
    const CodeLookupKind kind = s.kind;
    // Both kinds pass the customer lookup's flag, since resetCodeLookups empties both lookups in
    // one go.
    dropAtExit(codeLookup(CodeLookupKind::Customer).exitHooked, resetCodeLookups);
    g->setStore(&L.store);
    GridGestureHandlers h;
    // The handlers keep the kind and look the side up when they run, so they hold no reference to
    // this call's arguments.
    h.pick = [kind](int row, int) { return pickRow(sideOf(kind), row); };
    h.doubleClick = [kind](int row, int) { doubleClick(sideOf(kind), row); };
    // The last function forgets the grid together with its rows and record set. With L.grid empty,
    // the next wireGrid sets everything up again.
    wireLookupGrid(g, std::move(h), [kind] {
        CodeLookup& c = codeLookup(kind);
        c.grid.clear();
        c.store.clear();
        c.rs.reset();
        c.opened = false;
    });
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
}

// ------------------------------------------------------------------ loading

void runQuery(const Side& s) {
    // Opens a new query in stages: reset the sort, rebuild the columns, replace the record set,
    // open it. A step that returns false ends the run there. No rows are shown here; that is left
    // to the fill, called by fullLoad or at the end of the fetch.
    Operation op(QString::fromLatin1(s.queryName), lookupErrorDetail(s.queryName));
    EMULMAIN& e = emul();
    CodeLookup& L = codeLookup(s.kind);
    CodeQueryPlan plan;
    if (!op.step([&] { e.*s.loaded = 0; })) return;
    if (!op.step([&] {
            // Each new query goes back to sorting by the first caption, ascending. Captions work
            // as sort names because planCodeQuery gives every selected field its caption as column
            // name.
            e.*s.sortCaption = lookupLayout().Value(s.captions, 1);
            if (s.sortsDescending) e.custsortorder = "ASC";
        }))
        return;
    if (!op.step([&] {
            wireGrid(s);
            gridOf(s)->clearColumns();
        }))
        return;
    // The toggle decides whether the layout's extra clause is added. fullLoad checks it first, so
    // a full load starts with the clause, while a later query follows the state the operator left.
    if (!op.step([&] { plan = planCodeQuery(s.kind, lookupLayout(), barControl(s, ExtraSqlToggle)->checked()); })) return;
    // Rebuilt in step with the grid's columns: entry n is the item shown in column n, which
    // cellText relies on.
    L.store.columnItems.clear();
    for (const CodeColumnSpec& c : plan.columns) {
        if (!op.step([&] {
                addLookupColumn(gridOf(s), c.itemIndex, c.caption, layoutColumnPixels(c.width), s.resizableColumns);
                L.store.columnItems.push_back(c.itemIndex);
            }))
            return;
        if (!op.step([&] {
                // The alignment is more than looks: the fill reads the 2 back from the column and
                // treats that field as numeric.
                gridOf(s)->setColumnAlignment(c.itemIndex, c.right ? 2 : 0);
                if (c.right) gridOf(s)->setHeaderAlignment(c.itemIndex, 2);
            }))
            return;
    }
    if (!op.step([&] {
            // The grid lets go of the rows before their record set is replaced; the
            // replaced query's batches and completion are dropped with it.
            if (ReportList* g = dataform().*s.grid; g && g->store() == &L.store) {
                L.store.clear();
                g->populate();
            }
            // From here until open() succeeds the lookup counts as closed, and an error left by
            // the earlier fetch is forgotten.
            L.rs = newLookupRecordSet();
            L.opened = false;
            L.fetchFailed = false;
            // Used just for comparing addresses: a completion from a set that has since been
            // replaced no longer matches and is ignored.
            LookupRecordSet* self = L.rs.get();
            const CodeLookupKind kind = s.kind;
            self->fetchComplete = [self, kind](const AppError* error) {
                if (codeLookup(kind).rs.get() != self) return;
                if (kind == CodeLookupKind::Customer) rscust_FetchComplete(error);
                else rsvend_FetchComplete(error);
            };
        }))
        return;
    if (!op.step([&] {
            TimingLog(s.sqlStarted);
            TimingLog(s.sqlCommand + plan.query);
        }))
        return;
    // The opened mark is set after open() returns. If open() throws, the mark stays false and the
    // fill raises error 3704 rather than reading an unopened set.
    if (!op.step([&] {
            if (!L.rs) throw notSet();
            L.rs->open(plan.query);
            L.opened = true;
        }))
        return;
    // The time in the title is that of the opening of the query, not of the end of the fetch.
    op.step([&] {
        if (DockPane* pane = findPane(s.paneId)) pane->setTitle(QLatin1String(s.paneTitle) + timeOfDayText());
    });
}

// The whole opening of a lookup. When the loaded flag is 1 the query is not repeated: the rows at
// hand are sorted and filtered again. Otherwise the layout is chosen, the pane and search boxes
// are set up from it, and the query and first fill follow.
void fullLoad(const Side& s) {
    Operation op(QString::fromLatin1(s.loadName), trailingBlankInLog(s.loadName));
    EMULMAIN& e = emul();
    CodeLookup& L = codeLookup(s.kind);
    if (e.*s.loaded == 1) {
        op.step([&] { s.kind == CodeLookupKind::Customer ? filtercust_error() : filtervend_error(); });
        return;
    }
    // A second opening while this one lets the loop run takes over; this one stops.
    const int generation = ++L.loadGeneration;
    // Asked after each stage that can let other events run. Example: the first opening has
    // generation 1; a second one during DoEvents makes it 2, so the first finds 1 against 2 and
    // returns, leaving the query to the second.
    auto superseded = [&] { return generation != codeLookup(s.kind).loadGeneration; };
    if (!op.steps({
            [&] { TimingLog(s.loadStarted); },
            [&] { barControl(s, ExtraSqlToggle)->setChecked(true); },
            [&] {
                // Set before DoEvents so that the message can be painted ahead of the longer work.
                kez().startBusy();
                kez().setMessage(QString::fromLatin1(s.statusText));
            },
            [] { DoEvents(); },
        }))
        return;
    if (superseded()) return;
    // Passed on as a function, so the grid is looked up, and wired if it is a new one, at the
    // moment it is asked for.
    const auto wired = [&] {
        wireGrid(s);
        return gridOf(s);
    };
    if (!chooseLookupLayout(op, wired, QString::fromLatin1(s.loadingText))) return;
    if (superseded()) return;
    // The order matters: the sizes must be taken from the layout before the pane's minimum is set,
    // and the query must be open before the fill reads it. The loaded flag comes after both.
    op.steps({
        [&] {
            if (!(dataform().*s.bar)) throw notSet();
            labelLookupSearchBoxes(dataform().*s.bar, lookupLayout(), s.boxes, SearchEditWidth);
        },
        [&] { takeLayoutSizes(op, lookupLayout(), s.paneWidth, s.paneHeight, e.*s.panewidth, e.*s.paneheight); },
        [&] {
            // The same two stored sizes are used again when recreatePane builds a new pane.
            if (DockPane* pane = findPane(s.paneId)) pane->setMinTrackSize({e.*s.panewidth, e.*s.paneheight});
        },
        [&] { runQuery(s); },
        [&] { s.kind == CodeLookupKind::Customer ? filtercust_error() : filtervend_error(); },
        [&] { gridOf(s)->setNoRowsText(QString::fromLatin1(NoRecordsText)); },
        // A fetch that already ended in error leaves the lookup to load again.
        [&] { e.*s.loaded = L.fetchFailed ? 0 : 1; },
        [&] { TimingLog(s.loadCompleted); },
        [] { setLookupReady(); },
    });
}

// Ends a fetch. The first fill may have seen just part of the result: with 200 rows in the store
// and 950 in the record set, the counts differ and the grid is filled again. With equal counts it
// is left alone, which spares the operator a jump back to the top.
void fetchComplete(const Side& s, const AppError* error) {
    EMULMAIN& e = emul();
    CodeLookup& L = codeLookup(s.kind);
    TimingLog(s.fetchCompleted);
    if (error) {
        // The rows are cut off: said plainly, and the next opening loads again.
        L.fetchFailed = true;
        // Cleared here as well as through fetchFailed: the error may come after fullLoad has
        // finished, or before its last steps, which would otherwise set the flag to 1.
        e.*s.loaded = 0;
        reportFetchFailed(s.queryName, *error);
        return;
    }
    // Rows that came after the fill show once the whole result is in.
    if (L.rs && L.grid && L.rs->recordCount() != L.store.recordCount())
        s.kind == CodeLookupKind::Customer ? filtercust_error() : filtervend_error();
}

// ------------------------------------------------------------------ fill and filter

void fill(const Side& s) {
    // Puts the record set's rows into the grid without moving them: order maps a record number of
    // the grid to a row of the set. After sorting, the store is attached, the numeric cells are
    // converted, and the filter run at the end shows the rows.
    Operation op(QString::fromLatin1(s.fillName));
    const EMULMAIN& e = emul();
    CodeLookup& L = codeLookup(s.kind);
    CodeGridStore& store = L.store;
    auto openSet = [&]() -> const LookupRecordSet& {
        if (!L.rs || !L.opened) throw AppError(3704, QStringLiteral("Operation is not allowed when the object is closed."));
        return *L.rs;
    };
    if (!op.step([&] { wireGrid(s); })) return;
    int count = 0;
    std::vector<int> order;
    bool sorted = false;
    if (!op.step([&] {
            // The direction travels inside the sort text: a caption Name with the order DESC
            // becomes "Name DESC". An empty caption gets no suffix.
            QByteArray sortText = e.*s.sortCaption;
            if (s.sortsDescending && e.custsortorder == "DESC" && !sortText.isEmpty()) sortText += " DESC";
            const LookupRecordSet& rs = openSet();
            count = rs.recordCount();
            order = sortedRows(rs.rows(), rs.fields(), count, sortText);
            // Stays false when the sort failed but the run was allowed to go on; the rows then
            // keep their stored order.
            sorted = true;
        }))
        return;
    // Starts as true, so if the test itself fails and the run goes on, the grid is emptied and the
    // code below does not touch a record set that may not exist.
    bool empty = true;
    if (!op.step([&] { empty = openSet().recordCount() < 1; })) return;
    if (empty) {
        op.step([&] {
            store.clear();
            gridOf(s)->populate();
        });
        return;
    }
    if (!sorted) {
        // The record set's own order.
        count = L.rs->recordCount();
        order = storedOrder(count);
    }
    if (!op.step([&] {
            ReportList* g = gridOf(s);
            store.clear();
            // A plain pointer, not ownership. Whoever replaces or drops L.rs must clear the store
            // first, as wireGrid, runQuery and resetCodeLookups do.
            store.set = L.rs.get();
            store.order = std::move(order);
            // Indexed by item number and not by the column's place in the list; items without a
            // column stay 0.
            std::vector<char> right;
            for (const ReportColumn& c : g->reportModel()->columns) {
                if (c.itemIndex >= int(right.size())) right.resize(size_t(c.itemIndex) + 1, 0);
                right[size_t(c.itemIndex)] = c.alignment == 2;
            }
            for (const OdbcColumn& c : store.set->fields()) {
                CodeGridStore::Field f;
                f.name = stringToWin1252(c.name);
                // A scale of 2 to 4 is kept and makes the field numeric by itself. A field with 0
                // or 6 decimal digits gets scale 0 and is numeric only if its column is
                // right-aligned.
                f.scale = c.decimalDigits >= 2 && c.decimalDigits <= 4 ? c.decimalDigits : 0;
                f.dateType = isDateType(c.sqlType);
                const size_t n = store.fields.size();
                f.numeric = (n < right.size() && right[n]) || f.scale != 0;
                // One number per record in sorted order, so it is read with the record number, not
                // with the row of the set. Cells that are skipped below keep the 0.
                if (f.numeric) f.numbers.assign(store.order.size(), 0);
                store.fields.push_back(std::move(f));
            }
        }))
        return;
    // Numbers of the numeric fields, once per cell; one out of range is reported. The
    // box lets the message loop run: a fill started meanwhile (the fetch completing)
    // takes the store over, and this one stops.
    const quint64 filled = store.version();
    // Taken after this fill's own clear(), so a change can come only from another user of the
    // store.
    auto overtaken = [&] { return store.version() != filled; };
    const int records = store.recordCount();
    for (size_t f = 0; f < store.fields.size(); ++f) {
        if (!store.fields[f].numeric) continue;
        for (int r = 0; r < records; ++r) {
            // Reads the cell afresh each time: rows arriving while a box is up move them.
            bool number = false;
            auto evaluate = [&] {
                if (overtaken()) return;
                CodeGridStore::Field& field = store.fields[f];
                const RowStore& rows = store.set->rows();
                const int row = store.order[size_t(r)];
                if (rows.isNull(row, int(f))) return;  // " " reads as 0
                QByteArrayView cell = rows.cell(row, int(f));
                // The stored 0 is not shown for an empty cell: isNumber tests for empty text and
                // reports it as text, whereas NULL does count as the number 0.
                if (cell.isEmpty()) return;
                // A date reads as its shown text does (M/d/yyyy: the month).
                const QByteArray date = field.dateType ? dateCellText(std::string_view(cell.data(), size_t(cell.size())))
                                                       : QByteArray();
                // The view now points into date, which is why date is declared outside this test
                // and lives until the conversion is done.
                if (field.dateType) cell = date;
                field.numbers[size_t(r)] = currencyOf(std::string_view(cell.data(), size_t(cell.size())));
                number = true;
            };
            // The first try runs without an Operation step. If it fails, the same work is repeated
            // inside a step, where the error is raised again and handled.
            try {
                evaluate();
            } catch (const AppError&) {
                // The version is checked again before the store is touched, as another fill may
                // have taken it over while the step ran.
                if (!op.step(evaluate) || overtaken()) return;
                // Marks the cell so that isNumber refuses it and its original text is shown
                // instead of the 0.
                if (!number) store.textCells.insert(CodeGridStore::key(r, int(f)));
            }
        }
    }
    op.step([&] { s.kind == CodeLookupKind::Customer ? FilterCustRows() : FilterVendRows(); });
}

// Failures end the run silently: the grid keeps the rows it shows.
void filterRows(const Side& s) {
    try {
        ReportList* g = dataform().*s.grid;
        if (!g) return;
        CodeLookup& L = codeLookup(s.kind);
        // A grid that is not showing this lookup's store is left as it is.
        if (g->store() != &L.store) return;
        const UniDynArray l = lookupLayout();
        QStringList captions;
        for (const ReportColumn& c : g->reportModel()->columns) captions << c.caption;
        std::vector<FilterBox> boxes;
        // At most seven boxes: box k has its edit at position 2k + 1, so 1 to 7 give 3 to 15. An
        // eighth would land on 17, the extra-SQL toggle.
        const int count = qMin(7, l.ValueCount(s.boxes));
        for (int k = 1; k <= count; ++k)
            boxes.push_back({win1252ToString(l.Value(s.boxes, k)), l.Value(s.modes, k),
                             stringToWin1252(barControl(s, 2 * k + 1)->text())});
        const std::vector<char> visible = filterRecords(FilterStyle::PerColumn, captions, boxes, L.store);
        // A record without an entry in the result is hidden; the size test also keeps the index in
        // range.
        g->populate([&](int r) { return size_t(r) < visible.size() && visible[size_t(r)]; });
        g->scrollToTop();
        g->viewport()->update();
    } catch (...) {
    }
}

// ------------------------------------------------------------------ drawing and picks

void drawRow(const Side& s, int record, int itemIndex, ReportItem& metrics) {
    // Finds the text of one cell. The tag carries the scale behind its bar: PRICE|2 on a number
    // gives a caption with scale 2, while QTY|0 falls through to the plain value text.
    const CodeGridStore& store = codeLookup(s.kind).store;
    std::string scratch;
    Currency number = 0;
    const bool isNumber = store.isNumber(record, itemIndex, &number);
    const QByteArray tag = store.tag(record, itemIndex);
    const qsizetype bar = tag.indexOf('|');
    const QByteArray scale = bar < 0 ? QByteArray() : tag.mid(bar + 1);
    // A scale in the tag is a number's (the fill wrote it so).
    if (isNumber && (scale == "2" || scale == "3" || scale == "4")) {
        metrics.value = currencyCaption(number, scale.toInt());
        return;
    }
    const std::string_view text = store.valueText(record, itemIndex, scratch);
    metrics.value = win1252ToString(QByteArray(text.data(), qsizetype(text.size())));
}

// The value of the row's first item; none when the row shows no record.
std::optional<QByteArray> firstValue(const Side& s, int row) {
    // The grid row is first turned into a record number, because filtering hides records and the
    // two then differ. Item 0 is the first field of the query, whose value is used as the code.
    ReportList* g = gridOf(s);
    const int record = g->recordOfRow(row);
    const CodeGridStore& store = codeLookup(s.kind).store;
    if (!store.hasItem(record, 0)) return std::nullopt;
    std::string scratch;
    const std::string_view v = store.valueText(record, 0, scratch);
    // Copied, because the view may point into the local scratch or into the record set.
    return QByteArray(v.data(), qsizetype(v.size()));
}

// Replaces the pane by a new one with the same id, title and box, and leaves it closed. A missing
// manager or pane raises error 91 before anything is changed.
void recreatePane(const Side& s) {
    Dataform& d = dataform();
    DockManager* m = d.dockManager;
    DashPanes& v = dashPanes();
    const EMULMAIN& e = emul();
    DockPane* old = m ? m->findPane(s.paneId) : nullptr;
    if (!old) throw notSet();
    v.*s.dock = old;
    // Read while the old pane still exists; destroyPane comes next.
    const QString title = old->title();
    m->destroyPane(s.paneId);
    DockPane* p = m->createPane(s.paneId, 1100, 600, DockManager::Right, nullptr);
    v.*s.dock = p;
    p->setTitle(title);
    p->attachBox(d.*s.box);
    p->setOption(1);
    if (s.maxTrackOnRecreate) p->setMaxTrackSize({1100, 600});
    p->setMinTrackSize({e.*s.panewidth, e.*s.paneheight});
    p->close();
}

// Sends the picked code to the host and puts the lookup away. False, with nothing sent, when
// DATAON is 0 or the row has no record.
bool pickRow(const Side& s, int row) {
    EMULMAIN& e = emul();
    if (!e.DATAON) return false;
    const std::optional<QByteArray> code = firstValue(s, row);
    if (!code) return false;
    // Set before the send, so the flag is already up for whatever the send sets off.
    e.skiplistclick = 1;
    // The code is followed by a carriage return, so 1042 goes out as 1042 and CR.
    senddata(*code + '\r');
    if (e.*s.mode == "M") {
        recreatePane(s);
    } else if (DockPane* p = findPane(s.paneId)) {
        dashPanes().*s.dock = p;
        if (!p->closed()) p->close();
    }
    // The search texts are emptied after a pick, so they do not carry over to the next search.
    for (int pos : SearchEdits) barControl(s, pos)->setText(QString());
    return true;
}

// Sends the code behind the side's prefix, for example $C1042 and CR for a customer. Unlike a pick
// it does not look at DATAON and leaves the pane and search boxes alone.
void doubleClick(const Side& s, int row) {
    if (const std::optional<QByteArray> code = firstValue(s, row)) senddata(s.doubleClickPrefix + *code + '\r');
}

}  // namespace

// ------------------------------------------------------------------ plan and store

CodeQueryPlan planCodeQuery(CodeLookupKind kind, const UniDynArray& l, bool extraSql) {
    // Builds the SELECT and the matching columns in one pass. With fields A, empty, B and captions
    // No, empty, Name, the customer list is CUST_MAST_0.A as "No", CUST_MAST_0.B as "Name", and
    // the items are 0 and 1.
    const Side& s = sideOf(kind);
    CodeQueryPlan plan;
    QByteArray list;
    const int n = l.ValueCount(s.fields);
    for (int i = 1; i <= n; ++i) {
        const QByteArray field = l.Value(s.fields, i);
        // A skipped field uses up no item number, so an item number stays equal to the field's
        // place in the SELECT list. The fill depends on that when it matches columns to fields.
        if (field.isEmpty()) continue;
        const QByteArray caption = l.Value(s.captions, i);
        if (!list.isEmpty()) list += ", ";
        list += s.fieldPrefix + field + " as \"" + caption + '"';
        CodeColumnSpec c;
        c.caption = win1252ToString(caption);
        c.width = l.Value(s.widths, i);
        c.right = l.Value(s.aligns, i) == "R";
        c.itemIndex = int(plan.columns.size());
        plan.columns.push_back(c);
    }
    // The FROM text ends in a blank, so the layout's clause can follow it directly.
    plan.query = "SELECT " + list + s.fromText + (extraSql ? l.Value(s.extraSql, 1) : QByteArray());
    plan.sortCaption = l.Value(s.captions, 1);
    return plan;
}

// Leaves columnItems alone: the grid keeps its columns when it is merely filled again, and
// runQuery clears the list when it rebuilds them.
void CodeGridStore::clear() {
    set = nullptr;
    order.clear();
    fields.clear();
    textCells.clear();
    // Advancing this is how a running fill learns that its rows are gone.
    ++generation;
}

// The range check in front of the other readers. It is false for a cleared store and for negative
// numbers, so they can index order and fields without further tests.
bool CodeGridStore::hasItem(int record, int itemIndex) const {
    return set && record >= 0 && record < recordCount() && itemIndex >= 0 && size_t(itemIndex) < fields.size();
}

// True for a cell whose converted number counts. When it is false, value is not written, so
// callers set it beforehand.
bool CodeGridStore::isNumber(int record, int itemIndex, Currency* value) const {
    if (!hasItem(record, itemIndex)) return false;
    const Field& f = fields[size_t(itemIndex)];
    if (!f.numeric) return false;
    const int row = order[size_t(record)];
    // An empty text stays text; NULL is " ", which reads as 0.
    if (!set->rows().isNull(row, itemIndex) && set->rows().cell(row, itemIndex).isEmpty()) return false;
    if (textCells.count(key(record, itemIndex))) return false;
    if (value) *value = f.numbers[size_t(record)];
    return true;
}

// The result may point into scratch or into the record set. It is valid until scratch is reused or
// the set is dropped, so a caller that keeps it must copy it.
std::string_view CodeGridStore::valueText(int record, int itemIndex, std::string& scratch) const {
    if (!hasItem(record, itemIndex)) return {};
    Currency v = 0;
    if (isNumber(record, itemIndex, &v)) {
        scratch = currencyText(v);
        return scratch;
    }
    const int row = order[size_t(record)];
    if (set->rows().isNull(row, itemIndex)) return " ";
    const QByteArrayView c = set->rows().cell(row, itemIndex);
    const std::string_view text(c.data(), size_t(c.size()));
    if (!fields[size_t(itemIndex)].dateType) return text;
    const QByteArray date = dateCellText(text);
    scratch.assign(date.constData(), size_t(date.size()));
    return scratch;
}

// Field name, bar, scale. A cell that is not a number gets 0 even in a scaled field: an empty
// PRICE cell has the tag PRICE|0.
QByteArray CodeGridStore::tag(int record, int itemIndex) const {
    if (!hasItem(record, itemIndex)) return {};
    const Field& f = fields[size_t(itemIndex)];
    return f.name + '|' + QByteArray::number(isNumber(record, itemIndex) ? f.scale : 0);
}

// Takes a column position and translates it to an item; the other readers take the item directly.
std::string_view CodeGridStore::cellText(int record, int column, std::string& scratch) const {
    if (column < 0 || size_t(column) >= columnItems.size()) return {};
    return valueText(record, columnItems[size_t(column)], scratch);
}

// Each call overwrites the one drawn item and returns its address, so the result must be used
// before the next call. The store's own address tells which side draws it.
const ReportItem* CodeGridStore::item(int record, int itemIndex) const {
    if (!hasItem(record, itemIndex)) return nullptr;
    drawn = ReportItem();
    if (this == &codeLookup(CodeLookupKind::Customer).store) custgrid_DrawRow(record, itemIndex, drawn);
    else vendgrid_DrawRow(record, itemIndex, drawn);
    return &drawn;
}

// Both lookups are created at the first call and stay at the same address, so references to them
// can be kept.
CodeLookup& codeLookup(CodeLookupKind kind) {
    static CodeLookup c, v;
    return kind == CodeLookupKind::Customer ? c : v;
}

void resetCodeLookups() {
    for (CodeLookupKind k : {CodeLookupKind::Customer, CodeLookupKind::Vendor}) {
        CodeLookup& L = codeLookup(k);
        // The grid is detached while the store is still filled, and only if it still shows this
        // store.
        if (L.grid && L.grid->store() == &L.store) L.grid->setStore(nullptr);
        L.grid.clear();
        L.store.clear();
        L.rs.reset();
        L.opened = L.fetchFailed = false;
    }
}

// ------------------------------------------------------------------ entry points

void CustLoad() { fullLoad(Customer); }
void vendLoad() { fullLoad(Vendor); }
// Run by itself, this shows no rows until the fetch ends: the completion then finds the store
// empty and fills it if any rows came.
void loadcust() { runQuery(Customer); }
void loadvend() { runQuery(Vendor); }
void rscust_FetchComplete(const AppError* error) { fetchComplete(Customer, error); }
void rsvend_FetchComplete(const AppError* error) { fetchComplete(Vendor, error); }
void filtercust_error() { fill(Customer); }
void filtervend_error() { fill(Vendor); }
void FilterCustRows() { filterRows(Customer); }
void FilterVendRows() { filterRows(Vendor); }
void custgrid_DrawRow(int record, int itemIndex, ReportItem& metrics) { drawRow(Customer, record, itemIndex, metrics); }
void vendgrid_DrawRow(int record, int itemIndex, ReportItem& metrics) { drawRow(Vendor, record, itemIndex, metrics); }
// The column is ignored: a pick anywhere in the row takes the code of its first item.
bool custgrid_PickRow(int row, int) { return pickRow(Customer, row); }
bool vendgrid_PickRow(int row, int) { return pickRow(Vendor, row); }
void custgrid_DoubleClickRow(int row, int) { doubleClick(Customer, row); }
void vendgrid_DoubleClickRow(int row, int) { doubleClick(Vendor, row); }
