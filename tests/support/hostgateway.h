#pragma once
// The program's database side pointed at a test host (kezhost) for tests and benchmarks.
#include <QString>

class KezHostProcess;

// The account KEZ with the database user kez, and the login form's database boxes naming
// the host's gateway, whose test certificate authority the database client trusts.
void useHostGateway(const KezHostProcess& host);
// The program's work and documents folders (made) and its DSN file under scratch.
void useScratchFolders(const QString& scratch);
