/*
 * Shows records from a store in a flat tree view, through a model that holds only the record
 * numbers of the shown rows. A lookup goes from view row to record number, and from column
 * position to item index, and these numberings must not be mixed. Added records appear only after
 * populate, which rebuilds the row index in one model reset and then applies widths and visibility
 * to the header again. A drop moves the record in the store, rebuilds the index over all records
 * and reports the move through a callback.
 */
#include "platform/reportlist/reportlist.h"

#include <QDataStream>
#include <QFontMetricsF>
#include <QHeaderView>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>

#include <cmath>

namespace {
constexpr const char* rowsMime = "application/x-qorbin-reportrows";

// The list's alignment flags to Qt's: bit 20 centres; the text-drawing flags 1
// (centre), 2 (right), 4 (vertical centre) for header captions.
Qt::Alignment cellAlignment(int flags) {
    // The icon flag wins over the others, and centre wins over right. Vertical centring is always
    // applied, so flag 4 is never tested: 6 (2 + 4) gives right, and 4 alone gives left.
    if (flags & ReportList::IconAlignment) return Qt::AlignCenter;
    Qt::Alignment a = Qt::AlignVCenter;
    if (flags & 1) a |= Qt::AlignHCenter;
    else if (flags & 2) a |= Qt::AlignRight;
    else a |= Qt::AlignLeft;
    return a;
}

QString shownText(const QString& caption) {
    QString t = caption;
    // The pair is replaced first; otherwise "\r\n" would become two line breaks.
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    t.replace(u'\r', u'\n');
    return t;
}

class ReportDelegate : public QStyledItemDelegate {
public:
    explicit ReportDelegate(ReportList* list) : QStyledItemDelegate(list), list(list) {}
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        // The hook gets the shown row and the item index, not the column position. When it returns
        // true nothing else is painted for the cell, so it must draw the background and selection
        // itself.
        if (list->drawItem) {
            const ReportModel* m = list->reportModel();
            const int itemIndex = m->columns[size_t(index.column())].itemIndex;
            if (list->drawItem(p, option, index.row(), itemIndex)) return;
        }
        QStyleOptionViewItem opt(option);
        if (index.data(Qt::DecorationRole).isValid() && index.data(Qt::DisplayRole).toString().isEmpty()) {
            // An icon cell: the icon alone, centred when the column asks for it.
            opt.decorationAlignment = Qt::Alignment(index.data(Qt::TextAlignmentRole).toInt());
            // The icon is at most 24 pixels a side and shrinks with a smaller cell.
            opt.decorationSize = QSize(qMin(24, option.rect.width()), qMin(24, option.rect.height()));
            opt.features |= QStyleOptionViewItem::HasDecoration;
            opt.decorationPosition = QStyleOptionViewItem::Top;
        }
        QStyledItemDelegate::paint(p, opt, index);
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize s = QStyledItemDelegate::sizeHint(option, index);
        // A hook result of 0 or less keeps the style's own height.
        if (list->rowHeight) {
            const int h = list->rowHeight(index.row());
            if (h > 0) s.setHeight(h);
        }
        return s;
    }

private:
    ReportList* list;
};
}  // namespace

// ---------------------------------------------------------------- records

ReportItem& ReportRecord::item(int index) {
    if (index < 0) index = 0;
    if (size_t(index) >= items.size()) items.resize(size_t(index) + 1);
    return items[size_t(index)];
}

const ReportItem* ReportRecord::itemAt(int index) const {
    if (index < 0 || size_t(index) >= items.size()) return nullptr;
    return &items[size_t(index)];
}

const ReportItem* ReportRecords::item(int record, int itemIndex) const {
    if (record < 0 || size_t(record) >= records.size()) return nullptr;
    return records[size_t(record)].itemAt(itemIndex);
}

// The target counts positions before the removal, and the record count itself means the end.
// Moving 1 to 4 in a list of five erases record 1, lowers the target to 3 and so lands just before
// the old record 4.
bool ReportRecords::moveRecord(int from, int to) {
    const int n = int(records.size());
    if (from < 0 || from >= n || to < 0 || to > n) return false;
    ReportRecord r = std::move(records[size_t(from)]);
    records.erase(records.begin() + from);
    if (to > from) --to;
    records.insert(records.begin() + to, std::move(r));
    return true;
}

// ---------------------------------------------------------------- model

ReportModel::ReportModel(QObject* parent) : QAbstractTableModel(parent) {}

int ReportModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(shown.size()); }
int ReportModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(columns.size()); }

// An icon number outside the list counts as no icon, so such a cell shows its text even in a
// centred-icon column.
bool ReportModel::hasIcon(const ReportItem* it) const { return it && icons && it->icon >= 0 && it->icon < icons->size(); }

