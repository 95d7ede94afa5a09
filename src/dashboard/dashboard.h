#pragma once
// Dashboard layout, data load and panes.
#include <QIcon>
#include <QVector>

class DockPane;
class Dataform;
class QObject;

// Lays out the docking panes and sets up the lists (0, the first call), then loads the
// dashboard data (every call; non-zero: a refresh that only reloads).
void dashload(int dashrefresh);
// True while dashload runs (it lets queued events run, and a second call returns at once).
bool dashloadRunning();
// Gives the dashboard its look: status panes, lists, lookup lists, chart boxes.
void dashSetup();
// Closes the main dashboard panes and brings the application pane forward.
void DashboardHide();
// Closes the application and terminal panes and reopens the dashboard panes the
// settings show.
void Dashboardshow();
// Fills the menu pane from the captured host menu lines.
void DisplayMenuForm();
// The tick handlers of DASHTIMER and findtimer: focus the dashboard input or find box.
void Dashtimer();
void findtimer();
// The pane manager's action notice (codes of DockManager::Action).
void dockingpane1_action(int action, DockPane* pane, QObject* container, bool& cancel);
// "Reset Dashboard": the layout of this start again, panes opened by the settings.
void menu_dashreset();

// Dataform's design: the dashboard lists, lookup grids, chart boxes, icons and the
// pane manager on DockingPane1.
void buildDashboardDesign(Dataform& d);
// The nine dashboard icons (numbers 0 to 8) at 24 by 24.
const QVector<QIcon>& dashboardIcons();

// The file the layout of this start is saved to (beside the settings file, named
// after the section: the profile name or "QORBIN").
QString dashLayoutFile();
// "Brightwell\Kez for Windows\" and the section.
QString dashLayoutKey();
