/*
 * Looks up the default CUPS destination and streams bytes to it as a one-document job, in the
 * fixed order create, start, write, finish. Each failure returns early with the CUPS error text,
 * read before a cancel or finish call can replace it.
 */
#include "platform/printer/rawprint.h"

#include <cups/cups.h>

namespace {

// Frees the destination on every return path, after the name has been copied into the result.
struct DestHolder {
    cups_dest_t* dest = nullptr;
    ~DestHolder() {
        if (dest) cupsFreeDests(1, dest);
    }
};

QString lastError() { return QString::fromUtf8(cupsLastErrorString()); }

}  // namespace

QString defaultPrinterName() {
    DestHolder d;
    d.dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, nullptr, nullptr);
    return d.dest ? QString::fromUtf8(d.dest->name) : QString();
}

void resetPrintServer() { cupsSetServer(nullptr); }

RawPrintResult printRawToDefault(const QByteArray& data, const QString& title) {
    RawPrintResult r;
    DestHolder d;
    d.dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, nullptr, nullptr);
    if (!d.dest) {
        r.status = RawPrintResult::NoPrinter;
        r.message = lastError();
        return r;
    }
    r.printer = QString::fromUtf8(d.dest->name);
    const QByteArray name = d.dest->name;
    const QByteArray jobTitle = title.toUtf8();

    const int job = cupsCreateJob(CUPS_HTTP_DEFAULT, name.constData(), jobTitle.constData(), 0, nullptr);
    if (job == 0) {
        r.message = lastError();
        return r;
    }
    r.jobId = job;
    if (cupsStartDocument(CUPS_HTTP_DEFAULT, name.constData(), job, jobTitle.constData(), CUPS_FORMAT_RAW, 1) !=
        HTTP_STATUS_CONTINUE) {
        r.message = lastError();
        cupsCancelJob2(CUPS_HTTP_DEFAULT, name.constData(), job, 0);
        return r;
    }
    // Empty data skips the write, so the document is started and finished with no bytes.
    if (!data.isEmpty() &&
        cupsWriteRequestData(CUPS_HTTP_DEFAULT, data.constData(), size_t(data.size())) != HTTP_STATUS_CONTINUE) {
        r.message = lastError();
        cupsFinishDocument(CUPS_HTTP_DEFAULT, name.constData());
        cupsCancelJob2(CUPS_HTTP_DEFAULT, name.constData(), job, 0);
        return r;
    }
    // IPP codes up to this one are successes, so a job accepted with ignored attributes still
    // counts as printed.
    if (cupsFinishDocument(CUPS_HTTP_DEFAULT, name.constData()) > IPP_STATUS_OK_EVENTS_COMPLETE) {
        r.message = lastError();
        return r;
    }
    r.status = RawPrintResult::Printed;
    return r;
}
