#pragma once
// Pane 15 of Dataform's docking frame, the session manager ("Kez Session Manager"): a
// docking pane that holds the box dashsession. Until the dashboard layout places its
// panes, the pane is made on first use, docked at the right and hidden.
class QDockWidget;

inline constexpr int SessionManagerPaneId = 15;

// The pane (docksessions); creates Dataform when needed.
QDockWidget* sessionManagerPane();
