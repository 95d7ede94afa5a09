// Drill-down reports: opened through the report engine and shown in the report window.
#include "dashboard/dashdata.h"

#include "commands/reports.h"
#include "core/emulmain.h"
#include "platform/reportengine/reportengine.h"
#include "shell/dataform.h"

std::function<void(const QString&, const QString&)> dash::openReport = [](const QString& file, const QString& caption) {
    EMULMAIN& e = emul();
    // The pointer goes back to the default whatever happens: a report that cannot be
    // opened, or a window already open (which only takes the caption), would leave the
    // hourglass for good.
    struct Pointer {
        ~Pointer() {
            if (dataformLoaded()) dataform().unsetCursor();
        }
    } pointer;
    if (!e.crystalapp) e.crystalapp = reportEngine().createApplication();
    e.crystalreport = e.crystalapp->openReport(file, reportengine::OpenTempCopy);
    showReportForm(caption);
};
