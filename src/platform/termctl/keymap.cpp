/*
 * Translates Qt keys, modifiers and mouse buttons into plain integer codes through stateless
 * functions, with 0 for whatever has no mapping.
 */
#include "platform/termctl/keymap.h"

namespace keymap {

int virtualKey(int k) {
    // These ranges rely on Qt numbering the keys consecutively: F5 is four past F1 and gives 116.
    if (k >= Qt::Key_F1 && k <= Qt::Key_F24) return 112 + (k - Qt::Key_F1);
    if (k >= Qt::Key_A && k <= Qt::Key_Z) return 65 + (k - Qt::Key_A);
    if (k >= Qt::Key_0 && k <= Qt::Key_9) return 48 + (k - Qt::Key_0);
    switch (k) {
    case Qt::Key_Backspace: return 8;
    // Qt reports Shift+Tab as Backtab, so both give 9 and the Shift shows only in shiftState().
    case Qt::Key_Tab: case Qt::Key_Backtab: return 9;
    case Qt::Key_Clear: return 12;
    case Qt::Key_Return: case Qt::Key_Enter: return 13;
    case Qt::Key_Shift: return 16;
    case Qt::Key_Control: return 17;
    case Qt::Key_Alt: return 18;
    case Qt::Key_Pause: case Qt::Key_Cancel: return 19;  // Ctrl+Pause arrives as Break
    case Qt::Key_CapsLock: return 20;
    case Qt::Key_Escape: return 27;
    case Qt::Key_Space: return 32;
    case Qt::Key_PageUp: return 33;
    case Qt::Key_PageDown: return 34;
    case Qt::Key_End: return 35;
    case Qt::Key_Home: return 36;
    case Qt::Key_Left: return 37;
    case Qt::Key_Up: return 38;
    case Qt::Key_Right: return 39;
    case Qt::Key_Down: return 40;
    case Qt::Key_Insert: return 45;
    case Qt::Key_Delete: return 46;
    default: return 0;
    }
}

// Ctrl+Shift gives 3; other modifiers, such as Meta or the keypad flag, are left out.
int shiftState(Qt::KeyboardModifiers m) {
    int s = 0;
    if (m & Qt::ShiftModifier) s |= 1;
    if (m & Qt::ControlModifier) s |= 2;
    if (m & Qt::AltModifier) s |= 4;
    return s;
}

int buttonCode(Qt::MouseButton b) {
    switch (b) {
    case Qt::LeftButton: return 1;
    case Qt::RightButton: return 2;
    case Qt::MiddleButton: return 4;
    default: return 0;
    }
}

// Uses the same bits as buttonCode(), so left and middle held together give 5 and a single code
// can be tested against the sum.
int buttonsHeld(Qt::MouseButtons b) {
    int s = 0;
    if (b & Qt::LeftButton) s |= 1;
    if (b & Qt::RightButton) s |= 2;
    if (b & Qt::MiddleButton) s |= 4;
    return s;
}

}  // namespace keymap
