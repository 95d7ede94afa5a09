#pragma once
// Fields of the shared state block that this subsystem owns, beyond the start-up
// values in core/state/appstate.h. Plain Qt Core types only: every subsystem includes this.
#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

struct CommandbarState {
};
