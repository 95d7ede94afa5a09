// Stand-in until the host link is built: records the call so callers can be tested.
#include "link/reconnect.h"
#include "link/standin_calls.h"

void reconnect() { linkStandinCalls() << QStringLiteral("reconnect"); }
