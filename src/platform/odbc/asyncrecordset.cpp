/*
 * Runs a query on the database worker thread and streams its rows in batches to a record set on
 * the UI thread. open() gives the query a fresh generation number, registers the record set under
 * it, posts a job and waits for the first rows, the end or a failure. The worker then fetches
 * batch after batch, reposting itself in between, and each Delivery comes back through dispatch
 * and deliver. The generation ties the two sides together: close() unregisters it, so late
 * deliveries find no receiver, and a shared flag tells the worker to stop.
 */
#include "platform/odbc/asyncrecordset.h"

#include "core/text8bit.h"
#include "platform/odbc/odbcinternal.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QHash>
#include <QMutex>
#include <QSqlError>
#include <QSqlQuery>

// --- RowStore ------------------------------------------------------------------------------

void RowStore::reset(int columns) {
    cols = columns;
    text.clear();
    ends.clear();
    nulls.clear();
}

// Cells lie end to end in text, with ends holding where each one stops, and one null bit per cell.
// A new flag byte starts at cells 0, 8, 16 and so on; cell 9 uses bit 1 of byte 1.
void RowStore::addCell(QByteArrayView bytes, bool null) {
    const size_t i = ends.size();
    text.append(bytes.data(), bytes.size());
    ends.push_back(static_cast<uint32_t>(text.size()));
    if (i % 8 == 0) nulls.push_back(0);
    if (null) nulls[i / 8] |= static_cast<uint8_t>(1U << (i % 8));
}

void RowStore::append(const RowStore& other) {
    if (other.ends.empty()) return;
    if (cols == 0 && ends.empty()) cols = other.cols;
    // Whole bytes of flags copy only when this store ends on a byte boundary.
    if (ends.size() % 8 == 0) {
        // The other store's ends count from its own start, so they are shifted: with 10 bytes
        // already here, ends 3 and 7 become 13 and 17.
        const uint32_t base = static_cast<uint32_t>(text.size());
        text.append(other.text);
        ends.reserve(ends.size() + other.ends.size());
        for (uint32_t e : other.ends) ends.push_back(base + e);
        nulls.insert(nulls.end(), other.nulls.begin(), other.nulls.end());
        return;
    }
    // Off a byte boundary the flags must be shifted bit by bit, which addCell does. 500 rows of 3
    // columns are 1500 cells, 4 past a boundary, so the next batch comes this way.
    const int rows = other.rowCount();
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < other.cols; ++c) addCell(other.cell(r, c), other.isNull(r, c));
}

size_t RowStore::bytesUsed() const {
    // Capacities, not sizes, are summed, so memory reserved but not yet filled counts too.
    return static_cast<size_t>(text.capacity()) + ends.capacity() * sizeof(uint32_t) + nulls.capacity();
}

// --- shared settings -----------------------------------------------------------------------

namespace {

std::atomic<int> firstBatchRows{500};
std::atomic<int> laterBatchRows{5000};
QMutex hookMutex;
AsyncRecordSet::ColumnHook columnHook;
// Starts at 1 because generation 0 means that a record set has no query.
std::atomic<quint64> nextGeneration{1};

// Record sets by the generation of their running query (UI thread only). Never
// destroyed: a record set held by a static owner closes during the exit's destructors,
// possibly after this table's own destructor would have run.
QHash<quint64, AsyncRecordSet*>& running() {
    static auto* r = new QHash<quint64, AsyncRecordSet*>;
    return *r;
}

// A value as the store keeps it: Windows-1252 bytes; numbers in their general form.
void addValue(RowStore& store, const QVariant& v) {
    if (v.isNull()) {
        // The flag keeps a null apart from an empty text, which has the same zero bytes.
        store.addCell({}, true);
        return;
    }
    switch (v.metaType().id()) {
    case QMetaType::Double:
    case QMetaType::Float:
        // Fifteen significant digits hide binary rounding: 0.1 + 0.2 is stored as 0.3.
        store.addCell(QByteArray::number(v.toDouble(), 'g', 15));
        return;
    case QMetaType::QByteArray: store.addCell(v.toByteArray()); return;
    case QMetaType::QString: store.addCell(stringToWin1252(v.toString())); return;
    default: store.addCell(stringToWin1252(v.toString())); return;
    }
}

}  // namespace

void AsyncRecordSet::setBatchRows(int first, int later) {
    // The sizes are read at the start of each batch, so a change also reaches queries already
    // running.
    firstBatchRows = qMax(1, first);
    laterBatchRows = qMax(1, later);
}

void AsyncRecordSet::setColumnHook(ColumnHook hook) {
    QMutexLocker lock(&hookMutex);
    columnHook = std::move(hook);
}

