#pragma once
#include <functional>
// Drops the current host session, opens the next entry of the session table and sets
// the screens up again; what the error reporter's Abort runs.
void reconnect();

// When set, reconnect runs only this (tests of reconnect's callers that have no host or
// windows to reconnect with); empty in the program.
std::function<void()>& reconnectOverride();
