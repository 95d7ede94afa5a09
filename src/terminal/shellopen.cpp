// Opening a path or address that the host names (ESC STX "<"), by the desktop shell's
// one rule for host-named targets: web and mail addresses and plain existing files only.
#include "core/debuglog.h"
#include "platform/desktop/desktopshell.h"
#include "terminal/terminal.h"

bool ShellOpenHostPath(const QByteArray& path) {
    const desktopshell::Verdict v = desktopshell::checkHostTarget(QString::fromLatin1(path));
    if (!v.allowed()) {
        DebugWrite(" refused to open " + path + " (" + v.refusal.toLatin1() + ")");
        return false;
    }
    return desktopshell::open(v.url);
}
