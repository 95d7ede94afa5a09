#pragma once
// What the host's windows share: designed places in twips, applied in pixels, the one
// key router that hands a control's keys (as virtual-key codes and shift state) to its
// handler before the control sees them, and the answers the windows send.
#include <QByteArray>
#include <QRectF>
#include <functional>

class QKeyEvent;
class QWidget;

// A control's place in twips (kept on the control, property "twips").
QRectF twipsGeometry(const QWidget* w);
void setTwipsGeometry(QWidget* w, const QRectF& twips);

// A key pressed in a host control, as its handlers take it.
struct HostKey {
    int code = 0;        // virtual-key code; 0 for a key that has none
    int shift = 0;       // Shift 1, Ctrl 2, Alt 4
    bool typed = false;  // a printable character (not Enter or Tab): a typing key
};
// The key router: keyDown runs for every key pressed in w, before w sees it; returning
// true takes the key away from w.
void routeKeys(QWidget* w, std::function<bool(const HostKey& key)> keyDown);
// keyDown(keyCode, shift) for every key with a virtual-key code pressed in w; returning
// true takes the key away from w.
void hookKeys(QWidget* w, std::function<bool(int keyCode, int shift)> keyDown);

// Enter and Escape reaching a host's window itself: Enter belongs to its boxes (no
// default button) and Escape is no answer. True when the key was taken.
bool takeDialogKey(QKeyEvent* event);

// The answers the host windows send.
namespace reply {
inline const QByteArray Enter("\r");
inline const QByteArray Cancel("-1\r");
inline const QByteArray Insert("INSERT\r");
inline const QByteArray End("END\r");
inline const QByteArray Abort("ABORT\r");
inline const QByteArray Inquiry("INQUIRY\r");
inline const QByteArray PreviousPage("PPAGE\r");
inline const QByteArray NextPage("NPAGE\r");
}  // namespace reply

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
