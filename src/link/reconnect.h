#pragma once
// Drops the current host session, opens the next entry of the session table and sets
// the screens up again; what the error reporter's Abort runs.
void reconnect();
