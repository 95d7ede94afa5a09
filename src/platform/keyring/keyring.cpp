/*
 * Reads, writes and deletes one secret at a time, making each asynchronous QtKeychain job look
 * like a plain blocking call. The three public functions only build a job and hand it to run,
 * which waits for it and turns its outcome into a Result. Timers and queued events still run
 * during the wait, so the caller's other code can be entered before the call returns.
 */
#include "platform/keyring/keyring.h"

#include <QEventLoop>
#include <QTimer>
#include <memory>
#include <qt6keychain/keychain.h>

namespace keyring {
namespace {

QString describe(QKeychain::Error e, const QString& detail) {
    QString what;
    switch (e) {
    case QKeychain::EntryNotFound: what = QStringLiteral("no password is stored under this name"); break;
    case QKeychain::CouldNotDeleteEntry: what = QStringLiteral("the stored password could not be deleted"); break;
    case QKeychain::AccessDeniedByUser: what = QStringLiteral("access to the keyring was refused"); break;
    case QKeychain::AccessDenied: what = QStringLiteral("access to the keyring was denied"); break;
    case QKeychain::NoBackendAvailable: what = QStringLiteral("no Secret Service (keyring) is running"); break;
    case QKeychain::NotImplemented: what = QStringLiteral("the keyring is not available on this system"); break;
    default: what = QStringLiteral("the keyring reported a failure"); break;
    }
    if (!detail.isEmpty()) what += QStringLiteral(" (") + detail + u')';
    return what;
}

// Runs a job to its end or the time limit. The job is owned here; on a time-out it is
// left to finish (and delete itself) later, with nothing listening.
Result run(QKeychain::Job* rawJob, int timeoutMs, const std::function<void(Result&)>& onSuccess) {
    std::unique_ptr<QKeychain::Job> job(rawJob);
    // Jobs delete themselves after finishing by default, which would clash with the unique_ptr.
    job->setAutoDelete(false);
    job->setInsecureFallback(false);
    QEventLoop loop;
    bool done = false;
    QObject::connect(job.get(), &QKeychain::Job::finished, &loop, [&] {
        done = true;
        loop.quit();
    });
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    limit.start(timeoutMs);
    job->start();
    // If the job had finished inside start(), quit() would have hit a loop not yet running, and
    // exec would wait out the whole limit.
    if (!done) loop.exec(QEventLoop::ExcludeUserInputEvents);

    Result r;
    if (!done) {
        // The slot refers to locals of this call, so it must be cut off before they go. The job
        // itself stays alive because the backend may still be working on it.
        QObject::disconnect(job.get(), nullptr, &loop, nullptr);
        job->setAutoDelete(true);
        job.release();
        r.error = QStringLiteral("the keyring did not answer in time");
        return r;
    }
    if (job->error() == QKeychain::NoError) {
        r.ok = true;
        if (onSuccess) onSuccess(r);
        return r;
    }
    r.notFound = job->error() == QKeychain::EntryNotFound;
    r.error = describe(job->error(), job->errorString());
    return r;
}

}  // namespace

Result readSecret(const QString& key, int timeoutMs) {
    auto* job = new QKeychain::ReadPasswordJob(QLatin1String(ServiceName));
    job->setKey(key);
    // The raw pointer is good here: run calls this only on success, before its unique_ptr destroys
    // the job.
    return run(job, timeoutMs, [job](Result& r) { r.value = job->textData(); });
}

Result writeSecret(const QString& key, const QString& value, int timeoutMs) {
    auto* job = new QKeychain::WritePasswordJob(QLatin1String(ServiceName));
    job->setKey(key);
    job->setTextData(value);
    // A time-out does not prove that nothing was stored, since the job is left running and may
    // still succeed.
    return run(job, timeoutMs, nullptr);
}

Result deleteSecret(const QString& key, int timeoutMs) {
    auto* job = new QKeychain::DeletePasswordJob(QLatin1String(ServiceName));
    job->setKey(key);
    Result r = run(job, timeoutMs, nullptr);
    // notFound stays set, so a caller can still tell an absent key from a deleted one.
    if (!r.ok && r.notFound) {
        r.ok = true;
        r.error.clear();
    }
    return r;
}

}  // namespace keyring
