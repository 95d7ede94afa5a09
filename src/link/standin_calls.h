#pragma once
// Calls that reached the host link's stand-ins, in order (for tests of callers).
#include <QStringList>
QStringList& linkStandinCalls();
