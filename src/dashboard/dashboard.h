#pragma once
// Dashboard layout, data load and panes.

// Lays out the docking panes and loads the dashboard data (0 first build, else refresh).
void dashload(int dashrefresh);
// Styles the dashboard from the settings form's theme colours.
void dashSetup();
// Resets the docking layout and shows the panes whose Show on Startup boxes are ticked.
void menu_dashreset();
void DashboardHide();
void Dashboardshow();
// Fills the menu pane from the captured host menu lines.
void DisplayMenuForm();
