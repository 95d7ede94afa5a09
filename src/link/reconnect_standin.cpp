// Stand-in until reconnect is wired: records the call so callers can be tested.
#include "link/reconnect.h"
#include "link/standin_calls.h"

void reconnect() { linkStandinCalls() << QStringLiteral("reconnect"); }
