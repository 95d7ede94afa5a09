// Stand-in until the customer and vendor lookups are built:
// opening a lookup is counted; every entry point writes a debug line.
#include "lookups/lookups.h"

#include "app/debuglog.h"
#include "app/emulmain.h"

void CustLoad() {
    ++emul().custloaded;
    DebugWrite(QByteArrayLiteral("Lookup:<<CustLoad>>"));
}
void vendLoad() {
    ++emul().vendloaded;
    DebugWrite(QByteArrayLiteral("Lookup:<<vendLoad>>"));
}
