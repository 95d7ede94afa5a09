#pragma once
// The desktop shell: opens an address or a file with the handler the desktop associates
// with it (browser, mail program, viewer), as the operator would by double-clicking.
// Every opening of the program goes through here; callers decide what may be opened.
#include <QString>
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

// The one rule for what the host may have opened on the PC. An http or https address
// with a host, a mailto address, or (when files are allowed) an absolute path or file
// URL of an existing plain file that is no program, script or launcher (execute bit,
// ".desktop", or a program or script type by content) — symbolic links followed. The
// host never starts a program of its choosing.
struct Verdict {
    QUrl url;        // what to open (empty when refused)
    QString refusal; // why not ("" when allowed)
    bool allowed() const { return refusal.isEmpty(); }
};
Verdict checkHostTarget(const QString& text, bool filesAllowed = true);
// True for an http, https or mailto address (the scheme in any case).
bool isWebOrMailAddress(const QString& text);
// True when the file is a program, a script or a launcher.
bool isProgramFile(const QString& path);

}  // namespace desktopshell
