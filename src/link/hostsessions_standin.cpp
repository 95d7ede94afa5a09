// Stand-in until the detached host sessions are built: records the call.
#include "link/hostsessions.h"
#include "link/standin_calls.h"

void sessionload() { linkStandinCalls() << QStringLiteral("sessionload"); }