// What the worker hands the UI thread: a batch, the columns with the first one, the end.
struct AsyncRecordSet::Delivery {
    quint64 generation = 0;
    bool hasColumns = false;
    QVector<OdbcColumn> columns;
    RowStore rows;
    bool end = false;
    bool failed = false;
    int errorNumber = 0;
    QString errorText;
};

namespace {

// A query on the worker (worker thread only, apart from the cancel flag).
struct FetchJob {
    int owner = 0;
    quint64 generation = 0;
    // Shared by the record set and the job, so the worker can still read it after the record set
    // has gone.
    std::shared_ptr<std::atomic<bool>> cancel;
    OdbcLogin login;
    QString sql;
    QVariantList params;
    std::unique_ptr<QSqlQuery> query;
    QVector<OdbcColumn> columns;
    bool first = true;

    void finish() {
        // The query must go before its connection is closed, as Qt expects no query to be left on
        // a connection being removed.
        query.reset();
        odbc::closeOnWorker(owner);
    }
};

void sendToUi(std::shared_ptr<AsyncRecordSet::Delivery> d);
void fetchBatch(const std::shared_ptr<FetchJob>& job);

void startFetch(const std::shared_ptr<FetchJob>& job) {
    // Nothing is open yet, so there is nothing to finish, and the closed record set expects no
    // delivery.
    if (job->cancel->load()) return;
    try {
        QSqlDatabase db = odbc::openOnWorker(job->owner, odbc::newConnectionName(), job->login);
        job->query = std::make_unique<QSqlQuery>(db);
        odbc::runStatement(*job->query, job->sql, job->params, job->login.password);
        job->columns = odbc::columnsOf(*job->query);
        AsyncRecordSet::ColumnHook hook;
        {
            // The hook is copied under the lock but called outside it, on the worker thread, so a
            // slow hook does not block setColumnHook.
            QMutexLocker lock(&hookMutex);
            hook = columnHook;
        }
        if (hook) hook(job->columns);
    } catch (const AppError& e) {
        job->finish();
        auto d = std::make_shared<AsyncRecordSet::Delivery>();
        d->generation = job->generation;
        // A failure here travels as a delivery without columns or rows, which makes the waiting
        // open() throw.
        d->end = d->failed = true;
        d->errorNumber = e.number;
        d->errorText = e.description;
        sendToUi(d);
        return;
    }
    fetchBatch(job);
}

void fetchBatch(const std::shared_ptr<FetchJob>& job) {
    // Cancelling takes effect between batches only; a batch already under way is still sent and
    // then dropped by its generation.
    if (job->cancel->load()) {
        job->finish();
        return;
    }
    auto d = std::make_shared<AsyncRecordSet::Delivery>();
    d->generation = job->generation;
    if (job->first) {
        d->hasColumns = true;
        d->columns = job->columns;
    }
    const int n = static_cast<int>(job->columns.size());
    d->rows.reset(n);
    const int limit = job->first ? firstBatchRows.load() : laterBatchRows.load();
    job->first = false;
    QElapsedTimer clock;
    clock.start();
    QSqlQuery& q = *job->query;
    int count = 0;
    while (true) {
        if (!q.next()) {
            d->end = true;
            // next() returns false both at the end and on an error. Rows read before an error
            // still travel with it.
            if (q.lastError().isValid()) {
                const AppError e = odbc::statementError(q, job->login.password);
                d->failed = true;
                d->errorNumber = e.number;
                d->errorText = e.description;
            }
            break;
        }
        for (int i = 0; i < n; ++i) addValue(d->rows, q.value(i));
        ++count;
        // The clock is read only every 64 rows to keep the loop cheap. A result of exactly 500
        // rows with a first limit of 500 stops here without noticing the end; the next batch then
        // brings no rows, only the end.
        if (count >= limit || (count % 64 == 0 && clock.elapsed() >= AsyncRecordSet::batchMilliseconds)) break;
    }
    // The connection is closed before the end is announced.
    if (d->end) job->finish();
    sendToUi(d);
    // Other work of the worker (statements, other record sets) runs between batches.
    if (!d->end) odbc::postToWorker([job] { fetchBatch(job); });
}

}  // namespace

// --- AsyncRecordSet ------------------------------------------------------------------------

namespace {
void sendToUi(std::shared_ptr<AsyncRecordSet::Delivery> d) {
    odbc::postToUi([d] { AsyncRecordSet::dispatch(*d); });
}
}  // namespace

void AsyncRecordSet::dispatch(const Delivery& d) {
    // Looking up a number instead of keeping a pointer means a record set closed or destroyed
    // since is never touched.
    if (AsyncRecordSet* rs = running().value(d.generation)) rs->deliver(d);
}

