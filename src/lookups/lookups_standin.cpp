// Stand-in until the lookup grids are built: opening a lookup does nothing yet.
#include "lookups/lookups.h"

void prodload() {}
void CustLoad() {}
void vendLoad() {}
