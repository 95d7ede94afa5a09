/*
 * Stands in for a report engine: the application, reports, viewers and designers it hands out
 * append their calls to the engine's one list, so a test can check order across all of them. The
 * engine's public fields steer what reports answer, which names they refuse and what an export
 * writes. Each object keeps a reference to the engine, which therefore has to outlive them.
 */
#include "recordingengine.h"

#include "core/apperror.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>

// Only doubles and dates get their own prefix; an int 3 falls to the default and gives "text:3".
// Doubles keep six significant digits, so 1234567.0 shows as "number:1.23457e+06".
QString describeValue(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::Double: return QStringLiteral("number:") + QString::number(value.toDouble());
    case QMetaType::QDate: return QStringLiteral("date:") + value.toDate().toString(Qt::ISODate);
    default: return QStringLiteral("text:") + value.toString();
    }
}

namespace {
class RecordedReport : public ReportDocument {
public:
    RecordedReport(RecordingEngine& engine, QString path) : engine(engine), path(std::move(path)) {}
    QString fileName() const override { return path; }
    void discardSavedData() override { log(QStringLiteral("discard saved data")); }
    void setFormulaSyntax(int syntax) override { log(QStringLiteral("formula syntax %1").arg(syntax)); }
    void setRecordSelectionFormula(const QString& formula) override { log(QStringLiteral("selection ") + formula); }
    void setParameterPrompting(bool on) override {
        log(on ? QStringLiteral("prompting on") : QStringLiteral("prompting off"));
    }
    void setFormulaFieldText(const QString& name, const QString& text) override {
        // The refusal comes before the log, so a rejected name leaves no line in the calls.
        if (!engine.formulaFields.isEmpty() && !engine.formulaFields.contains(name))
            throw AppError(5, QStringLiteral("Invalid field name"));
        log(QStringLiteral("formula %1 %2").arg(name, text));
    }
    int parameterFieldCount() override {
        log(QStringLiteral("parameter count"));
        return engine.parameterFields;
    }
    void setParameterKind(int field, int kind) override { log(QStringLiteral("parameter %1 kind %2").arg(field).arg(kind)); }
    void setParameterMultipleValues(int field, bool allowed) override {
        log(QStringLiteral("parameter %1 multiple %2").arg(field).arg(allowed ? 1 : 0));
    }
    void addParameterValue(int field, const QVariant& value) override {
        log(QStringLiteral("parameter %1 value %2").arg(field).arg(describeValue(value)));
    }
    void addParameterRange(int field, const QVariant& start, const QVariant& end, int bounds) override {
        // Field 1 from 2.5 to 4.0 with bounds 3 gives "parameter 1 range number:2.5 number:4 3".
        log(QStringLiteral("parameter %1 range %2 %3 %4").arg(field).arg(describeValue(start), describeValue(end)).arg(bounds));
    }
    void clearConnectionProperties() override { log(QStringLiteral("connection clear")); }
    void addConnectionProperty(const QString& name, const QString& value) override {
        log(QStringLiteral("connection %1=%2").arg(name, value));
    }
    void printOut() override { log(QStringLiteral("print")); }
    void setExportOptions(const ReportExportOptions& o) override {
        // Kept because exportReport takes no path: it writes to the disk file set last here.
        options = o;
        log(QStringLiteral("export options %1 %2 %3 %4")
                .arg(o.format)
                .arg(o.destination)
                .arg(o.allPages ? QStringLiteral("all") : QStringLiteral("some"), o.diskFile));
    }
    void exportReport(bool ask) override {
        log(ask ? QStringLiteral("export ask") : QStringLiteral("export"));
        // Asking would need an operator, so that form is only recorded and no file is written.
        if (ask) return;
        QFile f(options.diskFile);
        // Opening for writing empties an existing file, so a second export replaces the first. A
        // path that cannot be opened raises error 75, after the export line is already recorded.
        if (!f.open(QIODevice::WriteOnly)) throw AppError(75, QStringLiteral("Path/File access error"));
        f.write(engine.exportBytes);
    }
    void saveAs(const QString& target, int format) override {
        // Only the file name is recorded, which keeps expected lines free of the test's temporary
        // folder.
        log(QStringLiteral("save %1 %2").arg(QFileInfo(target).fileName()).arg(format));
        // QFile::copy refuses to overwrite, so an earlier target has to go first. The copy is of
        // the file as opened; settings made on the report do not reach it.
        QFile::remove(target);
        QFile::copy(path, target);
    }

private:
    void log(const QString& line) { engine.calls << line; }
    RecordingEngine& engine;
    QString path;
    ReportExportOptions options;
};

class RecordedApplication : public ReportApplication {
public:
    explicit RecordedApplication(RecordingEngine& engine) : engine(engine) {}
    std::shared_ptr<ReportDocument> openReport(const QString& path, int method) override {
        // Recorded before the check, so a failed open still leaves its line. A folder fails the
        // check as well as a missing path.
        engine.calls << QStringLiteral("open %1 %2").arg(QFileInfo(path).fileName()).arg(method);
        if (!QFileInfo(path).isFile()) throw AppError(53, QStringLiteral("File not found"));
        return std::make_shared<RecordedReport>(engine, path);
    }

private:
    RecordingEngine& engine;
};

class RecordedViewer : public ReportViewer {
public:
    RecordedViewer(RecordingEngine& engine, QWidget* parent) : ReportViewer(parent), engine(engine) {}
    void bind(std::shared_ptr<ReportDocument> report) override {
        // A null report is accepted and recorded with an empty name. The name has to be read
        // before the pointer is moved on to the base class.
        engine.calls << QStringLiteral("viewer bind ") + (report ? QFileInfo(report->fileName()).fileName() : QString());
        ReportViewer::bind(std::move(report));
    }
    void setDisplayOption(Option option, bool on) override {
        // Options are recorded only and not passed to the base class, unlike bind and viewReport.
        engine.calls << QStringLiteral("viewer option %1 %2").arg(int(option)).arg(on ? 1 : 0);
    }
    void viewReport() override {
        engine.calls << QStringLiteral("viewer view");
        ReportViewer::viewReport();
    }
    void refreshReport() override { engine.calls << QStringLiteral("viewer refresh"); }

private:
    RecordingEngine& engine;
};

class RecordedDesigner : public ReportDesigner {
public:
    RecordedDesigner(RecordingEngine& engine, QWidget* parent) : ReportDesigner(parent), engine(engine) {}
    void bind(std::shared_ptr<ReportDocument> report) override {
        engine.calls << QStringLiteral("designer bind ") + (report ? QFileInfo(report->fileName()).fileName() : QString());
        ReportDesigner::bind(std::move(report));
    }

private:
    RecordingEngine& engine;
};
}  // namespace

// Constructing the object is enough to install it. The destructor leaves no engine set rather than
// restoring an earlier one, so two of these should not overlap in one test.
RecordingEngine::RecordingEngine() { setReportEngine(this); }
RecordingEngine::~RecordingEngine() { setReportEngine(nullptr); }

std::shared_ptr<ReportApplication> RecordingEngine::createApplication() {
    calls << QStringLiteral("create application");
    return std::make_shared<RecordedApplication>(*this);
}

ReportViewer* RecordingEngine::createViewer(QWidget* parent) { return new RecordedViewer(*this, parent); }
ReportDesigner* RecordingEngine::createDesigner(QWidget* parent) { return new RecordedDesigner(*this, parent); }
