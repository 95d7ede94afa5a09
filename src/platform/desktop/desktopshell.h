#pragma once
// The desktop shell: opens an address or a file with the handler the desktop associates
// with it (browser, mail program, viewer), as the operator would by double-clicking.
// Every opening of the program goes through here; callers decide what may be opened.
#include <QUrl>
#include <functional>

namespace desktopshell {

// Hands url (an address, or QUrl::fromLocalFile for a file) to the desktop. Returns
// whether the desktop took it; it does not wait for the program it starts.
bool open(const QUrl& url);

// Tests: while set, every opening goes to the hook instead of the desktop and open()
// returns the hook's result. nullptr gives the desktop back.
using Opener = std::function<bool(const QUrl&)>;
void setOpener(Opener hook);

}  // namespace desktopshell
