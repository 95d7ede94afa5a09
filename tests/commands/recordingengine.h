#pragma once
// A report engine that records every call, in order, as one line each; its export
// writes a small file where the export options point. Installed with setReportEngine.
#include "platform/reportengine/reportengine.h"

#include <QSet>
#include <QStringList>

class RecordingEngine : public ReportEngine {
public:
    RecordingEngine();
    ~RecordingEngine() override;

    bool available() const override { return true; }
    std::shared_ptr<ReportApplication> createApplication() override;
    ReportViewer* createViewer(QWidget* parent) override;
    ReportDesigner* createDesigner(QWidget* parent) override;

    QStringList calls;
    // What the opened reports hold: parameter fields, and the formula field names
    // (any name is taken while the set is empty).
    int parameterFields = 2;
    QSet<QString> formulaFields;
    // The bytes an export writes.
    QByteArray exportBytes = "%PDF-1.4 recorded\n";
};

// "text:abc", "number:2.5", "date:2024-01-31": how the calls show a value.
QString describeValue(const QVariant& value);
