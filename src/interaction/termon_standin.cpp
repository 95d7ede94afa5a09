// Stand-in until the input fields' break key is built: the steps over the parts that
// exist (no query dialog yet; the terminal pane as the dashboard's stand-in shows it).
#include "interaction/termon.h"

#include "app/emulmain.h"
#include "dashboard/dockpanes.h"
#include "interaction/yarlist.h"
#include "link/terminalreceive.h"
#include "render/render.h"
#include "screen/forms.h"
#include "screen/screen.h"
#include "shell/dataform.h"

namespace {
constexpr int TerminalPaneId = 12;
}

void leaveHostScreenMode() {
    EMULMAIN& e = emul();
    e.guimode = 0;
    e.dashdefault = 0;
    e.MENUSON = false;
    e.DATAON = false;
    e.termecho = -1;
    dataform().termwind->setVisible(true);
    for (const char* name : {"YarContext", "dropdata", "popupframe", "inqlistpanel"})
        if (QWidget* w = dataformControl(name)) w->hide();
    closeYarList();
    ClearDataform();
    HideInputFields();
}

void resumeTerminal() {
    QWidget* t = dataform().termwind;
    t->setEnabled(true);
    t->setFocus();
    terminalreceive();
}

void menu_termon_error() {
    leaveHostScreenMode();
    emul().dockterminal = TerminalPaneId;
    showDockPane(TerminalPaneId);
    selectDockPane(TerminalPaneId);
    resumeTerminal();
}