QVariant ReportModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || !store || size_t(index.row()) >= shown.size()) return {};
    const ReportColumn& col = columns[size_t(index.column())];
    // The row is translated to a record number here; the item may be null when the record is
    // shorter than the column's item index.
    const ReportItem* it = store->item(shown[size_t(index.row())], col.itemIndex);
    switch (role) {
    case Qt::DisplayRole:
        // A cell with an icon in a centred-icon column shows the icon alone; its value
        // stays readable through text() for the click rules.
        if (!it) return QString();
        // An item's nonzero alignment replaces the column's flags as a whole, so an item with flag
        // 4 shows its text beside the icon even where the column centres icons.
        if (hasIcon(it) && ((it->alignment ? it->alignment : col.alignment) & ReportList::IconAlignment)) return QString();
        return it->value.toString();
    case Qt::DecorationRole:
        if (hasIcon(it)) return icons->at(it->icon);
        return {};
    case Qt::ToolTipRole:
        return it && !it->tooltip.isEmpty() ? QVariant(it->tooltip) : QVariant();
    case Qt::BackgroundRole:
        return it && it->back.isValid() ? QVariant(it->back) : QVariant();
    case Qt::TextAlignmentRole:
        return int(cellAlignment(it && it->alignment ? it->alignment : col.alignment));
    default:
        return {};
    }
}

QVariant ReportModel::headerData(int section, Qt::Orientation o, int role) const {
    if (o != Qt::Horizontal || section < 0 || size_t(section) >= columns.size()) return {};
    const ReportColumn& col = columns[size_t(section)];
    if (role == Qt::DisplayRole) return shownText(col.caption);
    if (role == Qt::TextAlignmentRole) return int(cellAlignment(col.headerAlignment));
    return {};
}

Qt::ItemFlags ReportModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    // Rows can be dragged but not dropped onto; only the invisible root accepts drops, which makes
    // a drop land between rows or after the last one.
    if (reorderable) {
        if (index.isValid()) f |= Qt::ItemIsDragEnabled;
        else f |= Qt::ItemIsDropEnabled;
    }
    return f;
}

QStringList ReportModel::mimeTypes() const { return {QLatin1String(rowsMime)}; }

// Carries one view row, not a record number. A selected row supplies an index for each of its
// columns, all with the same row, so the first is enough.
QMimeData* ReportModel::mimeData(const QModelIndexList& indexes) const {
    if (indexes.isEmpty()) return nullptr;
    auto* m = new QMimeData;
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << indexes.first().row();
    m->setData(QLatin1String(rowsMime), bytes);
    return m;
}

bool ReportModel::dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int, const QModelIndex& parent) {
    if (!reorderable || action != Qt::MoveAction || !data || !data->hasFormat(QLatin1String(rowsMime)) || !store)
        return false;
    QDataStream in(data->data(QLatin1String(rowsMime)));
    int from = -1;
    in >> from;
    // A row of -1 means the drop was not between rows: it then goes before the row under it, or to
    // the end when there is none.
    int to = row >= 0 ? row : (parent.isValid() ? parent.row() : int(shown.size()));
    // Dropping a row just before or just after itself would change nothing, so it is refused
    // without a reset or a notice.
    if (from < 0 || size_t(from) >= shown.size() || to == from || to == from + 1) return false;
    if (!store->moveRecord(shown[size_t(from)], to < int(shown.size()) ? shown[size_t(to)] : store->recordCount()))
        return false;
    reset(nullptr);
    // Removing the row shifts later ones up: dragging row 2 to before row 5 leaves it at row 4.
    const int landed = to > from ? to - 1 : to;
    if (onReordered) onReordered(from, landed);
    // The view must not remove the dragged row itself: the store has moved it.
    return false;
}

void ReportModel::appendColumn(const ReportColumn& c) {
    const int pos = int(columns.size());
    beginInsertColumns({}, pos, pos);
    columns.push_back(c);
    endInsertColumns();
}

void ReportModel::clearColumns() {
    beginResetModel();
    columns.clear();
    endResetModel();
}

// Keep receives record numbers and is not stored, so a filter lasts only until the next reset.
// Without a store the list becomes empty.
void ReportModel::reset(std::function<bool(int)> keep) {
    beginResetModel();
    shown.clear();
    const int n = store ? store->recordCount() : 0;
    shown.reserve(size_t(n));
    for (int r = 0; r < n; ++r)
        if (!keep || keep(r)) shown.push_back(r);
    endResetModel();
}

// ---------------------------------------------------------------- view

