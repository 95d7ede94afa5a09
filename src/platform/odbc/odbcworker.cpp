/*
 * Carries ODBC work from the UI thread to one worker thread and brings results and errors back. A
 * blocking call goes through runOnWorker, which queues a function, waits in a local event loop and
 * rethrows the AppError the function left. On the worker, openOnWorker files a connection under
 * its owner's id, runStatement prepares, binds and runs, and statementError builds the failure
 * with the password masked. OdbcConnection holds just an id and an open flag; its connection name
 * and password sit in a worker-side table under that id.
 */
#include "platform/odbc/odbcworker.h"

#include "core/apperror.h"
#include "platform/odbc/odbc.h"
#include "platform/odbc/odbcinternal.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QHash>
#include <QMutex>
#include <QPointer>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlResult>
#include <QSocketNotifier>
#include <QThread>

#include <atomic>


namespace {

// --- hooks -----------------------------------------------------------------------------

QMutex hookMutex;
std::atomic<int> statementDelay{0};
odbc::StatementFault statementFault;
// The driver's stand-in (UI thread only).
odbc::StatementAnswer statementAnswer;

// --- the worker thread -----------------------------------------------------------------

class Worker {
public:
    // Functions queued through context run on the worker thread, those queued through ui on the
    // creating thread. context is made without a parent because moveToThread refuses an object
    // that has one.
    Worker() {
        thread.setObjectName(QStringLiteral("odbc worker"));
        context = new QObject;
        context->moveToThread(&thread);
        ui = new QObject;  // on the thread that made the worker
        thread.start();
    }
    // The closing step joins the same queue as other work, so whatever was posted before it still
    // runs first.
    void stop() {
        // Connections close on their own thread before it ends.
        QMetaObject::invokeMethod(context, [this] {
            for (const QString& name : std::as_const(connections)) closeOdbc(name);
            connections.clear();
            context->deleteLater();
            thread.quit();
        }, Qt::QueuedConnection);
        // Blocks without an event loop, so calls queued for ui meanwhile do not run; deleting ui
        // below drops them.
        thread.wait();
        context = nullptr;
        delete ui;
    }
    QThread thread;
    QObject* context = nullptr;
    QObject* ui = nullptr;
    // Every open connection by owner id (worker side).
    QHash<int, QString> connections;
};

Worker* worker = nullptr;

void stopWorker() {
    if (!worker) return;
    worker->stop();
    delete worker;
    worker = nullptr;
}

// The first call fixes the thread that postToUi reaches, and the pointer has no lock, so that call
// belongs on the UI thread.
Worker& theWorker() {
    if (!worker) {
        worker = new Worker;
        qAddPostRoutine(stopWorker);
    }
    return *worker;
}

// One counter serves owner ids and connection names. If the first OdbcConnection takes 1, its
// first open() names the connection with 2 and a reopen with 3, while the owner id stays 1.
std::atomic<int> nextConnectionId{1};

}  // namespace

// --- helpers -----------------------------------------------------------------------------

