// Stand-in until the lookup grids are built: opening a lookup is counted; every entry
// point writes a debug line.
#include "lookups/lookups.h"

#include "app/debuglog.h"
#include "app/emulmain.h"

void prodload() {
    ++emul().prodloaded;
    DebugWrite(QByteArrayLiteral("Lookup:<<prodload>>"));
}
void CustLoad() {
    ++emul().custloaded;
    DebugWrite(QByteArrayLiteral("Lookup:<<CustLoad>>"));
}
void vendLoad() {
    ++emul().vendloaded;
    DebugWrite(QByteArrayLiteral("Lookup:<<vendLoad>>"));
}
void loadsales() { DebugWrite(QByteArrayLiteral("Lookup:<<loadsales>>")); }
void yarprod_filtersales() { DebugWrite(QByteArrayLiteral("Lookup:<<yarprod_filtersales>>")); }
void FilterProdRows() { DebugWrite(QByteArrayLiteral("Lookup:<<FilterProdRows>>")); }
void FilterSalesRows() { DebugWrite(QByteArrayLiteral("Lookup:<<FilterSalesRows>>")); }
