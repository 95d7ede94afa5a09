#pragma once
// Opening the link and logging in.

// Connects to the host named in KezLogin's txthostname (flag 0 or 1; see callers).
// Returns 2 when the operator declines a retry and flag is not 0, else 0.
int OpenTelnetConnection(int flag);
// Logs in without a login dialog.
void AutoLogin();
// Drops the link and ends the program.
void Closetelnet();
void Closeout();

// The terminal-only switch of the login starts: true when it applies (the login forms
// are hidden, the terminal shown and focused, loginstate 5).
bool TerminalOnlySwitch();
