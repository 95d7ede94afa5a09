#pragma once
// Fields of the shared state block that this subsystem owns, beyond the start-up
// values in core/state/appstate.h. Plain Qt Core types only: every subsystem includes this.
#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

struct InteractionState {
    // The menu entry an empty answer on a host menu screen sends; stepped by the host
    // grids' Up and Down keys, never reset.
    int menuchoice = 0;
    // Characters typed into the current field since its last answer.
    QByteArray typedkeys;
    // The dim label that last took the hover colours.
    int lasthover = 0;
};
