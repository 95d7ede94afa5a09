#pragma once
// What the host's windows share: designed places in twips, applied in pixels, and a
// key hook that sees a control's keys (as virtual-key codes and shift state) before
// the control does.
#include <QRectF>
#include <functional>

class QKeyEvent;
class QWidget;

// A control's place in twips (kept on the control, property "twips").
QRectF twipsGeometry(const QWidget* w);
void setTwipsGeometry(QWidget* w, const QRectF& twips);

// keyDown(keyCode, shift) runs for every key pressed in w; returning true takes the
// key away from w.
void hookKeys(QWidget* w, std::function<bool(int keyCode, int shift)> keyDown);

// Enter and Escape reaching a host's window itself: Enter belongs to its boxes (no
// default button) and Escape is no answer. True when the key was taken.
bool takeDialogKey(QKeyEvent* event);

// Virtual-key codes the host windows act on.
namespace vk {
inline constexpr int Enter = 13;
inline constexpr int F2 = 113;
inline constexpr int F3 = 114;
inline constexpr int F5 = 116;
inline constexpr int F6 = 117;
inline constexpr int F7 = 118;
inline constexpr int F8 = 119;
}  // namespace vk
