// Stand-in until the docking panes are laid out: the terminal box is shown over the
// application window or hidden.
#include "dashboard/dashpanes.h"

#include "shell/dataform.h"

void showTerminalPane() {
    Dataform& d = dataform();
    d.termwindbox->show();
    d.termwindbox->raise();
}

void hideTerminalPane() { dataform().termwindbox->hide(); }
