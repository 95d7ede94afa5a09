// This build's report engine: documents that keep what they are given, a viewer that
// says why it shows nothing, and an empty designer.
#include "platform/reportengine/reportengine.h"

#include "core/apperror.h"

#include <QFile>
#include <QHash>
#include <QList>
#include <utility>
#include <QFileInfo>
#include <QLabel>
#include <QVBoxLayout>

QString reportNotPrintedText() {
    return QStringLiteral("This report cannot be printed: no report engine is available on this system.");
}
QString reportNotExportedText() {
    return QStringLiteral("This report cannot be exported to PDF: no report engine is available on this system.");
}
// The name goes into the sentence as given; the viewer strips the folder before calling this.
QString reportNotShownText(const QString& fileName) {
    return QStringLiteral("No report engine is available on this system to show ") + fileName + QLatin1Char('.');
}

namespace {

// A report file opened without an engine to run it: it keeps the file and the
// settings given to it; saving copies the file; printing and exporting refuse.
struct HeldReport final : ReportDocument {
    explicit HeldReport(QString path) : path(std::move(path)) {}
    QString fileName() const override { return path; }
    void discardSavedData() override { savedDataDiscarded = true; }
    void setFormulaSyntax(int syntax) override { formulaSyntax = syntax; }
    void setRecordSelectionFormula(const QString& formula) override { selection = formula; }
    void setParameterPrompting(bool on) override { prompting = on; }
    // A second text for the same field name replaces the first, unlike connection properties,
    // which are appended in order with duplicates kept.
    void setFormulaFieldText(const QString& name, const QString& text) override { formulas.insert(name, text); }
    // The fields live inside the file, which nothing here can read.
    int parameterFieldCount() override { return 0; }
    // With a field count of 0 no position can be valid, so these four setters throw error 9
    // whatever position they are given.
    void setParameterKind(int, int) override { noSuchField(); }
    void setParameterMultipleValues(int, bool) override { noSuchField(); }
    void addParameterValue(int, const QVariant&) override { noSuchField(); }
    void addParameterRange(int, const QVariant&, const QVariant&, int) override { noSuchField(); }
    void clearConnectionProperties() override { connection.clear(); }
    void addConnectionProperty(const QString& name, const QString& value) override {
        connection.append({name, value});
    }
    void printOut() override { throw AppError(errnum::InvalidArgument, reportNotPrintedText()); }
    void setExportOptions(const ReportExportOptions& options) override { exportOptions = options; }
    void exportReport(bool) override { throw AppError(errnum::InvalidArgument, reportNotExportedText()); }
    // Copies the file whatever format is asked for. Saving onto the document's own path returns
    // first, because the steps below would otherwise delete the source before copying it.
    void saveAs(const QString& target, int) override {
        if (QFileInfo(target).absoluteFilePath() == QFileInfo(path).absoluteFilePath()) return;
        // The source is checked before the target is touched, so a missing source leaves an
        // existing target file in place.
        if (!QFileInfo::exists(path)) throw AppError(errnum::FileNotFound, standardErrorText(errnum::FileNotFound));
        // QFile::copy refuses to overwrite, so an existing target has to be removed first. A
        // failed removal is reported as a permission error, a failed copy as a path or file access
        // error.
        if (QFileInfo::exists(target) && !QFile::remove(target))
            throw AppError(errnum::PermissionDenied, standardErrorText(errnum::PermissionDenied));
        if (!QFile::copy(path, target))
            throw AppError(errnum::PathFileAccess, standardErrorText(errnum::PathFileAccess));
    }

    [[noreturn]] static void noSuchField() { throw AppError(9, standardErrorText(9)); }

    // What the document was given.
    QString path;
    bool savedDataDiscarded = false;
    int formulaSyntax = 0;
    QString selection;
    bool prompting = true;
    QHash<QString, QString> formulas;
    QList<QPair<QString, QString>> connection;  // the logon stays in memory only
    ReportExportOptions exportOptions;
};

class HeldReportApplication final : public ReportApplication {
public:
    // The open method is ignored. isFile() is false for a folder as well as for a missing path, so
    // both give "file not found". The document gets the absolute path, so a later change of
    // working directory does not alter which file it means.
    std::shared_ptr<ReportDocument> openReport(const QString& path, int) override {
        const QFileInfo info(path);
        if (!info.isFile()) throw AppError(errnum::FileNotFound, standardErrorText(errnum::FileNotFound));
        if (!info.isReadable())
            throw AppError(errnum::PermissionDenied, standardErrorText(errnum::PermissionDenied));
        return std::make_shared<HeldReport>(info.absoluteFilePath());
    }
};

class UnavailableEngine final : public ReportEngine {
public:
    bool available() const override { return false; }
    std::shared_ptr<ReportApplication> createApplication() override {
        return std::make_shared<HeldReportApplication>();
    }
    // The widget belongs to parent through Qt's object tree; with a null parent the caller has to
    // delete it.
    ReportViewer* createViewer(QWidget* parent) override { return new ReportViewer(parent); }
    ReportDesigner* createDesigner(QWidget* parent) override { return new ReportDesigner(parent); }
};

// Not owned: the setter only stores the pointer, so an installed engine must stay alive until
// another one, or nullptr, replaces it.
ReportEngine* installed = nullptr;

}  // namespace

// The engine is built on the first call and the same object is returned on each later one, so
// references to it can be kept.
ReportEngine& unavailableReportEngine() {
    static UnavailableEngine engine;
    return engine;
}

ReportEngine& reportEngine() { return installed ? *installed : unavailableReportEngine(); }

void setReportEngine(ReportEngine* engine) { installed = engine; }

ReportViewer::ReportViewer(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("arv"));
    // A page-coloured area, as a report viewer shows.
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Base);
    notice = new QLabel(this);
    notice->setObjectName(QStringLiteral("arvnotice"));
    notice->setAlignment(Qt::AlignCenter);
    notice->setWordWrap(true);
    // Plain text keeps a file name that contains markup characters from being rendered as rich
    // text. The label stays empty until viewReport fills it.
    notice->setTextFormat(Qt::PlainText);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->addWidget(notice);
}

// Shares ownership of the document and leaves the notice as it was; the text changes only when
// viewReport runs.
void ReportViewer::bind(std::shared_ptr<ReportDocument> report) { bound = std::move(report); }

void ReportViewer::setDisplayOption(Option, bool) {}

// Needs a bound document and throws ObjectNotSet without one. Only the last part of the path is
// shown: "/data/sales.rpt" ends the notice with "to show sales.rpt."
void ReportViewer::viewReport() {
    if (!bound) throw AppError(errnum::ObjectNotSet, standardErrorText(errnum::ObjectNotSet));
    notice->setText(reportNotShownText(QFileInfo(bound->fileName()).fileName()));
}

// The call is virtual, so a derived viewer that overrides viewReport alone also changes what a
// refresh does.
void ReportViewer::refreshReport() { viewReport(); }

QString ReportViewer::shownText() const { return notice->text(); }

ReportDesigner::ReportDesigner(QWidget* parent) : QWidget(parent) { setObjectName(QStringLiteral("ARD")); }

void ReportDesigner::bind(std::shared_ptr<ReportDocument> report) { bound = std::move(report); }
