#pragma once
// The host grids igrid(index): a table model over the shared cell store gridcells for
// one grid index. Grid row r and column c (counted from 1, as the host counts them)
// are model row r - 1 and column c - 1; the host's header row and column 0 are the
// view's headers and never come from the store.
//
// Reading a cell follows the get-text rule: the cell being edited (editgrid, editrow,
// editcol) and cells the store does not hold show the grid's own text; every other
// cell shows its stored text. Writing a cell stores it under "grid:row:col" and keeps
// it as the grid's own text; nothing goes to the host.
#include <QAbstractTableModel>
#include <QByteArray>
#include <QHash>
#include <QPair>
#include <optional>

class QTableView;

class HostGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit HostGridModel(int gridIndex, QObject* parent = nullptr);

    int gridIndex() const { return grid; }
    // Host rows and columns shown (headers not counted).
    void setGridSize(int rows, int columns);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // The grid's own text of a host cell (what it shows when the store supplies none).
    void setOwnText(int row, int column, const QByteArray& text);
    QByteArray ownText(int row, int column) const;
    // A header cell's own text (row 0 or column 0); the section number when unset.
    void setHeaderText(Qt::Orientation orientation, int section, const QByteArray& text);

    // The text the grid shows in a host cell, as bytes.
    QByteArray cellText(int row, int column) const;
    // Asks the view to read every cell again (after the store changed).
    void refresh();

    // Model index of host row and column (invalid outside the grid).
    QModelIndex cellIndex(int row, int column) const;

private:
    int grid;
    int rows = 0;
    int columns = 0;
    QHash<QPair<int, int>, QByteArray> own;
    QHash<QPair<int, int>, QByteArray> headers;  // (orientation, section)
};

// The get-text rule: the stored text of a cell, or nothing (header cells, the cell
// being edited, cells the store does not hold).
std::optional<QByteArray> hostGridSupplied(int grid, int row, int column);
// The store rule: keeps text under the cell's key (row or column 0 or less: nothing).
void hostGridStore(int grid, int row, int column, const QByteArray& text);
// The store key "grid:row:col".
QByteArray gridCellKey(int grid, int row, int column);

// Puts a grid view to work as igrid(index): its model, the cell editor (an edit box
// that answers the grid's keys), the key, selection and show events. The view keeps
// the model; a view attached again keeps its first model.
HostGridModel* attachHostGrid(QTableView* view, int index);
// The attached view of a grid index (nullptr when none).
QTableView* hostGridView(int index);
HostGridModel* hostGridModel(int index);
// The field request named a grid cell: that cell of the attached grid becomes current,
// its own text starts from fieldoriginal. Views call it when they are shown; drawing
// may call it after a field request.
void hostGridFieldRequest();
