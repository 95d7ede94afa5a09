// Stand-in until the dashboard is built.
#include "dashboard/dashboard.h"

void dashload(int) {}
void dashSetup() {}
void DashboardHide() {}
void Dashboardshow() {}
void DisplayMenuForm() {}