AsyncRecordSet::AsyncRecordSet(QObject* parent) : QObject(parent) {}

AsyncRecordSet::~AsyncRecordSet() { close(); }

int AsyncRecordSet::fieldIndex(const QString& name) const {
    // With duplicate column names the first one wins; an unknown name gives -1.
    for (int i = 0; i < cols.size(); ++i)
        if (cols[i].name.compare(name, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

void AsyncRecordSet::close() {
    // This only asks the worker to stop and does not wait for it; the job closes its own
    // connection later. No completion signal follows a close.
    if (cancelFlag) cancelFlag->store(true);
    cancelFlag.reset();
    running().remove(gen);
    gen = 0;
    fetchingNow = false;
    completionPending = false;
    firstPassIn = false;
    openError.reset();
    store.reset(0);
    cols.clear();
    // An open() waiting for this query stops waiting.
    if (waitLoop) waitLoop->quit();
}

void AsyncRecordSet::open(const OdbcLogin& login, const QString& sql, const QVariantList& params) {
    close();
    const quint64 mine = nextGeneration.fetch_add(1);
    gen = mine;
    // Registered before the job is posted, so the first delivery can already find it.
    running().insert(mine, this);
    fetchingNow = true;
    cancelFlag = std::make_shared<std::atomic<bool>>(false);

    auto job = std::make_shared<FetchJob>();
    job->owner = odbc::newOwnerId();
    job->generation = mine;
    job->cancel = cancelFlag;
    job->login = login;
    job->sql = sql;
    job->params = params;
    odbc::postToWorker([job] { startFetch(job); });

    // The first pass: repaints and timers run; keys, clicks and socket reads wait.
    QEventLoop loop;
    // Events run during the wait may call open() on this object again. The inner call then puts
    // its own loop here and must restore the outer one, as both are locals.
    QEventLoop* outer = waitLoop;
    waitLoop = &loop;
    openingGen = mine;
    odbc::waitInLoop(loop, [&] { return gen != mine || firstPassIn || !fetchingNow || openError.has_value(); });
    waitLoop = outer;
    if (openingGen == mine) openingGen = 0;
    // The state now belongs to another query or to none, so this call returns quietly instead of
    // throwing.
    if (gen != mine) return;  // replaced or closed meanwhile
    if (openError) {
        const AppError e = *openError;
        openError.reset();
        throw e;
    }
    // The completion is queued so that the caller gets control back first. Generation and flag are
    // checked again on arrival, since a close() or a new open() may come in between.
    if (completionPending)
        QMetaObject::invokeMethod(
            this, [this, mine] {
                if (gen == mine && completionPending) emitCompletion();
            },
            Qt::QueuedConnection);
}

void AsyncRecordSet::deliver(const Delivery& d) {
    if (d.generation != gen) return;
    // Batches the worker queued while the UI thread was busy can all arrive in the wait's
    // last round, after the first one ended it: until open() returns they are its pass.
    const bool inOpen = openingGen == d.generation;
    if (d.hasColumns) {
        cols = d.columns;
        if (store.rowCount() == 0) store.reset(static_cast<int>(cols.size()));
    }
    // The signal carries the index of the first new row and the count: 5000 rows added to 500 are
    // reported as (500, 5000).
    const int first = store.rowCount();
    store.append(d.rows);
    const int count = store.rowCount() - first;
    if (count > 0 && !inOpen) Q_EMIT rowsAppended(first, count);
    // An empty result that ended well also counts as a first pass, otherwise open() would have
    // nothing to return on.
    if (count > 0 || (d.end && !d.failed)) firstPassIn = true;
    if (d.end) {
        fetchingNow = false;
        running().remove(gen);
        cancelFlag.reset();
        pendingStatus = d.failed ? StatusErrorsOccurred : StatusOK;
        pendingNumber = d.failed ? d.errorNumber : 0;
        pendingText = d.failed ? d.errorText : QString();
        // If the query fails after 29 rows, those rows are kept, open() returns normally and the
        // error arrives with the completion.
        if (d.failed && !firstPassIn) {
            // Nothing arrived: open() throws, and no completion follows.
            openError = AppError(d.errorNumber, d.errorText);
        } else if (inOpen) {
            completionPending = true;
        } else {
            emitCompletion();
        }
    }
    if (inOpen && waitLoop && (firstPassIn || openError || !fetchingNow)) waitLoop->quit();
}

void AsyncRecordSet::emitCompletion() {
    // Cleared before the signal, because a handler may open another query whose own pending
    // completion must not be wiped.
    completionPending = false;
    Q_EMIT fetchComplete(pendingStatus, pendingNumber, pendingText);
}
