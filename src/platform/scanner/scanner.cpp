/*
 * Lists SANE devices and scans pages from one of them. One process-wide lock serialises the SANE
 * calls, except the cancel in reset, and a user count starts and ends the library. Scanning goes
 * through prepareSource, which opens a session, then startAcquisition, whose worker reads frames,
 * builds pictures and queues them to the Scanner's thread, where the page list grows and the
 * signals go out. A generation number drops results still queued at a reset. The session's
 * destructor closes the device and gives up its share of SANE.
 */
#include "platform/scanner/scanner.h"

#include "core/apperror.h"

#include <QCoreApplication>
#include <QProcessEnvironment>
#include <QPromise>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <optional>
#include <poll.h>
#include <sane/sane.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// The mutex is not recursive: code that holds it must not destroy the last reference to a Session,
// and a replacement listing must not call scannerSources.
std::mutex& saneLock() {
    static std::mutex m;
    return m;
}

// SANE is started once for all users (the listing, an open device) and ended when the
// last one is done; both calls are made under saneLock.
int& saneUsers() {
    static int n = 0;
    return n;
}
// The count rises only on success, so a failed call must not be paired with saneDown. A listing
// during an open session takes it 1, 2, 1, and sane_exit is not reached.
bool saneUp() {
    if (saneUsers() == 0) {
        SANE_Int version = 0;
        if (sane_init(&version, nullptr) != SANE_STATUS_GOOD) return false;
    }
    ++saneUsers();
    return true;
}
void saneDown() {
    if (--saneUsers() == 0) sane_exit();
}

// SANE's backends write messages of their own to standard error while they search for
// devices (network backends that find no scanner report every failed socket). While a
// quiet listing runs, standard error goes through a pipe: the backends' lines, which SANE
// writes as "[backend] text", are dropped and every other line passes on as it comes.
class HeldStderr {
public:
    HeldStderr() {
        std::fflush(stderr);
        int ends[2];
        // The copy is numbered 3 or higher, clear of the standard streams. If this or pipe2 fails,
        // saved stays -1, standard error is left alone and the destructor does nothing.
        saved = ::fcntl(2, F_DUPFD_CLOEXEC, 3);
        if (saved < 0 || ::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) {
            if (saved >= 0) ::close(saved);
            saved = -1;
            return;
        }
        ::dup2(ends[1], 2);
        ::close(ends[1]);
        reader = std::thread([this, in = ends[0]] {
            pass(in);
            ::close(in);
        });
    }
    ~HeldStderr() {
        if (saved < 0) return;
        // Buffered text is flushed while the pipe still stands at 2, then the real stream is put
        // back, and only then is done set, so the reader's last pass finds everything written.
        // saved is closed after the join because the reader writes to it.
        std::fflush(stderr);
        ::dup2(saved, 2);
        done.store(true);
        reader.join();
        ::close(saved);
    }
    HeldStderr(const HeldStderr&) = delete;
    HeldStderr& operator=(const HeldStderr&) = delete;

    // True when the environment asks SANE for its debugging messages.
    static bool debugAsked() {
        const QStringList names = QProcessEnvironment::systemEnvironment().keys();
        for (const QString& n : names)
            if (n.startsWith(QLatin1String("SANE_DEBUG_"))) return true;
        return false;
    }

private:
    // "[net] no reply" matches: "] " is at 4 and the first space at 5. "[a b] text" has a space
    // inside the brackets and "[] text" has no name, so both pass on.
    static bool fromBackend(const QByteArray& line) {
        const qsizetype close = line.indexOf("] ");
        return line.startsWith('[') && close > 1 && line.indexOf(' ') > close;
    }
    void write(const QByteArray& line) const {
        if (fromBackend(line)) return;
        for (qsizetype at = 0; at < line.size();) {
            const ssize_t n = ::write(saved, line.constData() + at, size_t(line.size() - at));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return;
            at += n;
        }
    }
    // Reads until the pipe is drained after the listing (a child a backend started may
    // keep its end open: the reader does not wait for it).
    void pass(int in) const {
        QByteArray pending;
        char buf[4096];
        for (;;) {
            pollfd p{in, POLLIN, 0};
            // done is read before the pipe, so once it is seen set, one more full drain follows.
            // Until then poll wakes at least every 50 ms, even if a child keeps the pipe open and
            // silent.
            const bool last = done.load();
            if (!last && ::poll(&p, 1, 50) < 0 && errno != EINTR) break;
            ssize_t n;
            // The read end does not block: -1 ends only this inner loop when nothing is left,
            // while 0 means every write end is closed and ends the outer loop too.
            while ((n = ::read(in, buf, sizeof buf)) > 0) {
                pending.append(buf, n);
                for (qsizetype nl; (nl = pending.indexOf('\n')) >= 0;) {
                    write(pending.left(nl + 1));
                    pending.remove(0, nl + 1);
                }
                if (pending.size() > 65536) {   // no line end in sight: on as it is
                    write(pending);
                    pending.clear();
                }
            }
            if (last || n == 0) break;
        }
        if (!pending.isEmpty()) write(pending);
    }

