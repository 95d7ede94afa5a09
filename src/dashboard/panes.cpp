// The panes by id for the rest of the program, and the pane variables.
#include "dashboard/dashpanes.h"
#include "dashboard/sessionpane.h"

#include "platform/docking/dockmanager.h"
#include "shell/dataform.h"

// Finds, shows, selects and closes docking panes by id for callers that hold no pane pointer, and
// owns the one DashPanes shared by the dashboard code. The calls go through findPane, which gives
// null while Dataform or its dock manager is absent, so showing or hiding then does nothing.
DashPanes& dashPanes() {
    static DashPanes p;
    return p;
}

DockPane* findPane(int id) {
    if (!dataformLoaded()) return nullptr;
    DockManager* m = dataform().dockManager;
    return m ? m->findPane(id) : nullptr;
}

void showPane(int id) {
    if (DockPane* p = findPane(id)) {
        p->setClosed(false);
        p->select();
    }
}

void selectPane(int id) {
    if (DockPane* p = findPane(id)) p->select();
}

void hidePane(int id) {
    if (DockPane* p = findPane(id)) p->close();
}

bool paneHidden(int id) {
    DockPane* p = findPane(id);
    // A pane that cannot be found counts as hidden.
    return !p || p->closed();
}

bool applicationPaneHidden() { return paneHidden(AppPaneId); }
bool terminalPaneHidden() { return paneHidden(TerminalPaneId); }

void showTerminalPane() {
    showPane(TerminalPaneId);
    dashPanes().dockterminal = findPane(TerminalPaneId);
}

void hideTerminalPane() { hidePane(TerminalPaneId); }

QDockWidget* sessionManagerPane() {
    // This comes before findPane, which answers null as long as Dataform is not loaded.
    dataform();
    DockPane* p = findPane(SessionManagerPaneId);
    dashPanes().docksessions = p;
    return p;
}
