// The report command J: a host report copied from the archive, given the host's
// selection formula, formula fields, parameter values and the database logon, then
// previewed in the report window, printed, or exported as a PDF file that may go back
// into the host's capture archive. No reply to the host; worktext stays as it is.
#include "commands/commandtable.h"
#include "commands/hostcommand.h"
#include "commands/pcpath.h"
#include "commands/reports.h"

#include "core/emulmain.h"
#include "core/errors.h"
#include "core/prompter.h"
#include "core/settings.h"
#include "core/text8bit.h"
#include "core/ui.h"
#include "core/vb.h"
#include "hostdb/hostdb.h"
#include "link/linkui.h"
#include "platform/reportengine/reportengine.h"

#include <QDate>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScopeGuard>

namespace {
constexpr int SubscriptOutOfRange = 9;
constexpr int MaxPdfName = 999;
constexpr int MaxOptionValue = 9999;

void takeToken(PrintOptions& o, const QByteArray& token) {
    if (token == "PRINTONLY") {
        o.output = "Y";
    } else if (token.startsWith("PDF")) {
        o.pdfName = token.mid(4, MaxPdfName);
        o.output = "P";
    } else {
        if (o.count >= int(o.list.size())) throw AppError(SubscriptOutOfRange, standardErrorText(SubscriptOutOfRange));
        o.list[size_t(o.count)] = token;
        ++o.count;
    }
}

ReportDocument& report() {
    EMULMAIN& e = emul();
    if (!e.crystalreport) throw AppError(errnum::ObjectNotSet, standardErrorText(errnum::ObjectNotSet));
    return *e.crystalreport;
}

// A date as the host writes one: ISO, or month/day/year with a two- or four-digit
// year (00-29 are 2000-2029). Anything else is a type mismatch.
QDate dateValue(const QByteArray& value) {
    const QString text = win1252ToString(value).trimmed();
    QDate d = QDate::fromString(text, Qt::ISODate);
    if (d.isValid()) return d;
    static const QRegularExpression mdy(QStringLiteral("^(\\d{1,2})[/-](\\d{1,2})[/-](\\d{2}|\\d{4})$"));
    const QRegularExpressionMatch m = mdy.match(text);
    if (m.hasMatch()) {
        int year = m.captured(3).toInt();
        if (m.captured(3).size() == 2) year += year < 30 ? 2000 : 1900;
        d = QDate(year, m.captured(1).toInt(), m.captured(2).toInt());
        if (d.isValid()) return d;
    }
    throw AppError(errnum::TypeMismatch, standardErrorText(errnum::TypeMismatch));
}

QVariant parameterValue(char letter, const QByteArray& value) {
    switch (letter) {
    case 'N': return Val(value);
    case 'D': return dateValue(value);
    default: return win1252ToString(value);
    }
}

// One S, N or D option for the parameter field at its place.
void setParameter(int field, char letter, const QByteArray& value) {
    ReportDocument& r = report();
    const qsizetype semi = value.indexOf(';');
    if (semi >= 0) {
        r.setParameterKind(field, reportengine::RangeValue);
        r.addParameterRange(field, parameterValue(letter, value.left(semi)), parameterValue(letter, value.mid(semi + 1)),
                            reportengine::IncludeBothEnds);
        return;
    }
    r.setParameterKind(field, reportengine::SingleValues);
    const QList<QByteArray> values = value.split(',');
    if (values.size() >= 2) r.setParameterMultipleValues(field, true);
    for (const QByteArray& v : values)
        if (!v.isEmpty()) r.addParameterValue(field, parameterValue(letter, v));
}

void setSelection(const QByteArray& formula) {
    ReportDocument& r = report();
    r.setFormulaSyntax(reportengine::EngineSyntax);
    r.setRecordSelectionFormula(win1252ToString(formula));
    r.setParameterPrompting(false);
}

// "name;text": the formula field gets the text as a text constant. An apostrophe in
// the text is doubled so that it stays inside the constant.
void setFormulaField(const QByteArray& value) {
    const QList<QByteArray> parts = value.split(';');
    if (parts.size() < 2) throw AppError(SubscriptOutOfRange, standardErrorText(SubscriptOutOfRange));
    QString text = win1252ToString(parts.at(1));
    text.replace(QLatin1Char('\''), QStringLiteral("''"));
    report().setFormulaFieldText(win1252ToString(parts.at(0)), QLatin1Char('\'') + text + QLatin1Char('\''));
}

void applyOption(int place, const QByteArray& option) {
    const char letter = option.isEmpty() ? '\0' : option.at(0);
    const QByteArray value = option.mid(1, MaxOptionValue);
    switch (letter) {
    case 'C':
    case 'Q': setSelection(value); break;
    case 'V': setFormulaField(value); break;
    case 'S':
    case 'N':
    case 'D':
        if (place <= report().parameterFieldCount()) setParameter(place, letter, value);
        break;
    default: break;
    }
}

void tellNotAvailable(const QString& text) {
    linkui::setDataformBusyPointer(false);  // nothing runs while the message is up
    MsgBox(text, vbOKOnly | vbExclamation);
}

// The PDF export; a name "CAPTURE" + one separator + name goes into the work folder
// and then up into the host's capture archive.
void exportPdf(Operation& op, const QByteArray& pdfName) {
    EMULMAIN& e = emul();
    ReportExportOptions options;
    QString captureName;
    if (!op.step([&] {
            if (pdfName.isEmpty()) return;
            if (pdfName.left(7) == "CAPTURE") {
                captureName = QFileInfo(hostPcPath(pdfName.mid(8))).fileName();
                options.diskFile = e.workfolder + QLatin1Char('/') + captureName;
            } else {
                options.diskFile = hostPcPath(pdfName);
            }
        }))
        return;
    if (!op.step([&] { report().setExportOptions(options); })) return;
    if (!reportEngine().available()) {
        tellNotAvailable(reportNotExportedText());
        return;
    }
    if (!op.step([&] { report().exportReport(pdfName.isEmpty()); })) return;
    if (captureName.isEmpty()) return;
    op.steps({
        [] { DoEvents(); },
        // saveuvfile reports its own failures; the command goes on regardless.
        [&] { saveuvfile(captureArchivePath() + QLatin1Char('\\') + captureName, options.diskFile); },
    });
}
}  // namespace

