/*
 * Takes the program from host-screen mode back to the terminal. menu_termon_error lists the steps
 * in order: the flags change first, so the later steps find guimode already off, and
 * terminalreceive comes last, after the terminal has been shown and given the focus.
 */
#include "interaction/leavegui.h"

#include "core/emulmain.h"
#include "core/errors.h"
#include "dashboard/dashpanes.h"
#include "interaction/inqlist.h"
#include "interaction/query.h"
#include "interaction/yarlist.h"
#include "link/terminalreceive.h"
#include "render/render.h"
#include "screen/forms.h"
#include "screen/screen.h"

#include <QWidget>

void termonFlags() {
    EMULMAIN& e = emul();
    e.guimode = 0;
    e.dashdefault = 0;
    e.MENUSON = false;
    e.DATAON = false;
    e.termecho = -1;
}

void termonShowTerminal() {
    if (QWidget* t = dataformControl("termwind")) t->setVisible(true);
}

void termonHidePanels() {
    // Controls are looked up by name, and one the window does not have is skipped.
    for (const char* name : {"YarContext", "dropdata", "popupframe"})
        if (QWidget* w = dataformControl(name)) w->hide();
    if (QWidget* p = inquiryPanel().panel) p->hide();
}

void termonCloseHostWindows() {
    unloadQuery();
    closeYarList();
}

void termonClearScreen() {
    ClearDataform();
    HideInputFields();
}

void termonTerminalPane() { showTerminalPane(); }

void termonFocusTerminal() {
    if (QWidget* t = dataformControl("termwind")) {
        // A disabled widget cannot take the focus, so it is enabled first.
        t->setEnabled(true);
        t->setFocus();
    }
}

void termonReceive() { terminalreceive(); }

void menu_termon_error() {
    Operation op(QStringLiteral("menu_termon_error"));
    op.steps({termonFlags, termonShowTerminal, termonHidePanels, termonCloseHostWindows, termonClearScreen,
              termonTerminalPane, termonFocusTerminal, termonReceive});
}
