#pragma once
// Opening the link and logging in.

// Connects to the host named in KezLogin's txthostname (flag 0 or 1; see callers).
int OpenTelnetConnection(int flag);
// Logs in without a login dialog.
void AutoLogin();
// Drops the link and ends the program.
void Closetelnet();
void Closeout();
