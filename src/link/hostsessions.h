#pragma once
// Detached host sessions.

// Fills the session manager's list from the host's sessions of this user.
void sessionload();
