#pragma once
// The one key mapping of the program's keyboard controls (the terminal and the edit
// boxes): a Qt key to its Windows virtual-key code, and the modifiers to the shift
// state Shift 1, Ctrl 2, Alt 4 added together.
#include <Qt>

namespace keymap {

// Windows virtual-key code of a Qt key (0 when there is none). Pause and Break give 19.
int virtualKey(int qtKey);
int shiftState(Qt::KeyboardModifiers modifiers);
// A mouse button as the controls report it: 1 left, 2 right, 4 middle (0 any other);
// buttonsHeld adds up the held ones.
int buttonCode(Qt::MouseButton b);
int buttonsHeld(Qt::MouseButtons b);

}  // namespace keymap
