#pragma once
// Mouse-over feedback on host screens: the bubble dropdata that shows a display label's
// text after the pointer rested on it for a second ("Display Bubble Text" checked), and
// the hover colours (white on black) of the dim label under the pointer.
class QWidget;

// Mouse move over normaldisplay(index): arms the bubble.
void normaldisplay_MouseMove(int index);
// droptimer's tick: shows the bubble.
void droptimer_Timer();
// Mouse move over dimdisplay(index).
void DIMDISPLAY_MOUSEMOVE(int index);
// Mouse move over the data window's own surface.
void Form_MouseMove();
// Hides the bubble and stops its timer.
void hideBubble();
