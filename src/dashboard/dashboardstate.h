#pragma once
// Fields of the shared state block that this subsystem owns, beyond the start-up
// values in app/appstate.h. Plain Qt Core types only: every subsystem includes this.
#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

struct DashboardState {
    // Pane ids of the find, tasks and charts panes: 3, 4, 5 with the menu pane's
    // layout, 4, 5, 3 without it; written only by the layout at start.
    int dockfindid = 0;
    int docktaskid = 0;
    int dockchartsid = 0;
};
