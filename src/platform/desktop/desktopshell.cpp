#include "platform/desktop/desktopshell.h"

#include <QDesktopServices>

namespace desktopshell {
namespace {
Opener& hook() {
    static Opener h;
    return h;
}
}  // namespace

bool open(const QUrl& url) {
    if (!url.isValid() || url.isEmpty()) return false;
    if (hook()) return hook()(url);
    return QDesktopServices::openUrl(url);
}

void setOpener(Opener h) { hook() = std::move(h); }

}  // namespace desktopshell
