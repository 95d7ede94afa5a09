#include "interaction/hostgridmodel.h"

#include "core/emulmain.h"
#include "core/text8bit.h"
#include "interaction/fieldkeys.h"
#include "interaction/hostdialog.h"
#include "link/terminalreceive.h"
#include "platform/editbox/editbox.h"
#include "platform/termctl/keymap.h"

#include <QEvent>
#include <QKeyEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTableView>

QByteArray gridCellKey(int grid, int row, int column) {
    return QByteArray::number(grid) + ':' + QByteArray::number(row) + ':' + QByteArray::number(column);
}

std::optional<QByteArray> hostGridSupplied(int grid, int row, int column) {
    if (row <= 0 || column <= 0) return std::nullopt;
    const EMULMAIN& e = emul();
    if (grid == e.editgrid && row == e.editrow && column == e.editcol) return std::nullopt;
    const auto it = e.gridcells.constFind(gridCellKey(grid, row, column));
    if (it == e.gridcells.constEnd()) return std::nullopt;
    return *it;
}

void hostGridStore(int grid, int row, int column, const QByteArray& text) {
    if (row <= 0 || column <= 0) return;
    storeGridCell(gridCellKey(grid, row, column), text);
}

HostGridModel::HostGridModel(int gridIndex, QObject* parent) : QAbstractTableModel(parent), grid(gridIndex) {}

void HostGridModel::setGridSize(int r, int c) {
    r = qMax(0, r);
    c = qMax(0, c);
    if (r == rows && c == columns) return;
    beginResetModel();
    rows = r;
    columns = c;
    endResetModel();
}

int HostGridModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows; }
int HostGridModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : columns; }

QModelIndex HostGridModel::cellIndex(int row, int column) const {
    if (row < 1 || column < 1 || row > rows || column > columns) return {};
    return index(row - 1, column - 1);
}

QByteArray HostGridModel::cellText(int row, int column) const {
    if (const auto s = hostGridSupplied(grid, row, column)) return *s;
    return own.value({row, column});
}

QVariant HostGridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole)) return {};
    return win1252ToString(cellText(index.row() + 1, index.column() + 1));
}

bool HostGridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || role != Qt::EditRole) return false;
    const int r = index.row() + 1;
    const int c = index.column() + 1;
    const QByteArray t = stringToWin1252(value.toString());
    own.insert({r, c}, t);
    hostGridStore(grid, r, c, t);
    Q_EMIT dataChanged(index, index, {Qt::DisplayRole, Qt::EditRole});
    return true;
}

Qt::ItemFlags HostGridModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
}

QVariant HostGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) return {};
    const auto it = headers.constFind({int(orientation), section + 1});
    if (it != headers.constEnd()) return win1252ToString(*it);
    return section + 1;
}

void HostGridModel::setOwnText(int row, int column, const QByteArray& text) {
    own.insert({row, column}, text);
    const QModelIndex i = cellIndex(row, column);
    if (i.isValid()) Q_EMIT dataChanged(i, i);
}

QByteArray HostGridModel::ownText(int row, int column) const { return own.value({row, column}); }

void HostGridModel::setHeaderText(Qt::Orientation orientation, int section, const QByteArray& text) {
    headers.insert({int(orientation), section}, text);
    Q_EMIT headerDataChanged(orientation, section - 1, section - 1);
}

void HostGridModel::refresh() {
    if (rows > 0 && columns > 0) Q_EMIT dataChanged(index(0, 0), index(rows - 1, columns - 1));
}

