// Stand-in until the docking pane manager is built: the terminal pane is the terminal
// box; every call is traced.
#include "dashboard/dockpanes.h"

#include "dashboard/dashpanes.h"

namespace {
constexpr int TerminalPaneId = 12;
}

QStringList& dockPaneTrace() {
    static QStringList trace;
    return trace;
}

void showDockPane(int id) {
    dockPaneTrace() << QStringLiteral("show %1").arg(id);
    if (id == TerminalPaneId) showTerminalPane();
}

void hideDockPane(int id) { dockPaneTrace() << QStringLiteral("hide %1").arg(id); }

void selectDockPane(int id) {
    dockPaneTrace() << QStringLiteral("select %1").arg(id);
    if (id == TerminalPaneId) showTerminalPane();
}

int dockchartsid() { return 5; }
int docktaskid() { return 4; }
