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
    // "M" once the host has opened that lookup (a pick then goes on the host's way).
    QByteArray prodlookupmode;
    QByteArray custlookupmode;
    QByteArray vendlookupmode;
    // The customer and vendor panes (their pane ids once taken).
    int dockcust = 0;
    int dockvend = 0;
};
