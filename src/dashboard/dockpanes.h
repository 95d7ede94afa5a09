#pragma once
// The docking panes of Dataform by id, for the command bar's mode commands: 1 the menu
// pane, 11 the untitled placeholder, 12 the terminal pane, 13 history; the charts and
// tasks panes under dockchartsid() and docktaskid().
#include <QStringList>

void showDockPane(int id);
void hideDockPane(int id);
void selectDockPane(int id);
// 5 and 4 while the menu pane is shown, else 3 and 5.
int dockchartsid();
int docktaskid();

// What the pane calls did, in order ("show 11", "hide 13", "select 12"), for
// the tests while the pane manager is not built.
QStringList& dockPaneTrace();
