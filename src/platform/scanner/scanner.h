#pragma once
// Scanning sources through SANE. A source is a SANE device; its list position is the
// number the scan commands select it by.
#include <QString>
#include <QVector>

struct ScannerSource {
    QString device;  // the SANE device name ("test:0")
    QString label;   // what the device list shows: vendor, model and device name
};

// The sources SANE finds, in SANE's order; empty when SANE cannot start.
QVector<ScannerSource> scannerSources();
