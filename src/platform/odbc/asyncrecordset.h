#pragma once
// A query whose rows arrive in the background (the lookups' record sets).
//
// open() starts the statement on the ODBC worker with a connection of its own and waits
// (repaints and timers run; keys, clicks and socket reads wait) for the first pass: the
// first batch of rows, the end, or a failure. A failure before any row throws AppError
// there. Later batches are appended as they arrive (rowsAppended); the end is reported
// once, through the event loop and never inside open(), by fetchComplete with its status
// and error text; the connection is closed by then.
//
// Each open() starts a new generation: batches and the completion of a replaced (or
// closed, or destroyed) query are dropped, and its fetch stops at its next batch.
//
// Rows are kept as Windows-1252 bytes with a null flag per cell: no QVariant per cell.
#include "core/apperror.h"
#include "platform/odbc/odbcworker.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QObject>

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

// Rows of text cells in one buffer: a cell is its bytes and a null flag.
class RowStore {
public:
    void reset(int columns);
    int columnCount() const { return cols; }
    int rowCount() const { return cols ? static_cast<int>(ends.size() / static_cast<size_t>(cols)) : 0; }
    QByteArrayView cell(int row, int column) const {
        const size_t i = static_cast<size_t>(row) * static_cast<size_t>(cols) + static_cast<size_t>(column);
        const uint32_t begin = i ? ends[i - 1] : 0;
        return QByteArrayView(text.constData() + begin, static_cast<qsizetype>(ends[i] - begin));
    }
    bool isNull(int row, int column) const {
        const size_t i = static_cast<size_t>(row) * static_cast<size_t>(cols) + static_cast<size_t>(column);
        return (nulls[i / 8] >> (i % 8)) & 1U;
    }
    // Writing: a row is its cells added in column order.
    void addCell(QByteArrayView bytes, bool null = false);
    // Appends every row of another store with the same columns.
    void append(const RowStore& other);
    // Bytes held (text, offsets and flags).
    size_t bytesUsed() const;

private:
    int cols = 0;
    QByteArray text;
    std::vector<uint32_t> ends;   // end of each cell's bytes in text
    std::vector<uint8_t> nulls;   // a bit per cell
};

class AsyncRecordSet : public QObject {
    Q_OBJECT
public:
    // The completion's status.
    enum Status { StatusOK = 1, StatusErrorsOccurred = 2 };

    explicit AsyncRecordSet(QObject* parent = nullptr);
    ~AsyncRecordSet() override;

    // Starts sql (`?` markers, params bound in order) and waits for the first pass.
    // Throws AppError (the connection or statement failed before any row arrived).
    void open(const OdbcLogin& login, const QString& sql, const QVariantList& params = {});
    // Drops a running query and the rows.
    void close();

    bool fetching() const { return fetchingNow; }
    quint64 generation() const { return gen; }
    const QVector<OdbcColumn>& columns() const { return cols; }
    // The column of that name, compared without case; -1 when there is none.
    int fieldIndex(const QString& name) const;
    const RowStore& rows() const { return store; }
    int recordCount() const { return store.rowCount(); }

    // Rows per batch: the first batch (the first pass) and the later ones. A batch is
    // also sent when the worker has spent batchMilliseconds on it.
    static void setBatchRows(int first, int later);
    static constexpr int batchMilliseconds = 30;
    // Test seam: adjusts the columns the driver described (the SQLite driver reports no
    // decimal digits), applied on the worker before any row.
    using ColumnHook = std::function<void(QVector<OdbcColumn>&)>;
    static void setColumnHook(ColumnHook hook);

    // What the worker hands the UI thread (the adapter's own use).
    struct Delivery;
    static void dispatch(const Delivery& d);

Q_SIGNALS:
    // Rows [first, first + count) were appended after open() returned.
    void rowsAppended(int first, int count);
    // The query ended: StatusOK, or StatusErrorsOccurred with the error's number and text.
    void fetchComplete(int status, int errorNumber, const QString& errorText);

private:
    void deliver(const Delivery& d);
    void emitCompletion();

    RowStore store;
    QVector<OdbcColumn> cols;
    quint64 gen = 0;
    bool fetchingNow = false;
    bool waiting = false;
    bool firstPassIn = false;
    // A completion that arrived while open() waited, emitted after it returns.
    bool completionPending = false;
    int pendingStatus = 0;
    int pendingNumber = 0;
    QString pendingText;
    std::optional<AppError> openError;
    class QEventLoop* waitLoop = nullptr;
    // The query whose open() has not returned yet: all it delivers till then is the first
    // pass (no rowsAppended, the completion held back).
    quint64 openingGen = 0;
    std::shared_ptr<std::atomic<bool>> cancelFlag;
};
