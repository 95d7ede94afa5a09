// Host-named PC paths.
#include "commands/pcpath.h"

#include "app/apperror.h"
#include "app/emulmain.h"
#include "app/text8bit.h"

#include <QDir>

namespace {
QString& pcRoot() {
    static QString root;
    return root;
}
}  // namespace

void setHostPcRoot(const QString& root) { pcRoot() = root; }

namespace {
// An absolute path below the root: ".." never climbs above it.
QString belowRoot(const QString& path) {
    QStringList kept;
    for (const QString& part : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (part == QStringLiteral("..")) {
            if (!kept.isEmpty()) kept.removeLast();
        } else if (part != QStringLiteral(".")) {
            kept << part;
        }
    }
    return QDir::cleanPath(pcRoot() + QLatin1Char('/') + kept.join(QLatin1Char('/')));
}
}  // namespace

QString hostPcPath(const QByteArray& hostPath) {
    if (hostPath.contains('\0')) throw AppError(errnum::BadFileName);
    const QString given = win1252ToString(hostPath);
    if (given.startsWith(QLatin1Char('/')) && !given.startsWith(QStringLiteral("//")))
        return pcRoot().isEmpty() ? QDir::cleanPath(given) : belowRoot(given);
    // Only the last part of any other path counts, whichever separator it uses.
    QString name = given;
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    name = name.section(QLatin1Char('/'), -1);
    if (name.size() >= 2 && name.at(1) == QLatin1Char(':')) name = name.mid(2);  // "C:name"
    name = name.trimmed();
    if (name.isEmpty() || name == QStringLiteral(".") || name == QStringLiteral(".."))
        throw AppError(errnum::BadFileName);
    return QDir::cleanPath(emul().workfolder + QLatin1Char('/') + name);
}
