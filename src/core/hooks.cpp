/*
 * Keeps the one Hooks object, built on first use, and passes each hook call on to the function
 * stored there, testing first for an unset one because calling an empty std::function throws
 * std::bad_function_call.
 */
#include "core/hooks.h"

#include <QUrl>

Hooks& hooks() {
    static Hooks h;
    return h;
}

namespace hook {
void reconnect() {
    if (hooks().reconnect) hooks().reconnect();
}
bool openWithDesktop(const QUrl& url) { return hooks().openWithDesktop && hooks().openWithDesktop(url); }
TimingLogView* timingLogView() { return hooks().timingLogView ? hooks().timingLogView() : nullptr; }
void saveConfig() {
    if (hooks().saveConfig) hooks().saveConfig();
}
QString readStoredPassword(const QString& valueName) {
    return hooks().readStoredPassword ? hooks().readStoredPassword(valueName) : QString();
}
void compareVersion(int mode) {
    if (hooks().compareVersion) hooks().compareVersion(mode);
}
}  // namespace hook
