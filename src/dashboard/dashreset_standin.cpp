// Stand-in until the docking layout reset is built.
#include "dashboard/dashboard.h"

void menu_dashreset() {}