int OdbcRows::indexOf(const QString& name) const {
    // With duplicate column names the leftmost one wins.
    for (int i = 0; i < columns.size(); ++i)
        if (columns[i].name.compare(name, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

namespace odbc {

QString errorText(const QString& sqlState, const QString& driverText, const QString& password) {
    // Both forms are needed: the password a}b travels as {a}}b}, which does not contain a}b. The
    // braced form goes first so that its braces vanish too. An empty password is skipped because
    // an empty search text matches between all characters.
    QString text = driverText;
    // The password as the connection text carries it, and as typed.
    if (!password.isEmpty()) text.replace(odbcQuote(password), QStringLiteral("****")).replace(password, QStringLiteral("****"));
    return QStringLiteral("ODBC error ") + (sqlState.isEmpty() ? QStringLiteral("HY000") : sqlState) +
           QStringLiteral(": ") + text;
}

void setStatementDelay(int milliseconds) { statementDelay = qMax(0, milliseconds); }

void setStatementFault(StatementFault fault) {
    QMutexLocker lock(&hookMutex);
    statementFault = std::move(fault);
}

void setStatementAnswer(StatementAnswer answer) { statementAnswer = std::move(answer); }

void beforeStatement(const QString& sql) {
    // Sleeps on the worker thread, so statements of other connections queue behind it while the UI
    // thread's wait goes on.
    if (const int ms = statementDelay.load()) QThread::msleep(static_cast<unsigned long>(ms));
    StatementFault fault;
    {
        // The fault is copied under the lock and called outside it, so a fault that sets a hook
        // itself does not deadlock on the mutex.
        QMutexLocker lock(&hookMutex);
        fault = statementFault;
    }
    if (fault)
        if (std::optional<AppError> e = fault(sql)) throw *e;
}

void postToWorker(std::function<void()> fn) {
    QMetaObject::invokeMethod(theWorker().context, std::move(fn), Qt::QueuedConnection);
}

void postToUi(std::function<void()> fn) {
    QMetaObject::invokeMethod(theWorker().ui, std::move(fn), Qt::QueuedConnection);
}

// Returns only after fn has ended, which is why callers may let fn write to their locals by
// reference. A timer that runs during the wait may start another call; this one then returns after
// the nested one.
void runOnWorker(const std::function<void()>& fn) {
    // The UI thread may see done and leave (destroying its loop) before the worker
    // would wake the loop: done and the loop pointer change together under the mutex,
    // so the worker never posts to a loop that is gone.
    struct State {
        QMutex mutex;
        bool done = false;
        QEventLoop* loop = nullptr;
        std::optional<AppError> error;
    };
    // Shared ownership keeps the mutex alive while the worker is still unlocking it, even if the
    // caller has already returned.
    auto state = std::make_shared<State>();
    QEventLoop loop;
    state->loop = &loop;
    postToWorker([state, fn] {
        std::optional<AppError> error;
        try {
            fn();
        } catch (const AppError& e) {
            error = e;
        } catch (const std::exception& e) {
            // Other standard exceptions become an AppError here, since none may escape into the
            // worker's event loop.
            error = AppError(errnum::AdoProviderError, QString::fromLocal8Bit(e.what()));
        }
        const QMutexLocker lock(&state->mutex);
        state->error = std::move(error);
        state->done = true;
        // Queued rather than called directly: a quit that comes before exec() starts would be
        // lost, while a posted one is handled once the loop runs.
        if (state->loop) QMetaObject::invokeMethod(state->loop, "quit", Qt::QueuedConnection);
    });
    waitInLoop(loop, [&] {
        const QMutexLocker lock(&state->mutex);
        return state->done;
    });
    {
        const QMutexLocker lock(&state->mutex);
        state->loop = nullptr;
    }
    if (state->error) throw *state->error;
}

namespace {
// Holds the read notifiers of the UI thread that fire during a wait (the event
// dispatcher of the desktop does not honour ExcludeSocketNotifiers).
class NotifierHold : public QObject {
public:
    NotifierHold() {
        if (QCoreApplication* app = QCoreApplication::instance()) app->installEventFilter(this);
    }
    ~NotifierHold() override {
        // The filter goes first, then the notifiers come back on. In nested waits, one that the
        // inner hold switches on fires again and is caught by the outer hold. QPointer covers
        // notifiers deleted during the wait.
        if (QCoreApplication::instance()) QCoreApplication::instance()->removeEventFilter(this);
        for (const QPointer<QSocketNotifier>& n : std::as_const(held))
            if (n) n->setEnabled(true);
    }
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::SockAct) {
            auto* n = qobject_cast<QSocketNotifier*>(o);
            if (n && n->type() == QSocketNotifier::Read) {
                // Left enabled, a notifier with unread data would fire again at each turn and keep
                // the loop spinning.
                n->setEnabled(false);
                held.push_back(n);
                return true;
            }
        }
        return QObject::eventFilter(o, e);
    }

private:
    QVector<QPointer<QSocketNotifier>> held;
};
}  // namespace

namespace {
QElapsedTimer& sinceLastWait() {
    static QElapsedTimer t;
    return t;
}
}  // namespace

void waitInLoop(QEventLoop& loop, const std::function<bool()>& done) {
    // If the answer is already there, no loop runs. Otherwise done() is checked again after each
    // exec(), so an early quit just starts another round.
    if (!done()) {
        NotifierHold hold;
        while (!done()) loop.exec(QEventLoop::ExcludeUserInputEvents | QEventLoop::ExcludeSocketNotifiers);
    }
    sinceLastWait().start();
}

void keepUiResponsive() {
    QElapsedTimer& t = sinceLastWait();
    // Before the first wait the timer is not valid, so events are processed at once. After that, a
    // call 10 ms after the last wait returns here and one at 25 ms goes on.
    if (t.isValid() && t.elapsed() < 25) return;
    {
        NotifierHold hold;
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::ExcludeSocketNotifiers);
    }
    // Started after the events are handled, so their own time does not count towards the next 25
    // ms.
    t.start();
}

QString newConnectionName() {
    return QStringLiteral("qorbin-odbc-%1").arg(nextConnectionId.fetch_add(1));
}

QSqlDatabase openOnWorker(int owner, const QString& name, const OdbcLogin& login) {
    QSqlDatabase db = openFileDsn(name, login.dsnFile, login.user, login.password);
    // Recorded only once the open has succeeded. An earlier entry of the same owner would be
    // overwritten and its connection left out of the closing at the end, so the owner closes
    // first.
    theWorker().connections.insert(owner, name);
    return db;
}

void closeOnWorker(int owner) {
    if (!worker) return;
    const QString name = worker->connections.take(owner);
    if (!name.isEmpty()) closeOdbc(name);
}

int newOwnerId() { return nextConnectionId.fetch_add(1); }

AppError statementError(const QSqlQuery& q, const QString& password) {
    Diagnostics d;
    // Reads the diagnostics from the live statement handle, so q must still hold the failed
    // statement. Qt's own error texts are the fallback when the driver gives none.
    if (const QSqlResult* r = q.result()) d = statementDiagnostics(r->handle());
    const QSqlError e = q.lastError();
    QString text = d.text;
    if (text.isEmpty()) text = e.databaseText().isEmpty() ? e.text() : e.databaseText();
    return AppError(errnum::AdoProviderError, errorText(d.state, text, password));
}

void runStatement(QSqlQuery& q, const QString& sql, const QVariantList& params, const QString& password) {
    beforeStatement(sql);
    // Qt wants forward-only set before the statement is prepared; the values are bound after
    // prepare, by position.
    q.setForwardOnly(true);
    q.setNumericalPrecisionPolicy(QSql::LowPrecisionDouble);
    if (!q.prepare(sql)) throw statementError(q, password);
    for (const QVariant& v : params) q.addBindValue(v);
    if (!q.exec()) throw statementError(q, password);
}

QVector<OdbcColumn> columnsOf(const QSqlQuery& q) {
    const QSqlRecord rec = q.record();
    QVector<OdbcColumn> cols;
    cols.reserve(rec.count());
    for (int i = 0; i < rec.count(); ++i) {
        const QSqlField f = rec.field(i);
        // typeID() is deprecated in Qt, hence the silenced warning. A precision of -1, Qt's mark
        // for unknown, becomes 0.
        QT_WARNING_PUSH
        QT_WARNING_DISABLE_DEPRECATED
        cols.push_back(OdbcColumn{f.name(), f.typeID(), qMax(0, f.precision())});
        QT_WARNING_POP
    }
    return cols;
}

}  // namespace odbc

