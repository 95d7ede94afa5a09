#pragma once
// Fields of the shared state block that this subsystem owns, beyond the start-up
// values in app/appstate.h. Plain Qt Core types only: every subsystem includes this.
#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

struct LookupsState {
    // The customer and vendor lookup panes' size, set by their lookups (0 before).
    int custpanewidth = 0;
    int custpaneheight = 0;
    int vendpanewidth = 0;
    int vendpaneheight = 0;
};