    int saved = -1;
    std::thread reader;
    std::atomic<bool> done{false};
};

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
    // Joining under this lock cannot deadlock, because the worker threads do not take it. The
    // emptied list makes a second call harmless.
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
    if (!saneUp()) return out;
    // The list and its strings belong to SANE, so they are copied before saneDown can end it.
    // SANE_FALSE asks for network devices as well as local ones.
    const SANE_Device** list = nullptr;
    if (sane_get_devices(&list, SANE_FALSE) == SANE_STATUS_GOOD && list) {
        for (int i = 0; list[i]; ++i) {
            const SANE_Device* d = list[i];
            ScannerSource s;
            s.device = QString::fromLocal8Bit(d->name ? d->name : "");
            const QString vendor = QString::fromLocal8Bit(d->vendor ? d->vendor : "").trimmed();
            const QString model = QString::fromLocal8Bit(d->model ? d->model : "").trimmed();
            // Vendor "A", model "B" and device "test:0" give "A B (test:0)"; with vendor and model
            // empty the text trims to nothing and the device name stands alone.
            QString label = QString(vendor + u' ' + model).trimmed();
            s.label = label.isEmpty() ? s.device : label + QStringLiteral(" (") + s.device + u')';
            out.push_back(s);
        }
    }
    saneDown();
    return out;
}

}  // namespace

QVector<ScannerSource> scannerSources(bool quiet) {
    std::lock_guard<std::mutex> g(saneLock());
    // Declared after the lock guard and so destroyed before it: standard error is back in place
    // before another listing can redirect it.
    std::optional<HeldStderr> held;
    if (quiet && !HeldStderr::debugAsked()) held.emplace();
    return listingOverride() ? listingOverride()() : saneSources();
}

