// Stand-in until the menu pane is built: a host menu shows the dashboard.
#include "dashboard/dashboard.h"

void DisplayMenuForm() {}
