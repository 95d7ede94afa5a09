// The composition root's wiring: sets the core's hooks to the pieces above it before
// anything runs. Built as an object of its own that every program and test program
// links directly (qorbin_link_all), so the hooks are set wherever the code runs.
#include "app/config.h"
#include "app/versioncheck.h"
#include "core/hooks.h"
#include "link/reconnect.h"
#include "platform/desktop/desktopshell.h"
#include "shell/dataform.h"
#include "shell/sqllogpane.h"

#include <QUrl>

namespace {
[[maybe_unused]] const bool wired = [] {
    Hooks& h = hooks();
    h.reconnect = [] { reconnect(); };
    h.openWithDesktop = [](const QUrl& url) { return desktopshell::open(url); };
    h.timingLogView = []() -> TimingLogView* { return dataformLoaded() ? dataform().sqllog : nullptr; };
    h.saveConfig = [] { SaveConfig(); };
    h.readStoredPassword = [](const QString& valueName) { return ReadStoredPassword(valueName); };
    h.compareVersion = [](int mode) { Compareversion(mode); };
    return true;
}();
}  // namespace
