#include "platform/scanner/scanner.h"

#include <QCoreApplication>
#include <QPromise>
#include <atomic>
#include <memory>
#include <mutex>
#include <sane/sane.h>
#include <thread>
#include <vector>

namespace {

std::mutex& saneLock() {
    static std::mutex m;
    return m;
}

std::function<QVector<ScannerSource>()>& listingOverride() {
    static std::function<QVector<ScannerSource>()> f;
    return f;
}

// The workers of scannerSourcesLater, joined when they are done (at the next listing) or
// when the program's statics go.
struct Worker {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> done;
};
struct Workers {
    std::mutex lock;
    std::vector<Worker> list;
    void joinAll() {
        std::lock_guard<std::mutex> g(lock);
        for (Worker& w : list)
            if (w.thread.joinable()) w.thread.join();
        list.clear();
    }
    ~Workers() { joinAll(); }
};
Workers& workers() {
    static Workers w;
    return w;
}

// A worker must not outlive the application object (SANE and Qt are torn down after it).
void joinWorkersAtExit() { workers().joinAll(); }

QVector<ScannerSource> saneSources() {
    QVector<ScannerSource> out;
    SANE_Int version = 0;
    if (sane_init(&version, nullptr) != SANE_STATUS_GOOD) return out;
    const SANE_Device** list = nullptr;
    if (sane_get_devices(&list, SANE_FALSE) == SANE_STATUS_GOOD && list) {
        for (int i = 0; list[i]; ++i) {
            const SANE_Device* d = list[i];
            ScannerSource s;
            s.device = QString::fromLocal8Bit(d->name ? d->name : "");
            const QString vendor = QString::fromLocal8Bit(d->vendor ? d->vendor : "").trimmed();
            const QString model = QString::fromLocal8Bit(d->model ? d->model : "").trimmed();
            QString label = QString(vendor + u' ' + model).trimmed();
            s.label = label.isEmpty() ? s.device : label + QStringLiteral(" (") + s.device + u')';
            out.push_back(s);
        }
    }
    sane_exit();
    return out;
}

}  // namespace

QVector<ScannerSource> scannerSources() {
    std::lock_guard<std::mutex> g(saneLock());
    return listingOverride() ? listingOverride()() : saneSources();
}

QFuture<QVector<ScannerSource>> scannerSourcesLater() {
    auto promise = std::make_shared<QPromise<QVector<ScannerSource>>>();
    QFuture<QVector<ScannerSource>> future = promise->future();
    promise->start();
    static const bool joinAtExit = [] {
        if (QCoreApplication::instance()) qAddPostRoutine(joinWorkersAtExit);
        return true;
    }();
    (void)joinAtExit;
    Workers& w = workers();
    std::lock_guard<std::mutex> g(w.lock);
    for (auto it = w.list.begin(); it != w.list.end();) {
        if (!it->done->load()) {
            ++it;
            continue;
        }
        it->thread.join();
        it = w.list.erase(it);
    }
    auto done = std::make_shared<std::atomic<bool>>(false);
    w.list.push_back(Worker{std::thread([promise, done] {
                                promise->addResult(scannerSources());
                                promise->finish();
                                done->store(true);
                            }),
                            done});
    return future;
}

void setScannerListing(std::function<QVector<ScannerSource>()> listing) {
    std::lock_guard<std::mutex> g(saneLock());
    listingOverride() = std::move(listing);
}
