#pragma once
// The terminal's click reports as a Kez host reads them: STX, "p" (left button) or "q"
// (any other), CR, the column in three digits, ".", the row in two digits, CR; columns and
// rows count from 0 at the top left cell. A click is never typed text.

#include <QByteArray>

namespace kezhost {

struct ClickReport {
    char button = 'p';
    int col = 0, row = 0;
};

enum class ClickRead {
    NotOne,    // the front of the data is no click report
    Partial,   // it may still become one when more bytes come
    Read,      // a whole report: ClickReportSize bytes
};

inline constexpr int ClickReportSize = 10;

// Looks at the front of data (which starts with STX when it can be a report).
inline ClickRead readClickReport(const QByteArray& data, ClickReport* out) {
    // '?' stands for the button, '9' for a digit.
    static constexpr char Shape[ClickReportSize + 1] = "\x02?\r999.99\r";
    const qsizetype n = qMin<qsizetype>(data.size(), ClickReportSize);
    for (qsizetype i = 0; i < n; ++i) {
        const char c = data[i];
        const char want = Shape[i];
        const bool fits = want == '?' ? (c == 'p' || c == 'q') : want == '9' ? (c >= '0' && c <= '9') : c == want;
        if (!fits) return ClickRead::NotOne;
    }
    if (n < ClickReportSize) return ClickRead::Partial;
    out->button = data[1];
    out->col = data.mid(3, 3).toInt();
    out->row = data.mid(7, 2).toInt();
    return ClickRead::Read;
}

} // namespace kezhost
