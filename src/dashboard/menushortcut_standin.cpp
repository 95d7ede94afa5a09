// Stand-in until the Shortcuts pane's additions are built: a star click on the menu
// pane adds nothing yet.
#include "dashboard/menupane.h"

void addMenuShortcut(const QString&, const QString&) {}