namespace {

QHash<int, QPointer<QTableView>>& views() {
    static QHash<int, QPointer<QTableView>> v;
    return v;
}

// Set while the program itself moves a grid's current cell (no selection event).
bool placingCell = false;

// The in-cell editor: an edit box that answers the grid's keys. A key it has answered
// ends there: passed on, it would reach the grid's own key handler and be answered again.
class GridCellEditor : public EditBox {
public:
    using EditBox::EditBox;

protected:
    void keyPressEvent(QKeyEvent* e) override {
        EditBox::keyPressEvent(e);  // may delete the editor; the event stays valid
        e->accept();
    }
};

// Tab stays with the editor (the grid's answer), instead of moving to the next cell.
class GridCellDelegate : public QStyledItemDelegate {
public:
    GridCellDelegate(int index, QObject* parent) : QStyledItemDelegate(parent), grid(index) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override {
        auto* e = new GridCellEditor(parent);
        e->setObjectName(QStringLiteral("igridcell"));
        e->setFrame(false);
        const int g = grid;
        e->onKeyDown = [g](int key, int shift) { IGRID_Keydown(g, key, shift); };
        e->onKeyPress = [g](int& code) { igrid_Keypress(g, code); };
        return e;
    }

protected:
    bool eventFilter(QObject* editor, QEvent* ev) override {
        if (ev->type() == QEvent::KeyPress) {
            const int k = static_cast<QKeyEvent*>(ev)->key();
            if (k == Qt::Key_Tab || k == Qt::Key_Backtab) return false;
        }
        return QStyledItemDelegate::eventFilter(editor, ev);
    }

private:
    int grid;
};

// A field request that named a cell of this grid since the grid last looked: that
// cell becomes current before a key is taken, when the grid gets the focus and when it
// is shown (a grid shown after a field request starts on the cell the request names).
class GridFieldRequest : public QObject {
public:
    GridFieldRequest(int index, QObject* parent) : QObject(parent), grid(index) {}
    void catchUp(bool always = false) {
        if (emul().editgrid != grid || (!always && seenCounter == emul().fieldcounter)) return;
        seenCounter = emul().fieldcounter;
        hostGridFieldRequest();
    }
    bool eventFilter(QObject* o, QEvent* ev) override {
        if (ev->type() == QEvent::FocusIn) catchUp();
        else if (ev->type() == QEvent::Show) catchUp(true);
        return QObject::eventFilter(o, ev);
    }

private:
    int grid;
    QByteArray seenCounter;
};

}  // namespace

QTableView* hostGridView(int index) { return views().value(index).data(); }

HostGridModel* hostGridModel(int index) {
    QTableView* v = hostGridView(index);
    return v ? qobject_cast<HostGridModel*>(v->model()) : nullptr;
}

HostGridModel* attachHostGrid(QTableView* view, int index) {
    if (auto* m = qobject_cast<HostGridModel*>(view->model())) {
        views().insert(m->gridIndex(), view);
        return m;
    }
    auto* m = new HostGridModel(index, view);
    // A new grid has the designed 30 rows and 5 columns, its header row and column among
    // them: 29 host rows by 4 host columns (with none, no cell could show or be edited).
    m->setGridSize(29, 4);
    view->setModel(m);
    view->setItemDelegate(new GridCellDelegate(index, view));
    view->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                          QAbstractItemView::AnyKeyPressed);
    view->setTabKeyNavigation(false);
    // The grid's own key-down: keys that reach the grid while no cell is edited (typed
    // characters open the cell editor, which takes them).
    auto* request = new GridFieldRequest(index, view);
    view->installEventFilter(request);
    routeKeys(view, [index, request](const HostKey& k) {
        request->catchUp();
        if (k.code != 0 && !k.typed) IGRID_Keydown(index, k.code, k.shift);
        return false;
    });
    QObject::connect(view->selectionModel(), &QItemSelectionModel::currentChanged, view,
                     [index](const QModelIndex& cur) {
                         if (!placingCell && cur.isValid()) igrid_selection(index, cur.row() + 1);
                     });
    views().insert(index, view);
    return m;
}

void hostGridFieldRequest() {
    const EMULMAIN& e = emul();
    HostGridModel* m = hostGridModel(e.editgrid);
    if (!m) return;
    const QModelIndex i = m->cellIndex(e.editrow, e.editcol);
    if (!i.isValid()) return;
    m->setOwnText(e.editrow, e.editcol, e.fieldoriginal);
    placingCell = true;
    hostGridView(e.editgrid)->setCurrentIndex(i);
    placingCell = false;
}
