// Stand-in until the dashboard data load over ODBC is built: the lists stay empty.
#include "dashboard/dashinternal.h"

void dash::loadData(int) {}