int SplitPrintOptions(PrintOptions& options, QByteArray& text) {
    options.output = "N";
    options.count = 0;
    qsizetype tilde;
    while ((tilde = text.indexOf('~')) >= 0) {
        const QByteArray token = text.left(tilde);
        text = text.mid(tilde + 1);
        takeToken(options, token);
    }
    if (!text.isEmpty()) takeToken(options, text);
    return options.count;
}

QString captureArchivePath() {
    const QString set = ReadConfigValue(QStringLiteral("CaptureArchive")).toString();
    return set.isEmpty() ? QString::fromLatin1(DefaultCaptureArchive) : set;
}

void commandJ(Operation& op) {
    EMULMAIN& e = emul();
    const QByteArray token = e.worktext;
    PrintOptions options;

    // 1-2. The request: the report's host path, then "~" and the options.
    if (!op.step([&] { e.reportspec = commandText(token, 5); })) return;
    if (e.reportspec.contains('~')) {
        const QByteArray request = e.reportspec;
        // More than ten options fail; whatever the operator answers but Retry, the
        // command ends rather than run the report with none of the host's selection.
        bool split = false;
        if (!op.step([&] {
                const qsizetype tilde = request.indexOf('~');
                QByteArray text = request.mid(tilde + 1);
                e.reportspec = request.left(tilde);
                options = PrintOptions{};
                SplitPrintOptions(options, text);
                split = true;
            }))
            return;
        if (!split) return;
    }

    // 3-4. The report file into the work folder; the database set-up for its folder.
    QString local;
    if (!op.step([&] { local = copyuvfile(win1252ToString(e.reportspec), e.workfolder); })) return;
    if (local == QLatin1String("ERROR")) return;
    const qsizetype slash = e.reportspec.lastIndexOf('\\');
    if (slash >= 0) {
        int ready = 0;
        if (!op.step([&] { ready = Checkodbc(win1252ToString(e.reportspec.left(slash))); })) return;
        if (ready != 1) return;
    }

    // 5-7. Busy pointer; the engine made once; the report opened afresh. The pointer
    // lasts while the command runs: every way out of it (a failure, a print, an export,
    // an engine that is not available, a preview) puts the default back.
    const auto busyEnds = qScopeGuard([] { linkui::setDataformBusyPointer(false); });
    if (!op.steps({
            [] { linkui::setDataformBusyPointer(true); },
            [&] {
                if (!e.crystalapp) e.crystalapp = reportEngine().createApplication();
                e.crystalreport = e.crystalapp->openReport(e.workfolder + QLatin1Char('/') + local,
                                                           reportengine::OpenTempCopy);
            },
            [] { report().discardSavedData(); },
        }))
        return;

    // 8. The options.
    if (options.count != 0) {
        if (options.list[0].startsWith('C') && options.count == 2) {
            if (!op.step([&] { setSelection(options.list[1]); })) return;
        } else {
            for (int i = 1; i <= options.count; ++i)
                if (!op.step([&] { applyOption(i, options.list[size_t(i - 1)]); })) return;
        }
        if (!op.step([] { report().setParameterPrompting(false); })) return;
    }

    // 9. The logon of the report's first table; the password goes nowhere else.
    if (!op.steps({
            [] { report().clearConnectionProperties(); },
            [&] { report().addConnectionProperty(QStringLiteral("FILEDSN"), e.dsnfile); },
            [&] { report().addConnectionProperty(QStringLiteral("User ID"), e.odbcuser); },
            [&] { report().addConnectionProperty(QStringLiteral("Password"), e.odbcpassword); },
        }))
        return;

    // 10-12. Print, export, or preview.
    if (options.output == "Y") {
        if (!reportEngine().available()) {
            tellNotAvailable(reportNotPrintedText());
            return;
        }
        op.step([] { report().printOut(); });
        return;
    }
    if (options.output == "P") {
        exportPdf(op, options.pdfName);
        return;
    }
    op.step([&] { showReportForm(win1252ToString(e.commandarg)); });
}
