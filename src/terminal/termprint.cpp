// Pass-through printing: the capture of host output and the raw print job.
#include "app/emulmain.h"
#include "app/errors.h"
#include "app/prompter.h"
#include "platform/printer/rawprint.h"
#include "terminal/terminal.h"

namespace {
constexpr char DC2 = 18;
constexpr char DC4 = 20;
const QByteArray endTransparent = QByteArrayLiteral("\x1b[?4i");
const QByteArray startTransparent = QByteArrayLiteral("\x1b[?5i");
}  // namespace

void PrintSub() {
    Operation op(QStringLiteral("PrintSub"));
    const QByteArray job = emul().printbuffer + '\f';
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

bool PrintCapture(QByteArray& token) {
    EMULMAIN& e = emul();
    // End of transparent (or copy) printing, recognised in every token.
    if (const qsizetype p = token.indexOf(endTransparent); p >= 0) {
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
        if (e.printtransparent == 1) return true;
    }
    // Start of transparent printing.
    if (const qsizetype p = token.indexOf(startTransparent); p >= 0) {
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
