#pragma once
// What the core and the subsystems reach above them without including it: each hook
// is set once, before anything runs, by the composition root (app/wiring.cpp), which
// every program and test program links. A hook that is not set does nothing (and a
// reader gives its empty value).
#include <QString>
#include <functional>

class QUrl;
class TimingLogView;

struct Hooks {
    // Abort in the error reporter: the link's reconnect.
    std::function<void()> reconnect;
    // Hands a file or address to the desktop's own handler (the debug log's "open").
    std::function<bool(const QUrl&)> openWithDesktop;
    // The pane that shows the timing log once it exists (Dataform's sqllog), else nullptr.
    std::function<TimingLogView*()> timingLogView;
    // The settings catalogue of the start-up: writing the whole tree, reading a stored
    // password (app/config.h), and the version check (app/versioncheck.h).
    std::function<void()> saveConfig;
    std::function<QString(const QString&)> readStoredPassword;
    std::function<void(int)> compareVersion;
};
Hooks& hooks();

// The calls through the hooks.
namespace hook {
void reconnect();
bool openWithDesktop(const QUrl& url);
TimingLogView* timingLogView();
void saveConfig();
QString readStoredPassword(const QString& valueName);
void compareVersion(int mode);
}  // namespace hook