// --- OdbcConnection ------------------------------------------------------------------------

namespace {

// The password is kept after connecting so that later error texts can be masked.
struct ConnSide {
    QString name;
    QString password;
};
// Worker-side records of OdbcConnection objects (touched on the worker thread only).
QHash<int, ConnSide>& sides() {
    static QHash<int, ConnSide> s;
    return s;
}

AppError notOpen() {
    return AppError(errnum::AdoProviderError, odbc::errorText(QStringLiteral("08003"), QStringLiteral("Connection not open")));
}

// The stand-in's answer to a statement of a connection, as the driver's would come.
OdbcRows answerFor(bool opened, const QString& sql, const QVariantList& params) {
    if (!opened) throw notOpen();
    return statementAnswer(sql, params);
}

QSqlDatabase databaseOf(int id) {
    const auto it = sides().constFind(id);
    if (it == sides().cend()) throw notOpen();
    // The false keeps Qt from opening a closed connection as a side effect of the lookup.
    return QSqlDatabase::database(it->name, false);
}

void closeSide(int id) {
    // Without a record nothing happens, so a repeated close or a first open passes through
    // harmlessly.
    if (sides().remove(id)) odbc::closeOnWorker(id);
}

}  // namespace

OdbcConnection::OdbcConnection() : id(nextConnectionId.fetch_add(1)) {}

