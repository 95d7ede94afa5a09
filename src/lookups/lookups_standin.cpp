// Stand-in until the lookup grids are built: opening a lookup is only counted.
#include "lookups/lookups.h"

#include "app/emulmain.h"

void prodload() { ++emul().prodloaded; }
void CustLoad() { ++emul().custloaded; }
void vendLoad() { ++emul().vendloaded; }
