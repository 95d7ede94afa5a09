#pragma once
// Pane 15 of Dataform's docking frame, the session manager ("Kez Session Manager"),
// which hosts the box dashsession.
class QDockWidget;

inline constexpr int SessionManagerPaneId = 15;

// The pane (docksessions); loads Dataform when needed.
QDockWidget* sessionManagerPane();
