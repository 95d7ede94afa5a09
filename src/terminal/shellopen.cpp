// Opening a path or address that the host names (ESC STX "<"). The desktop opens it
// with its own handler; only web and mail addresses and plain existing files are handed
// on, so the host cannot start programs or launchers on the PC.
#include "app/debuglog.h"
#include "app/emulmain.h"
#include "platform/desktop/desktopshell.h"
#include "terminal/terminal.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace {
void refuse(const QByteArray& path, const char* why) {
    DebugWrite(" refused to open " + path + " (" + why + ")");
}
}  // namespace

bool ShellOpenHostPath(const QByteArray& path) {
    const QString text = QString::fromLatin1(path).trimmed();
    QUrl url;
    const QUrl asUrl(text, QUrl::StrictMode);
    const QString scheme = asUrl.isValid() ? asUrl.scheme().toLower() : QString();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https")) {
        if (asUrl.host().isEmpty()) {
            refuse(path, "no host");
            return false;
        }
        url = asUrl;
    } else if (scheme == QLatin1String("mailto")) {
        url = asUrl;
    } else {
        QString local;
        if (scheme == QLatin1String("file"))
            local = asUrl.toLocalFile();
        else if (QDir::isAbsolutePath(text))
            local = text;
        if (local.isEmpty()) {
            refuse(path, "not an address or an absolute path");
            return false;
        }
        const QFileInfo info(local);
        const QString target = info.canonicalFilePath();  // symbolic links followed
        const QFileInfo real(target);
        if (target.isEmpty() || !real.isFile()) {
            refuse(path, "no such file");
            return false;
        }
        if (real.isExecutable() || real.suffix().compare(QLatin1String("desktop"), Qt::CaseInsensitive) == 0 ||
            info.suffix().compare(QLatin1String("desktop"), Qt::CaseInsensitive) == 0) {
            refuse(path, "a program or launcher");
            return false;
        }
        url = QUrl::fromLocalFile(target);
    }
    return desktopshell::open(url);
}
