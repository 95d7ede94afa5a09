// Stand-ins until the host link and the login are built: they record their calls.
#include "link/login.h"
#include "link/session.h"
#include "link/standin_calls.h"

void createsession(int n) { linkStandinCalls() << QStringLiteral("createsession:%1").arg(n); }
int checkstate(int) { return 0; }
QString getname(int n) { return QStringLiteral("Session %1").arg(n); }
int OpenTelnetConnection(int flag) {
    linkStandinCalls() << QStringLiteral("OpenTelnetConnection:%1").arg(flag);
    return 0;
}
void AutoLogin() { linkStandinCalls() << QStringLiteral("AutoLogin"); }
void Closetelnet() { linkStandinCalls() << QStringLiteral("Closetelnet"); }
void Closeout() { linkStandinCalls() << QStringLiteral("Closeout"); }
