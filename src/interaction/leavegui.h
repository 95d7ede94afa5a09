#pragma once
// Leaving host-screen mode for the Wyse terminal (the break key of every input field).
// It sends nothing; the caller has sent ETX. Each step is its own call so that the
// command bar's Terminal Mode command can reuse them.
void menu_termon_error();

// 1: GUI mode, the dashboard and the screen flags off; host output to the terminal.
void termonFlags();
// 2: the terminal control visible.
void termonShowTerminal();
// 3: the context help, the hover bubble, the popup frame and the inquiry list hidden.
void termonHidePanels();
// 4: the query dialog and the pick list closed without an answer.
void termonCloseHostWindows();
// 5: the host screen cleared and the input fields put away.
void termonClearScreen();
// 6: the terminal pane shown and selected.
void termonTerminalPane();
// 7: the terminal enabled and focused.
void termonFocusTerminal();
// 8: what the host sent meanwhile goes to the terminal.
void termonReceive();