QFuture<QVector<ScannerSource>> scannerSourcesLater(bool quiet) {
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
        // A worker still searching is passed over, so this call does not wait for it; finished
        // ones are joined and removed, which keeps the list short.
        if (!it->done->load()) {
            ++it;
            continue;
        }
        it->thread.join();
        it = w.list.erase(it);
    }
    auto done = std::make_shared<std::atomic<bool>>(false);
    w.list.push_back(Worker{std::thread([promise, done, quiet] {
                                promise->addResult(scannerSources(quiet));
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

// ---------------------------------------------------------------------------------------
// Pages

namespace {

QString saneText(SANE_Status s) { return QString::fromLocal8Bit(sane_strstatus(s)); }

// One frame's bytes as a picture. Gray and RGB frames of 1, 8 and 16 bits; 16-bit
// samples are in the machine's byte order and keep their high byte.
QImage frameToImage(const SANE_Parameters& p, const QByteArray& data, int lines) {
    // Rows are stepped by bytes_per_line, which may include padding after the pixels. The caller
    // must pass no more lines than data holds, as nothing here checks it.
    const int w = p.pixels_per_line;
    const int bpl = p.bytes_per_line;
    if (w <= 0 || bpl <= 0 || lines <= 0) return {};
    const bool rgb = p.format == SANE_FRAME_RGB;
    QImage img(w, lines, rgb ? QImage::Format_RGB888 : QImage::Format_Grayscale8);
    if (img.isNull()) return {};
    const int channels = rgb ? 3 : 1;
    // index counts samples, not pixels: in an RGB row, pixel 2 has samples 6 to 8. At depth 1,
    // sample 10 is bit 0x20 of byte 1; at depth 16, 0x12FF becomes 0x12.
    auto sample = [&](const uchar* line, int index) -> uchar {
        switch (p.depth) {
        case 1: return (line[index / 8] & (0x80 >> (index % 8))) ? 0 : 255;  // 1 is black
        case 16: {
            quint16 v;
            memcpy(&v, line + index * 2, 2);
            return uchar(v >> 8);
        }
        default: return line[index];
        }
    };
    for (int y = 0; y < lines; ++y) {
        const uchar* line = reinterpret_cast<const uchar*>(data.constData()) + qsizetype(y) * bpl;
        uchar* out = img.scanLine(y);
        for (int x = 0; x < w * channels; ++x) out[x] = sample(line, x);
    }
    return img;
}

// Three single-colour frames into one picture (three-pass scanners).
void mergeChannel(QImage& rgb, const QImage& gray, int channel) {
    // The first frame fixes the picture's size, and the other channels stay 0 until theirs arrive.
    // Later frames fill only the area both sizes share, so a shorter one is not read past its end.
    if (rgb.isNull()) {
        rgb = QImage(gray.size(), QImage::Format_RGB888);
        rgb.fill(Qt::black);
    }
    const int h = qMin(rgb.height(), gray.height());
    const int w = qMin(rgb.width(), gray.width());
    for (int y = 0; y < h; ++y) {
        uchar* out = rgb.scanLine(y);
        const uchar* in = gray.constScanLine(y);
        for (int x = 0; x < w; ++x) out[x * 3 + channel] = in[x];
    }
}

// Limit on the bytes gathered for one frame, 1 GiB; it stops a device that keeps sending without
// an end of frame.
constexpr qsizetype MaxPageBytes = qsizetype(1) << 30;

}  // namespace

struct Scanner::Session {
    SANE_Handle handle = nullptr;
    bool feeder = false;
    bool up = false;  // SANE was started for this session
    ~Session() {
        // The handle is closed before the count drops, as that may end SANE. The lock is taken
        // here, so the thread that drops the last reference must not hold it.
        std::lock_guard<std::mutex> g(saneLock());
        if (handle) sane_close(handle);
        if (up) saneDown();
    }
};

Scanner::Scanner(QObject* parent) : QObject(parent) {}

Scanner::~Scanner() {
    reset();
    session.reset();
}

void Scanner::selectSource(const QString& name) {
    // Choosing the same name keeps the open session. Another name waits for the worker and drops
    // the session, so prepareSource must succeed before the next scan.
    if (name != device) {
        finishWorker();
        session.reset();
    }
    device = name;
}

void Scanner::setDeviceOption(const QByteArray& name, const QString& value) { options.insert(name, value); }

namespace {
// Sets one option from its text; false when the device has no such settable option.
bool setOption(SANE_Handle h, const QByteArray& name, const QString& value) {
    // Option 0 holds the option count, so the search starts at 1; a missing descriptor marks the
    // end.
    for (SANE_Int i = 1;; ++i) {
        const SANE_Option_Descriptor* d = sane_get_option_descriptor(h, i);
        if (!d) return false;
        if (!d->name || name != d->name) continue;
        if (!SANE_OPTION_IS_SETTABLE(d->cap) || !SANE_OPTION_IS_ACTIVE(d->cap)) return false;
        SANE_Int info = 0;
        switch (d->type) {
        case SANE_TYPE_BOOL: {
            SANE_Word v = (value == QLatin1String("yes") || value == QLatin1String("1") ||
                           value.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
                              ? SANE_TRUE
                              : SANE_FALSE;
            return sane_control_option(h, i, SANE_ACTION_SET_VALUE, &v, &info) == SANE_STATUS_GOOD;
        }
        case SANE_TYPE_INT: {
            SANE_Word v = SANE_Word(value.toInt());
            return sane_control_option(h, i, SANE_ACTION_SET_VALUE, &v, &info) == SANE_STATUS_GOOD;
        }
        case SANE_TYPE_FIXED: {
            // SANE_FIX scales by 65536, so "1.5" is sent as 98304. Text that is not a number
            // becomes 0, as for integers.
            SANE_Word v = SANE_FIX(value.toDouble());
            return sane_control_option(h, i, SANE_ACTION_SET_VALUE, &v, &info) == SANE_STATUS_GOOD;
        }
        case SANE_TYPE_STRING: {
            QByteArray v = value.toLocal8Bit();
            // The buffer has at least d->size bytes and a closing zero, since a backend may use
            // the whole declared size: "Gray" for size 10 becomes 10 bytes.
            v.resize(qMax<qsizetype>(v.size() + 1, d->size), '\0');
            return sane_control_option(h, i, SANE_ACTION_SET_VALUE, v.data(), &info) == SANE_STATUS_GOOD;
        }
        default: return false;
        }
    }
}

// The current value of a text option ("" when the device has none).
QString optionText(SANE_Handle h, const char* name) {
    for (SANE_Int i = 1;; ++i) {
        const SANE_Option_Descriptor* d = sane_get_option_descriptor(h, i);
        if (!d) return {};
        if (!d->name || qstrcmp(d->name, name) != 0 || d->type != SANE_TYPE_STRING || d->size <= 0) continue;
        QByteArray v(d->size, '\0');
        if (sane_control_option(h, i, SANE_ACTION_GET_VALUE, v.data(), nullptr) != SANE_STATUS_GOOD) return {};
        return QString::fromLocal8Bit(v.constData());
    }
}
}  // namespace

bool Scanner::prepareSource() {
    if (busy()) return false;
    finishWorker();
    // The old device is closed before the new open and before saneLock is taken, which ~Session
    // needs. It is gone even if this call then fails.
    session.reset();
    if (device.isEmpty()) return false;
    // Declared outside the locked block, so that on the early return the guard lets go of the lock
    // before ~Session asks for it.
    auto s = std::make_shared<Session>();
    {
        std::lock_guard<std::mutex> g(saneLock());
        s->up = saneUp();
        if (!s->up) return false;
        const QByteArray name = device.toLocal8Bit();
        if (sane_open(name.constData(), &s->handle) != SANE_STATUS_GOOD) s->handle = nullptr;
        if (s->handle) {
            // Values go in the map's name order, and one the device refuses does not stop the
            // opening. The source is read afterwards so that a value set here counts: "ADF Duplex"
            // makes a feeder, "Flatbed" does not.
            for (auto it = options.cbegin(); it != options.cend(); ++it) setOption(s->handle, it.key(), it.value());
            const QString source = optionText(s->handle, "source");
            s->feeder = source.contains(QLatin1String("ADF"), Qt::CaseInsensitive) ||
                        source.contains(QLatin1String("Feeder"), Qt::CaseInsensitive) ||
                        source.contains(QLatin1String("Duplex"), Qt::CaseInsensitive);
        }
    }
    if (!s->handle) return false;  // the session ends SANE again
    session = std::move(s);
    return true;
}

void Scanner::startAcquisition() {
    if (!session || busy()) return;
    // A finished thread stays joinable until joined, and assigning over a joinable std::thread
    // would end the program. Pages already held are kept; new ones are added after them.
    finishWorker();
    running = true;
    cancelled = std::make_shared<std::atomic<bool>>(false);
    const quint64 gen = ++generation;
    auto s = session;
    auto stop = cancelled;
    // Hands a result to the UI thread; dropped when a reset came in between.
    auto post = [this, gen](std::function<void()> fn) {
        QMetaObject::invokeMethod(
            this,
            [this, gen, fn = std::move(fn)] {
                if (gen == generation) fn();
            },
            Qt::QueuedConnection);
    };
    worker = std::thread([this, s, stop, post] {
        QString failure;
        int count = 0;
        std::vector<char> buffer(64 * 1024);
        while (!stop->load()) {
            // Tested before a page is started: a feeder with 120 sheets ends after 100 pages,
            // without a failure.
            if (count == MaxPages) {
                std::lock_guard<std::mutex> g(saneLock());
                sane_cancel(s->handle);
                break;
            }
            QImage page;
            bool noMore = false;
            // One page: frames until the last one.
            for (;;) {
                SANE_Parameters p{};
                SANE_Status st;
                {
                    // The lock is held for each SANE call, not for the whole page, so a listing
                    // can get in between. The parameters are asked after sane_start, when they
                    // describe the frame about to come.
                    std::lock_guard<std::mutex> g(saneLock());
                    st = sane_start(s->handle);
                    if (st == SANE_STATUS_GOOD) st = sane_get_parameters(s->handle, &p);
                }
                // Running out of paper is the normal end once a page has come; with no page yet it
                // is reported as a failure.
                if (st == SANE_STATUS_NO_DOCS && count > 0) {
                    noMore = true;
                    break;
                }
                if (st != SANE_STATUS_GOOD) {
                    failure = saneText(st);
                    break;
                }
                QByteArray data;
                for (;;) {
                    if (stop->load()) break;
                    SANE_Int len = 0;
                    {
                        std::lock_guard<std::mutex> g(saneLock());
                        st = sane_read(s->handle, reinterpret_cast<SANE_Byte*>(buffer.data()), SANE_Int(buffer.size()), &len);
                    }
                    if (st == SANE_STATUS_EOF) break;
                    if (st != SANE_STATUS_GOOD) {
                        failure = saneText(st);
                        break;
                    }
                    data.append(buffer.data(), len);
                    if (data.size() > MaxPageBytes) {
                        failure = QStringLiteral("page too large");
                        break;
                    }
                }
                if (!failure.isEmpty() || stop->load()) break;
                // A last line cut short is dropped: 1000 bytes at 300 per line give 3 lines.
                // p.lines caps the count only when the device knows the height; it is -1
                // otherwise.
                const int lines = p.bytes_per_line > 0 ? int(data.size() / p.bytes_per_line) : 0;
                const QImage frame = frameToImage(p, data, p.lines > 0 ? qMin(p.lines, lines) : lines);
                if (frame.isNull()) {
                    failure = QStringLiteral("unreadable picture data");
                    break;
                }
                // SANE numbers red, green and blue in a row, so green gives channel 1. The order
                // in which they arrive does not matter.
                if (p.format == SANE_FRAME_RED || p.format == SANE_FRAME_GREEN || p.format == SANE_FRAME_BLUE)
                    mergeChannel(page, frame, p.format - SANE_FRAME_RED);
                else
                    page = frame;
                if (p.last_frame) break;
            }
            if (noMore || !failure.isEmpty() || stop->load() || page.isNull()) break;
            ++count;
            post([this, page] {
                pages.append(page);
                Q_EMIT imageAcquired();
            });
            if (!s->feeder) break;
        }
        {
            std::lock_guard<std::mutex> g(saneLock());
            // SANE wants this after a normal end too. The handle stays open for the next
            // acquisition.
            sane_cancel(s->handle);
        }
        // Cleared before the last post, so a slot on acquisitionEnded finds busy() false and may
        // start again. Queued calls keep their order: page signals first, then a failure, then the
        // end.
        running = false;
        post([this, failure] {
            if (!failure.isEmpty()) Q_EMIT acquisitionFailed(failure);
            Q_EMIT acquisitionEnded();
        });
    });
}

void Scanner::finishWorker() {
    if (worker.joinable()) worker.join();
}

void Scanner::reset() {
    // The flag stops a worker that is between two reads, and the cancel breaks off one that waits.
    // After the join nothing more can be posted, so raising generation then voids whatever is
    // still queued. The session stays open.
    if (cancelled) cancelled->store(true);
    if (session && busy()) sane_cancel(session->handle);  // allowed while a read runs
    finishWorker();
    ++generation;
    running = false;
    pages.clear();
    current = 0;
}

void Scanner::setCurrentImage(int n) {
    // Arriving pages do not move current: it stays 0, meaning no page, until this is called, and
    // saveCurrentImage throws in that state.
    if (n < 1 || n > pages.size()) throw AppError(errnum::InvalidArgument, QStringLiteral("Invalid image number"));
    current = n;
}

void Scanner::saveCurrentImage(const QString& path) const {
    const QImage img = currentPicture();
    if (img.isNull()) throw AppError(errnum::InvalidArgument, QStringLiteral("No image to save"));
    saveScannedImages({img}, path);
}

void Scanner::saveAllImages(const QString& path) const {
    if (pages.isEmpty()) throw AppError(errnum::InvalidArgument, QStringLiteral("No image to save"));
    saveScannedImages(pages, path);
}
