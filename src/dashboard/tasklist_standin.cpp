// Stand-in until the task list load is built: the task section loads nothing.
#include "dashboard/dashdata.h"

bool dash::loadTaskSection(Operation&) { return true; }