ReportList::ReportList(QWidget* parent) : QTreeView(parent), model_(new ReportModel(this)) {
    // The model points at this list's own members, so later changes to the records and icons reach
    // it without being handed over again.
    model_->store = &own;
    model_->icons = &iconList;
    setModel(model_);
    setItemDelegate(new ReportDelegate(this));
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setIconSize(QSize(24, 24));
    header()->setStretchLastSection(false);
    // A minimum of 0 lets the fit column shrink to nothing.
    header()->setMinimumSectionSize(0);
    header()->setSectionsMovable(false);
    header()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The callback is looked up when a drop happens, so the owner may set or change it at any time
    // after construction.
    model_->onReordered = [this](int from, int to) {
        if (onRowsReordered) onRowsReordered(from, to);
    };
}

ReportList::~ReportList() = default;

// The reference points into a vector and is good only until columns are next added or cleared.
// Changing width or visibility through it does not reach the header until the column is synced.
ReportColumn& ReportList::addColumn(int itemIndex, const QString& caption, int width) {
    const int pos = columnCount();
    model_->appendColumn(ReportColumn{itemIndex, caption, width, true, 0, 0, {}});
    syncColumn(pos);
    return model_->columns.back();
}

ReportColumn* ReportList::column(int itemIndex) {
    const int pos = columnPosition(itemIndex);
    return pos < 0 ? nullptr : &model_->columns[size_t(pos)];
}

int ReportList::columnPosition(int itemIndex) const {
    for (size_t i = 0; i < model_->columns.size(); ++i)
        if (model_->columns[i].itemIndex == itemIndex) return int(i);
    return -1;
}

void ReportList::setWidthsFollowFont(bool on) {
    if (followFont == on) return;
    followFont = on;
    for (int pos = 0; pos < columnCount(); ++pos) syncColumn(pos);
}

double ReportList::widthScale() const {
    if (!followFont) return 1.0;
    // The widths were given for the lists' face at 8 points (11 pixels), whose digits
    // are 6 pixels wide.
    constexpr double designDigit = 6.0;
    // The scale never drops below 1: a digit 7.5 pixels wide gives 1.25, so a width of 100 becomes
    // 125, while a narrower font leaves it at 100.
    return qMax(1.0, QFontMetricsF(font()).horizontalAdvance(u'0') / designDigit);
}

void ReportList::changeEvent(QEvent* e) {
    QTreeView::changeEvent(e);
    if (followFont && e->type() == QEvent::FontChange)
        for (int pos = 0; pos < columnCount(); ++pos) syncColumn(pos);
}

// Brings the header in line with one column's settings. A position of -1, as columnPosition gives
// for an unknown item, is ignored. The fit column is worked out last, since this column's new size
// changes the room left for it.
void ReportList::syncColumn(int pos) {
    if (pos < 0 || size_t(pos) >= model_->columns.size()) return;
    const ReportColumn& c = model_->columns[size_t(pos)];
    const bool icons = (c.alignment & IconAlignment) != 0;
    header()->resizeSection(pos, qMax(0, icons ? c.width : int(std::lround(c.width * widthScale()))));
    setColumnHidden(pos, !c.visible);
    Q_EMIT model_->headerDataChanged(Qt::Horizontal, pos, pos);
    fitColumn();
}

void ReportList::setFitColumn(int itemIndex) {
    fitItem = itemIndex;
    syncColumn(columnPosition(itemIndex));
}

void ReportList::resizeEvent(QResizeEvent* e) {
    QTreeView::resizeEvent(e);  // also the viewport's, when a scroll bar comes or goes
    fitColumn();
}

// Gives the fit column what the other visible columns leave, between 0 and its own width. With a
// viewport of 300, others at 220 and a given width of 120 it gets 80; with others at 320 it gets
// 0.
void ReportList::fitColumn() {
    const int pos = columnPosition(fitItem);
    if (pos < 0 || isColumnHidden(pos)) return;
    const ReportColumn& c = model_->columns[size_t(pos)];
    int others = 0;
    for (int i = 0; i < header()->count(); ++i)
        if (i != pos && !isColumnHidden(i)) others += header()->sectionSize(i);
    const int given = qMax(0, int(std::lround(c.width * widthScale())));
    const int width = qBound(0, viewport()->width() - others, given);
    if (header()->sectionSize(pos) != width) header()->resizeSection(pos, width);
}

void ReportList::setColumnWidth(int itemIndex, int width) {
    if (ReportColumn* c = column(itemIndex)) {
        c->width = width;
        syncColumn(columnPosition(itemIndex));
    }
}

void ReportList::setColumnVisible(int itemIndex, bool visible) {
    if (ReportColumn* c = column(itemIndex)) {
        c->visible = visible;
        syncColumn(columnPosition(itemIndex));
    }
}

void ReportList::setColumnCaption(int itemIndex, const QString& caption) {
    if (ReportColumn* c = column(itemIndex)) {
        c->caption = caption;
        syncColumn(columnPosition(itemIndex));
    }
}

