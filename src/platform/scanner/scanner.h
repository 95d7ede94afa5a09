#pragma once
// Scanning through SANE. A source is a SANE device; its list position is the number the
// scan box selects it by. The acquisition runs on a worker thread; each page reaches the
// UI thread as a picture (imageAcquired), then acquisitionEnded.
#include <QFuture>
#include <QImage>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QVector>
#include <atomic>
#include <functional>
#include <memory>
#include <thread>

struct ScannerSource {
    QString device;  // the SANE device name ("test:0")
    QString label;   // what the device list shows: vendor, model and device name
};

// The sources SANE finds, in SANE's order; empty when SANE cannot start. SANE's device
// search can take seconds (network scanners): call it off the UI thread. Calls are
// serialised (SANE is not re-entrant). Quiet: the lines SANE's backends write to standard
// error while they search ("[backend] ...") are kept out of it, unless a SANE_DEBUG_
// variable asks SANE for them; other lines written meanwhile pass on.
QVector<ScannerSource> scannerSources(bool quiet = true);
// The same on a worker thread of its own. Workers still running when the program ends
// are waited for.
QFuture<QVector<ScannerSource>> scannerSourcesLater(bool quiet = true);
// Tests: what the listing runs in place of SANE (nullptr: SANE).
void setScannerListing(std::function<QVector<ScannerSource>()> listing);

// Writes pictures into one file by the path's extension: ".pdf" a page per picture,
// ".tif"/".tiff" a directory per picture, anything else (".jpg", ".bmp", ...) the first
// picture alone. Replaces an existing file. Throws AppError 75 with the reason on failure.
void saveScannedImages(const QList<QImage>& images, const QString& path);

// The scanning control: one device session at a time, the pages of the last acquisition.
class Scanner : public QObject {
    Q_OBJECT
public:
    explicit Scanner(QObject* parent = nullptr);
    ~Scanner() override;

    // Selects the source by its device name ("" none).
    void selectSource(const QString& device);
    QString selectedSource() const { return device; }
    // Opens the selected source; true when it is ready to scan. The device keeps its own
    // option values, except those given by setDeviceOption.
    bool prepareSource();
    // Option values set on the device when it is prepared (by SANE option name; the value
    // as text: a word list entry, a number, "yes"/"no").
    void setDeviceOption(const QByteArray& name, const QString& value);
    void clearDeviceOptions() { options.clear(); }
    // Starts acquiring on the prepared source: a feeder until it runs out of paper (at
    // most MaxPages), any other source one page.
    void startAcquisition();
    bool busy() const { return running.load(); }
    static constexpr int MaxPages = 100;

    // The pages held, counted from 1.
    int imageCount() const { return int(pages.size()); }
    void setCurrentImage(int n);
    int currentImage() const { return current; }
    QImage image(int n) const { return n >= 1 && n <= pages.size() ? pages.at(n - 1) : QImage(); }
    QImage currentPicture() const { return image(current); }
    const QList<QImage>& images() const { return pages; }
    // Saves the current page, or every page, into a file (saveScannedImages).
    void saveCurrentImage(const QString& path) const;
    void saveAllImages(const QString& path) const;
    // Drops the pages and stops an acquisition under way; its later pages are dropped.
    void reset();

Q_SIGNALS:
    void imageAcquired();
    void acquisitionEnded();
    // The acquisition stopped on a device failure (SANE's own text).
    void acquisitionFailed(const QString& why);

private:
    struct Session;
    void finishWorker();
    void closeSession();

    QString device;
    QMap<QByteArray, QString> options;
    std::shared_ptr<Session> session;  // the open device, shared with the worker
    std::thread worker;
    std::atomic<bool> running{false};
    std::shared_ptr<std::atomic<bool>> cancelled;
    quint64 generation = 0;
    QList<QImage> pages;
    int current = 0;
};
