// Stand-in until the report window is built: a drill-down report says that no report
// engine is available here, and the pointer goes back to the default.
#include "dashboard/dashdata.h"

#include "app/prompter.h"
#include "shell/dataform.h"

#include <QFileInfo>

std::function<void(const QString&, const QString&)> dash::openReport = [](const QString& file, const QString&) {
    if (dataformLoaded()) dataform().unsetCursor();
    MsgBox(QStringLiteral("No report engine is available on this system to show ") + QFileInfo(file).fileName() +
           QStringLiteral("."));
};
