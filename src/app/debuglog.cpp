/*
 * Appends prefixed lines to the debug log held by logFile(), which keeps the one QFile; debugon in
 * emul() decides whether DebugWrite writes at all.
 */
#include "app/debuglog.h"

#include "app/emulmain.h"

#include <QDateTime>
#include <QFile>
#include <memory>

// Minimal version; trimming, the start-up opening and the commands come with their tests.

namespace {
std::unique_ptr<QFile>& logFile() {
    static std::unique_ptr<QFile> f;
    return f;
}
}  // namespace

QByteArray makeLogPrefix() {
    const QDateTime now = QDateTime::currentDateTime();
    return "<<" + now.toString(QStringLiteral("M/d/yyyy h:mm:ss AP")).toLatin1() + ">>";
}

void DebugWrite(const QByteArray& text, bool doublePrefix) {
    if (emul().debugon != 1 || !logFile() || !logFile()->isOpen()) return;
    // The prefix is taken as emul() holds it; makeLogPrefix builds a new one but does not store
    // it.
    QByteArray line = emul().logprefix;
    if (doublePrefix) line += emul().logprefix;
    line += text;
    line += "\r\n";
    logFile()->write(line);
    // Flushed line by line, so no written line waits in the buffer if the program stops.
    logFile()->flush();
}

void TrimDebug(const QString&) {}
void OpenDebugLogAtStartup() {}
void DebugOnOff() {}
void ViewDebugLog() {}
void CloseDebugLog() { logFile().reset(); }
bool debugLogIsOpen() { return logFile() && logFile()->isOpen(); }
