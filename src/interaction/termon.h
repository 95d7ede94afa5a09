#pragma once
// Leaving host-screen mode for the Wyse 60 terminal (menu_termon_error), also in the two
// parts that the command bar's Terminal Mode puts its own pane steps between.
void menu_termon_error();
// Mode flags off, terminal shown, host-screen panels hidden, query dialog and pick list
// closed, host screen cleared and input fields hidden.
void leaveHostScreenMode();
// The terminal enabled and focused, then the receive pipeline run once.
void resumeTerminal();
