// Stand-ins until the shutdown is built: they record their calls.
#include "link/login.h"
#include "link/standin_calls.h"

void Closetelnet() { linkStandinCalls() << QStringLiteral("Closetelnet"); }
void Closeout() { linkStandinCalls() << QStringLiteral("Closeout"); }