OdbcConnection::~OdbcConnection() {
    // close() can throw what the worker reports, and an exception leaving a destructor would end
    // the program.
    try {
        close();
    } catch (...) {
    }
}

void OdbcConnection::open(const OdbcLogin& login) {
    const int cid = id;
    // Cleared first, so a failed reopen leaves the object closed; the old connection is gone by
    // then as well.
    opened = false;
    if (statementAnswer) {
        opened = true;
        return;
    }
    odbc::runOnWorker([cid, login] {
        closeSide(cid);
        const QString name = odbc::newConnectionName();
        odbc::openOnWorker(cid, name, login);
        // Added last: if the open throws, no record remains and later statements fail with 08003.
        sides().insert(cid, ConnSide{name, login.password});
    });
    opened = true;
}

OdbcRows OdbcConnection::query(const QString& sql, const QVariantList& params) {
    if (statementAnswer) return answerFor(opened, sql, params);
    OdbcRows out;
    const int cid = id;
    odbc::runOnWorker([cid, &out, sql, params] {
        // Declared before the query so that it outlives it. Both are gone when the function ends,
        // as removing a connection requires that no copies are in use.
        QSqlDatabase db = databaseOf(cid);
        const QString password = sides().value(cid).password;
        QSqlQuery q(db);
        odbc::runStatement(q, sql, params, password);
        out.columns = odbc::columnsOf(q);
        const int n = static_cast<int>(out.columns.size());
        while (q.next()) {
            QVariantList row;
            row.reserve(n);
            for (int i = 0; i < n; ++i) row.push_back(q.value(i));
            out.rows.push_back(std::move(row));
        }
        // next() returns false at the end and on a failure alike; the error tells them apart. Rows
        // read before a failure are discarded.
        if (q.lastError().isValid()) throw odbc::statementError(q, password);
    });
    return out;
}

int OdbcConnection::exec(const QString& sql, const QVariantList& params) {
    if (statementAnswer) return int(answerFor(opened, sql, params).rows.size());
    int affected = 0;
    const int cid = id;
    odbc::runOnWorker([cid, &affected, sql, params] {
        QSqlQuery q(databaseOf(cid));
        odbc::runStatement(q, sql, params, sides().value(cid).password);
        // Qt gives -1 when the number cannot be determined, and that is passed on unchanged.
        affected = q.numRowsAffected();
    });
    return affected;
}

namespace {
void transactionStep(int cid, bool opened, int which) {
    if (statementAnswer) {
        if (!opened) throw notOpen();
        return;
    }
    odbc::runOnWorker([cid, which] {
        QSqlDatabase db = databaseOf(cid);
        // 0 begins, 1 commits, any other value rolls back.
        const bool ok = which == 0 ? db.transaction() : which == 1 ? db.commit() : db.rollback();
        if (!ok) {
            // There is no statement handle to ask for a state here, so errorText gets an empty one
            // and the message starts with "ODBC error HY000: ".
            const QSqlError e = db.lastError();
            throw AppError(errnum::AdoProviderError,
                           odbc::errorText({}, e.databaseText().isEmpty() ? e.text() : e.databaseText(),
                                           sides().value(cid).password));
        }
    });
}
}  // namespace

void OdbcConnection::transaction() { transactionStep(id, opened, 0); }
void OdbcConnection::commit() { transactionStep(id, opened, 1); }
void OdbcConnection::rollback() { transactionStep(id, opened, 2); }

void OdbcConnection::close() {
    if (!opened) return;
    // Cleared before the wait, so a timer that calls close() again meanwhile returns at once.
    opened = false;
    // No driver behind the stand-in; or the worker has ended and closed everything.
    if (statementAnswer || !worker) return;
    const int cid = id;
    odbc::runOnWorker([cid] { closeSide(cid); });
}
