#pragma once
// Host reports: the J command's option splitter, the capture archive, and the report
// window that previews reports (the J command and the dashboard's drill-downs).
#include <QByteArray>
#include <QString>
#include <array>

// What SplitPrintOptions makes of a J command's options text.
struct PrintOptions {
    QByteArray output = "N";           // "N" preview, "Y" print, "P" PDF export
    QByteArray pdfName;                // the export's name ("" asks the operator)
    std::array<QByteArray, 10> list;   // places 1 to 10 at indexes 0 to 9
    int count = 0;                     // places used
};

// Cuts text at "~" into tokens (exact comparisons): "PRINTONLY" prints, a token
// beginning "PDF" exports with the name from its fifth character (at most 999); the
// last output token wins and none takes a place. Every other token, empty ones too,
// takes the next place. text is consumed (it ends empty or holding the last token).
// An eleventh place throws AppError 9, the options read so far kept.
int SplitPrintOptions(PrintOptions& options, QByteArray& text);

// The host folder of the capture archive: the setting "CaptureArchive", by default a
// share whose last folders are ARCHIVE\CAPTURE. Only its last folder reaches the host.
QString captureArchivePath();
inline constexpr const char* DefaultCaptureArchive = "\\\\KEZSERVER\\ARCHIVE\\CAPTURE";

class ReportForm;
// The report window, made on first use and kept until the operator closes it.
ReportForm& reportform();
ReportForm* reportformIfLoaded();
// Loads the report window when it is not open (binding it to crystalreport), sets its
// caption and shows it, not modal. An open window only takes the new caption.
void showReportForm(const QString& caption);
