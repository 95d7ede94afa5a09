#pragma once
// Opening the link and logging in.
#include <functional>

// Connects to the host named in KezLogin's txthostname (flag 0 or 1; see callers).
// Returns 2 when the operator declines a retry and flag is not 0, else 0.
int OpenTelnetConnection(int flag);
// Logs in without a login dialog.
void AutoLogin();
// Drop the link and end the program: Closetelnet drops it and calls Closeout, which
// drops it, takes the login form and the main windows down and ends the program.
void Closetelnet();
void Closeout();
// How Closeout ends the program (std::exit with the code); tests put their own here.
std::function<void(int)>& programExitHook();

// The common end of the login starts: drops the old session entry, applies the
// terminal-only switch and opens the link (flag 1). True when the link is up.
bool ReopenLoginLink();

// The terminal-only switch of the login starts: true when it applies (the login forms
// are hidden, the terminal shown and focused, loginstate 5).
bool TerminalOnlySwitch();
