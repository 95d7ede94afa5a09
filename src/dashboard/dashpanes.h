#pragma once
// The terminal pane (pane 12, dockterminal): shown and selected, or hidden.
void showTerminalPane();
void hideTerminalPane();
