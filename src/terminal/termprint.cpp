// Pass-through printing: the capture of host output and the raw print job.
#include "app/emulmain.h"
#include "app/errors.h"
#include "app/prompter.h"
#include "link/bytescan.h"
#include "platform/printer/rawprint.h"
#include "terminal/terminal.h"

namespace {
constexpr char DC2 = 18;
constexpr char DC4 = 20;
const QByteArray endTransparent = QByteArrayLiteral("\x1b[?4i");
const QByteArray startTransparent = QByteArrayLiteral("\x1b[?5i");

// Sends job as one raw job on the default printer.
void printJob(const QByteArray& job) {
    Operation op(QStringLiteral("PrintSub"));
    RawPrintResult r;
    if (!op.step([&] {
            r = printRawToDefault(job, QStringLiteral("AAAAAA"));
            // A job the scheduler refused is not printed: the operator hears of it.
            if (r.status == RawPrintResult::Failed)
                throw AppError(482, QStringLiteral("Printer error: ") + r.message);
        }))
        return;
    if (r.status == RawPrintResult::NoPrinter)
        MsgBox(QStringLiteral("The Printer Name you typed wasn't recognized."), vbOKOnly);
}

// A capture that reached printBufferLimit is sent on as a job of its own (without the
// closing form feed, so the printer sees one unbroken stream) and collecting goes on
// with an empty buffer. What could not be printed has been reported and is let go: a
// host that never ends its capture must not fill the memory.
void sendHeldCapture() {
    EMULMAIN& e = emul();
    if (e.printbuffer.size() < printBufferLimit) return;
    printJob(e.printbuffer);
    e.printbuffer.clear();
}
}  // namespace

void PrintSub() { printJob(emul().printbuffer + '\f'); }

bool PrintCapture(QByteArray& token) {
    EMULMAIN& e = emul();
    // End of transparent (or copy) printing, recognised in every token.
    if (const qsizetype p = findText(token, endTransparent); p >= 0) {
        e.printing = 0;
        e.printtransparent = 0;
        e.printbuffer += token.left(p);
        PrintSub();
        token.remove(p, endTransparent.size());
    }
    // End of copy printing.
    if (const qsizetype p = token.indexOf(DC4); p >= 0 && e.printtransparent != 1 && e.printing == 1) {
        e.printing = 0;
        e.printbuffer += token.left(p);
        PrintSub();
        token.remove(p, 1);
    }
    // Capture.
    if (e.printing == 1 || e.printtransparent == 1) {
        e.printbuffer += token;
        sendHeldCapture();
        if (e.printtransparent == 1) return true;
    }
    // Start of transparent printing.
    if (const qsizetype p = findText(token, startTransparent); p >= 0) {
        qsizetype from = p + startTransparent.size();
        if (from < token.size() && token.at(from) == DC2) ++from;
        e.printing = 1;
        e.printtransparent = 1;
        e.printbuffer = token.mid(from);
        return true;
    }
    // Start of copy printing.
    if (token.startsWith(DC2)) {
        token.remove(0, 1);
        e.printing = 1;
        if (const qsizetype p = token.indexOf(DC4); p >= 0) {
            e.printbuffer = token.left(p);
            PrintSub();
            e.printing = 0;
            token.remove(p, 1);
        } else {
            e.printbuffer = token;
        }
    }
    return false;
}
