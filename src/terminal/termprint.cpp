// Pass-through printing: the capture of host output and the raw print job.
#include "core/debuglog.h"
#include "core/emulmain.h"
#include "core/errors.h"
#include "core/prompter.h"
#include "link/bytescan.h"
#include "link/terminalreceive.h"
#include "platform/printer/rawprint.h"
#include "terminal/terminal.h"

namespace {
constexpr char DC2 = 18;
constexpr char DC4 = 20;
const QByteArray endTransparent = QByteArrayLiteral("\x1b[?4i");
const QByteArray startTransparent = QByteArrayLiteral("\x1b[?5i");

// A print failure is shown once: while its box is up, or again within the same
// hand-over of host output (a host sending many DC4 would otherwise open one box per
// DC4), a repeat goes to the debug log only.
struct FailureShown {
    bool boxUp = false;
    unsigned long long inCall = 0;  // the pipeline call in which one was shown
};
FailureShown& failureShown() {
    static FailureShown f;
    return f;
}

bool repeatedFailure(const QString& what) {
    FailureShown& f = failureShown();
    const unsigned long long call = receiveCallNumber();
    if (f.boxUp || (call != 0 && f.inCall == call)) {
        if (emul().debugon == 1) DebugWrite(" print failure not shown again: " + what.toUtf8());
        return true;
    }
    f.inCall = call;
    return false;
}

// Sends job as one raw job on the default printer.
void printJob(const QByteArray& job) {
    Operation op(QStringLiteral("PrintSub"));
    op.handle([](const AppError& err) {
        if (err.number != 482) return Recovery::Report;
        if (repeatedFailure(err.description)) return Recovery::Next;
        failureShown().boxUp = true;
        const int answer = ErrorEval(QStringLiteral("PrintSub"), err.number, err.description);
        failureShown().boxUp = false;
        return answer == 3 ? Recovery::Abort : answer == 4 ? Recovery::Retry : Recovery::Next;
    });
    RawPrintResult r;
    if (!op.step([&] {
            r = printRawToDefault(job, QStringLiteral("AAAAAA"));
            // A job the scheduler refused is not printed: the operator hears of it.
            if (r.status == RawPrintResult::Failed)
                throw AppError(482, QStringLiteral("Printer error: ") + r.message);
        }))
        return;
    if (r.status != RawPrintResult::NoPrinter) return;
    const QString text = QStringLiteral("The Printer Name you typed wasn't recognized.");
    if (repeatedFailure(text)) return;
    failureShown().boxUp = true;
    MsgBox(text, vbOKOnly);
    failureShown().boxUp = false;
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