void ReportList::setColumnAlignment(int itemIndex, int alignment) {
    if (ReportColumn* c = column(itemIndex)) {
        c->alignment = alignment;
        // Cell alignment is read at paint time, so a repaint is enough and the header needs no
        // sync.
        viewport()->update();
    }
}

void ReportList::setHeaderAlignment(int itemIndex, int alignment) {
    if (ReportColumn* c = column(itemIndex)) {
        c->headerAlignment = alignment;
        syncColumn(columnPosition(itemIndex));
    }
}

void ReportList::clearColumns() { model_->clearColumns(); }

// The new record is not shown until populate runs, and the reference holds only until records are
// next added, moved or cleared.
ReportRecord& ReportList::addRecord() {
    own.records.emplace_back();
    return own.records.back();
}

void ReportList::clearRecords() {
    own.records.clear();
    // While another store is in use, clearing the list's own records leaves the shown rows as they
    // are.
    if (model_->store == &own) populate();
}

// The store is not owned and must outlive its use here. The switch shows all its records, dropping
// any earlier filter.
void ReportList::setStore(ReportStore* s) {
    model_->store = s ? s : &own;
    populate();
}

void ReportList::populate(std::function<bool(int)> keep) {
    model_->reset(std::move(keep));
    for (int i = 0; i < columnCount(); ++i) syncColumn(i);
}

int ReportList::recordOfRow(int row) const {
    if (row < 0 || size_t(row) >= model_->shown.size()) return -1;
    return model_->shown[size_t(row)];
}

const ReportItem* ReportList::itemAt(int row, int itemIndex) const {
    const int rec = recordOfRow(row);
    return rec < 0 || !model_->store ? nullptr : model_->store->item(rec, itemIndex);
}

QString ReportList::text(int row, int itemIndex) const {
    const ReportItem* it = itemAt(row, itemIndex);
    return it ? it->value.toString() : QString();
}

ReportList::Hit ReportList::hitTest(QPoint pos) const {
    Hit h;
    const QModelIndex i = indexAt(pos);
    if (!i.isValid()) {
        // Below the last row there is no index, but the header can still name the column, so the
        // hit has row -1 with a valid item index.
        const int col = header()->logicalIndexAt(pos.x());
        if (col >= 0) h.itemIndex = model_->columns[size_t(col)].itemIndex;
        return h;
    }
    h.row = i.row();
    h.itemIndex = model_->columns[size_t(i.column())].itemIndex;
    return h;
}

QRect ReportList::cellRect(int row, int itemIndex) const {
    const int pos = columnPosition(itemIndex);
    if (pos < 0 || row < 0 || row >= rowCount()) return {};
    return visualRect(model_->index(row, pos));
}

void ReportList::setHeaderShown(bool shown) { setHeaderHidden(!shown); }
bool ReportList::headerShown() const { return !isHeaderHidden(); }

void ReportList::setIcons(const QVector<QIcon>& icons) {
    iconList = icons;
    viewport()->update();
}

void ReportList::setRowColors(const QColor& back, const QColor& alternate) {
    QPalette p = palette();
    p.setColor(QPalette::Base, back);
    p.setColor(QPalette::Window, back);
    p.setColor(QPalette::AlternateBase, alternate);
    setPalette(p);
    setAlternatingRowColors(true);
    viewport()->update();
}

QColor ReportList::backColor() const { return palette().color(QPalette::Base); }
QColor ReportList::alternateColor() const { return palette().color(QPalette::AlternateBase); }

void ReportList::setNoRowsText(const QString& text) {
    noRows = text;
    viewport()->update();
}

void ReportList::setRowsReorderable(bool on) {
    model_->reorderable = on;
    setDragEnabled(on);
    setAcceptDrops(on);
    setDropIndicatorShown(on);
    setDragDropMode(on ? QAbstractItemView::InternalMove : QAbstractItemView::NoDragDrop);
    setDefaultDropAction(Qt::MoveAction);
}

// Uniform heights would apply one measured height to every row, so they are turned off while a
// hook is set, and the layout is redone to measure the rows again. Assigning rowHeight directly
// skips both steps.
void ReportList::setRowHeightHook(std::function<int(int)> hook) {
    rowHeight = std::move(hook);
    setUniformRowHeights(!rowHeight);
    doItemsLayout();
}

void ReportList::paintEvent(QPaintEvent* e) {
    // The base class paints first, so the text for an empty list lies on top of the background.
    QTreeView::paintEvent(e);
    if (rowCount() > 0 || noRows.isEmpty()) return;
    QPainter p(viewport());
    p.drawText(viewport()->rect().adjusted(4, 4, -4, -4), Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, noRows);
}

void ReportList::mouseReleaseEvent(QMouseEvent* e) {
    // The base class handles the release first, so its click signals go out before mouseUp does.
    QTreeView::mouseReleaseEvent(e);
    Q_EMIT mouseUp(e->button(), e->position().toPoint());
}
