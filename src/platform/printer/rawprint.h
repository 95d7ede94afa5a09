#pragma once
// Raw print jobs through the CUPS scheduler (libcups; CUPS_SERVER and the user's
// lpoptions choose the scheduler and the default printer as for any CUPS client).
#include <QByteArray>
#include <QString>

struct RawPrintResult {
    enum Status {
        Printed,    // the scheduler accepted the whole job
        NoPrinter,  // there is no default printer (or the scheduler cannot be reached)
        Failed,     // the printer was found but the job was refused or cut short
    };
    Status status = Failed;
    QString printer;  // the destination used
    int jobId = 0;
    QString message;  // the scheduler's words on a failure
};

// Sends data unchanged (format application/vnd.cups-raw) as one job of one document,
// titled title, to the default printer.
RawPrintResult printRawToDefault(const QByteArray& data, const QString& title);

// The name of the default printer, "" when there is none.
QString defaultPrinterName();

// Forgets the scheduler connection so the next job reads CUPS_SERVER afresh.
void resetPrintServer();
