#pragma once
// Scanning sources through SANE. A source is a SANE device; its list position is the
// number the scan commands select it by.
#include <QFuture>
#include <QString>
#include <QVector>
#include <functional>

struct ScannerSource {
    QString device;  // the SANE device name ("test:0")
    QString label;   // what the device list shows: vendor, model and device name
};

// The sources SANE finds, in SANE's order; empty when SANE cannot start. SANE's device
// search can take seconds (network scanners): call it off the UI thread. Calls are
// serialised (SANE is not re-entrant).
QVector<ScannerSource> scannerSources();
// The same on a worker thread of its own. Workers still running when the program ends
// are waited for.
QFuture<QVector<ScannerSource>> scannerSourcesLater();
// Tests: what the listing runs in place of SANE (nullptr: SANE).
void setScannerListing(std::function<QVector<ScannerSource>()> listing);
