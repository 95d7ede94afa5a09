/*
 * Hands out one list shared by all callers; it is created on the first call.
 */
#include "link/standin_calls.h"
QStringList& linkStandinCalls() {
    static QStringList calls;
    return calls;
}
