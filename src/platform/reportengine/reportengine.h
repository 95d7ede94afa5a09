#pragma once
// The report engine behind the host's reports and the report window: it opens report
// files ("*.rpt"), takes a record selection formula, formula fields, parameter values
// and the database logon, and prints, exports, saves, shows or designs the report.
//
// No library on Linux reads, runs, prints or exports these files. The engine of this
// build opens a document that keeps the file and every setting given to it, saves the
// file as it is, and answers "not available" to printing, exporting, viewing and
// designing; callers ask available() first and tell the operator plainly. Tests put a
// recording engine in its place through setReportEngine.
#include <QString>
#include <QVariant>
#include <QWidget>
#include <memory>

class QLabel;

namespace reportengine {
// Open method 1: the engine works on a temporary copy of the file.
inline constexpr int OpenTempCopy = 1;
// The engine's own formula syntax.
inline constexpr int EngineSyntax = 0;
// Parameter field kinds and the range bound that includes both ends.
inline constexpr int SingleValues = 0;
inline constexpr int RangeValue = 1;
inline constexpr int IncludeBothEnds = 3;
// Export format and destination; the engine's own file format for saving.
inline constexpr int FormatPdf = 31;
inline constexpr int DestinationDiskFile = 1;
inline constexpr int SaveOwnFormat = 0;
}  // namespace reportengine

struct ReportExportOptions {
    int format = reportengine::FormatPdf;
    int destination = reportengine::DestinationDiskFile;
    bool allPages = true;
    QString diskFile;  // empty: the engine asks the operator when the export runs
};

// One opened report. Failures throw AppError (the engine's number and text).
class ReportDocument {
public:
    virtual ~ReportDocument() = default;
    // The report file the document was opened from.
    virtual QString fileName() const = 0;

    virtual void discardSavedData() = 0;
    virtual void setFormulaSyntax(int syntax) = 0;
    virtual void setRecordSelectionFormula(const QString& formula) = 0;
    virtual void setParameterPrompting(bool on) = 0;
    // The formula field of that name gets the formula text.
    virtual void setFormulaFieldText(const QString& name, const QString& text) = 0;

    // Parameter fields by position, from 1.
    virtual int parameterFieldCount() = 0;
    virtual void setParameterKind(int field, int kind) = 0;
    virtual void setParameterMultipleValues(int field, bool allowed) = 0;
    // value: a text, a number (double) or a date (QDate).
    virtual void addParameterValue(int field, const QVariant& value) = 0;
    virtual void addParameterRange(int field, const QVariant& start, const QVariant& end, int bounds) = 0;

    // The connection properties of the report's first table.
    virtual void clearConnectionProperties() = 0;
    virtual void addConnectionProperty(const QString& name, const QString& value) = 0;

    virtual void printOut() = 0;
    virtual void setExportOptions(const ReportExportOptions& options) = 0;
    // askOperator: the engine asks for the destination.
    virtual void exportReport(bool askOperator) = 0;
    virtual void saveAs(const QString& path, int format) = 0;
};

// The engine's application object: opens report files.
class ReportApplication {
public:
    virtual ~ReportApplication() = default;
    virtual std::shared_ptr<ReportDocument> openReport(const QString& path, int method) = 0;
};

// The viewer. The base class is this build's: it shows, in place of the report, that
// no engine is there to show it.
class ReportViewer : public QWidget {
public:
    enum Option { GroupTree = 1, Toolbar = 2 };
    explicit ReportViewer(QWidget* parent = nullptr);
    virtual void bind(std::shared_ptr<ReportDocument> report);
    virtual void setDisplayOption(Option option, bool on);
    virtual void viewReport();
    // Runs the report again without its saved data.
    virtual void refreshReport();
    const std::shared_ptr<ReportDocument>& report() const { return bound; }
    // What the viewer shows in place of the report.
    QString shownText() const;

protected:
    std::shared_ptr<ReportDocument> bound;
    QLabel* notice = nullptr;
};

// The designer. This build's has nothing to design with; it stays empty.
class ReportDesigner : public QWidget {
public:
    explicit ReportDesigner(QWidget* parent = nullptr);
    virtual void bind(std::shared_ptr<ReportDocument> report);
    const std::shared_ptr<ReportDocument>& report() const { return bound; }

protected:
    std::shared_ptr<ReportDocument> bound;
};

class ReportEngine {
public:
    virtual ~ReportEngine() = default;
    // Whether reports can be printed, exported, shown and designed here.
    virtual bool available() const = 0;
    virtual std::shared_ptr<ReportApplication> createApplication() = 0;
    virtual ReportViewer* createViewer(QWidget* parent) = 0;
    virtual ReportDesigner* createDesigner(QWidget* parent) = 0;
};

// The engine in use: this build's unless a test installed another.
ReportEngine& reportEngine();
// Installs engine (not owned); nullptr gives this build's back.
void setReportEngine(ReportEngine* engine);

// This build's engine, for tests that name it.
ReportEngine& unavailableReportEngine();

// What the operator is told when a report cannot be printed, exported or shown.
QString reportNotPrintedText();
QString reportNotExportedText();
QString reportNotShownText(const QString& fileName);
