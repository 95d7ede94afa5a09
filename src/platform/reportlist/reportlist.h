#pragma once
// ReportList: the list and grid control of the dashboard and the lookups. Rows are
// records of items (a value, an icon number, a tooltip, a back colour, an alignment)
// kept in a row store outside the model; columns show items by item index; the model
// publishes an index of shown rows (all records, or those a filter keeps) in one
// reset, so a list of 100,000 records costs one int per shown row and no copies.
#include <QAbstractTableModel>
#include <QColor>
#include <QIcon>
#include <QTreeView>
#include <QVariant>
#include <functional>
#include <vector>

class QPainter;
class QStyleOptionViewItem;

struct ReportItem {
    QVariant value;
    int icon = -1;  // number in the list's icons; -1 none
    QString tooltip;
    QColor back;    // invalid: the row's colour
    int alignment = 0;  // the list's alignment flags (see ReportList::IconAlignment)
};

struct ReportRecord {
    std::vector<ReportItem> items;
    ReportItem& item(int index);  // grows the record as needed
    const ReportItem* itemAt(int index) const;
};

// The rows behind a list. The default store holds records; a grid may hand the list
// a store of its own (rows read straight from a result set).
class ReportStore {
public:
    virtual ~ReportStore() = default;
    virtual int recordCount() const = 0;
    virtual const ReportItem* item(int record, int itemIndex) const = 0;
    // Moves record from to before record to (after removing it); false when not supported.
    virtual bool moveRecord(int from, int to) {
        (void)from;
        (void)to;
        return false;
    }
};

class ReportRecords : public ReportStore {
public:
    int recordCount() const override { return int(records.size()); }
    const ReportItem* item(int record, int itemIndex) const override;
    bool moveRecord(int from, int to) override;
    std::vector<ReportRecord> records;
};

struct ReportColumn {
    int itemIndex = 0;
    QString caption;
    int width = 0;
    bool visible = true;
    int alignment = 0;
    int headerAlignment = 0;
    QString tag;  // the owner's name for the column ("" for most)
};

class ReportModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit ReportModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool hasIcon(const ReportItem* it) const;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    Qt::DropActions supportedDropActions() const override { return Qt::MoveAction; }
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                      const QModelIndex& parent) override;

    ReportStore* store = nullptr;
    std::vector<ReportColumn> columns;
    std::vector<int> shown;  // record number of each shown row
    const QVector<QIcon>* icons = nullptr;
    bool reorderable = false;
    std::function<void(int fromRow, int toRow)> onReordered;

    void reset(std::function<bool(int record)> keep);
    void appendColumn(const ReportColumn& c);
    void clearColumns();
};

class ReportList : public QTreeView {
    Q_OBJECT
public:
    explicit ReportList(QWidget* parent = nullptr);
    ~ReportList() override;

    // Icon columns and some value columns: the icon or text centred.
    static constexpr int IconAlignment = 1048576;

    // -- columns, keyed by item index
    ReportColumn& addColumn(int itemIndex, const QString& caption, int width);
    int columnCount() const { return int(model_->columns.size()); }
    // nullptr when no column shows that item.
    ReportColumn* column(int itemIndex);
    int columnPosition(int itemIndex) const;
    void setColumnWidth(int itemIndex, int width);
    void setColumnVisible(int itemIndex, bool visible);
    void setColumnCaption(int itemIndex, const QString& caption);
    void setColumnAlignment(int itemIndex, int alignment);
    void setHeaderAlignment(int itemIndex, int alignment);
    void clearColumns();

    // -- records and shown rows
    ReportRecords& records() { return own; }
    ReportRecord& addRecord();
    void clearRecords();
    // Hands the list another store (nullptr: its own records).
    void setStore(ReportStore* store);
    ReportStore* store() const { return model_->store; }
    // Publishes the shown rows: every record, or those keep accepts.
    void populate(std::function<bool(int record)> keep = nullptr);
    int rowCount() const { return int(model_->shown.size()); }
    int recordOfRow(int row) const;
    // The item's value (as text) on a shown row; "" when there is none.
    QString text(int row, int itemIndex) const;
    const ReportItem* itemAt(int row, int itemIndex) const;

    // -- hit test in viewport coordinates: the shown row and the item index, or -1.
    struct Hit {
        int row = -1;
        int itemIndex = -1;
    };
    Hit hitTest(QPoint pos) const;
    // The viewport rectangle of a cell.
    QRect cellRect(int row, int itemIndex) const;

    // -- look
    void setHeaderShown(bool shown);
    bool headerShown() const;
    void setIcons(const QVector<QIcon>& icons);
    const QVector<QIcon>& icons() const { return iconList; }
    void setRowColors(const QColor& back, const QColor& alternate);
    QColor backColor() const;
    QColor alternateColor() const;
    void setNoRowsText(const QString& text);
    QString noRowsText() const { return noRows; }

    // Drag reordering of rows (own records only); the notice comes once a drop is done.
    void setRowsReorderable(bool on);
    std::function<void(int fromRow, int toRow)> onRowsReordered;

    // Per-item drawing: return true when the hook drew the cell.
    std::function<bool(QPainter*, const QStyleOptionViewItem&, int row, int itemIndex)> drawItem;
    // Per-row height in pixels (0: the default).
    std::function<int(int row)> rowHeight;
    void setRowHeightHook(std::function<int(int row)> hook);

    ReportModel* reportModel() const { return model_; }

    // Column widths are given for the lists' Windows font. A list that follows the font
    // (the dashboard's) widens its text columns by as much as a wider font needs (icon
    // columns keep their width), so they show their whole text. Off by default: a grid
    // whose widths are read back and saved (the lookups) shows them as given.
    void setWidthsFollowFont(bool on);
    bool widthsFollowFont() const { return followFont; }
    double widthScale() const;

    // A text column that gives way to the list's width (-1: none): while the shown
    // columns are wider than the list, it gives up what the list lacks, down to nothing,
    // and its text is cut short with an ellipsis; it never grows past its given width.
    // The list then has no horizontal scroll bar wherever its other columns fit.
    void setFitColumn(int itemIndex);

Q_SIGNALS:
    // A mouse button released over the list (viewport coordinates).
    void mouseUp(Qt::MouseButton button, QPoint pos);

protected:
    void paintEvent(QPaintEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void changeEvent(QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void syncColumn(int position);
    void fitColumn();
    ReportModel* model_;
    ReportRecords own;
    QVector<QIcon> iconList;
    QString noRows;
    bool followFont = false;
    int fitItem = -1;
};
