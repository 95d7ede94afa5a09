// The shared readers of host command tokens.
#include "commands/hostcommand.h"

#include "core/apperror.h"
#include "core/vb.h"

// Cuts single arguments out of a host command's token for the command handlers and splits help
// text into lines. Positions passed in count from 1 while QByteArray counts from 0, hence the "-
// 1" wherever a byte array is indexed directly. The functions keep no state, so they can be called
// in any order.
QByteArray commandText(const QByteArray& token, int start) {
    const int length = int(token.size());
    int count = InStr(start, token, QByteArray(1, EOTChar)) - start;
    if (count < 1) count = length - start;
    if (count < 0) throw AppError(errnum::InvalidArgument);
    return Mid(token, start, count);
}

int16_t fieldNumber(const QByteArray& field) { return CIntChecked(Val(field)); }

int commandDigit(const QByteArray& token, int pos) {
    if (pos < 1 || pos > token.size()) throw AppError(errnum::TypeMismatch);
    const char c = token.at(pos - 1);
    if (c < '0' || c > '9') throw AppError(errnum::TypeMismatch);
    return c - '0';
}

PanelPlacement panelPlacement(const QByteArray& token) {
    auto field = [&](int start) { return int(fieldNumber(Mid(token, start, 3))); };
    return {field(6), field(9), field(12), field(15)};
}

QByteArray helpText(const QByteArray& token, int start) {
    QByteArray t = token.size() >= start ? token.mid(start - 1) : QByteArray();
    // Blanks are trimmed only when a closing EOT was there; a text without one keeps them.
    if (t.endsWith(EOTChar)) {
        t.chop(1);
        t = TrimBlanks(t);
    }
    return t;
}

QList<QByteArray> contextHelpLines(QByteArray text) {
    QList<QByteArray> lines;
    qsizetype lf;
    while ((lf = text.indexOf('\n')) >= 0) {
        if (lf + 1 >= 5) lines.append(text.left(lf - 2));
        // The limit bites only behind the first LF, as later remainders are already shorter. All
        // lines after the first thus share 999 characters.
        text = text.mid(lf + 1, 999);
    }
    return lines;
}

QList<QByteArray> helpWindowLines(QByteArray text) {
    QList<QByteArray> lines;
    if (!text.contains('\n')) {
        lines.append(text);
        return lines;
    }
    qsizetype lf;
    while ((lf = text.indexOf('\n')) >= 0) {
        lines.append(lf >= 2 ? text.left(lf - 2) : QByteArray());
        text = text.mid(lf + 1);
    }
    return lines;
}
