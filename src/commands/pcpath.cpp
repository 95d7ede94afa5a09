// Host-named PC paths.
#include "commands/pcpath.h"

#include "core/apperror.h"
#include "core/emulmain.h"
#include "core/text8bit.h"

#include <QDir>
#include <QFileInfo>

namespace {

[[noreturn]] void refuse() { throw AppError(errnum::BadFileName); }

// The folders a host-named path may lie in: the home folder (unless it is the root of
// the file system) and the work folder.
QStringList allowedFolders() {
    QStringList out;
    for (const QString& f : {QDir::homePath(), emul().workfolder}) {
        const QString clean = f.isEmpty() ? QString() : QDir::cleanPath(f);
        if (!clean.isEmpty() && clean != QLatin1String("/") && QDir::isAbsolutePath(clean)) out << clean;
    }
    return out;
}

bool within(const QString& path, const QString& folder) {
    return path.size() > folder.size() + 1 && path.startsWith(folder) && path.at(folder.size()) == QLatin1Char('/');
}

bool withinAny(const QString& path, const QStringList& folders) {
    for (const QString& f : folders)
        if (within(path, f)) return true;
    return false;
}

// Where an absolute, cleaned path really leads: every symbolic link on the way followed.
// Empty when a link on the way leads to nothing (where a write would land is not known).
QString resolved(const QString& path) {
    const QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString existing = QStringLiteral("/");
    qsizetype i = 0;
    for (; i < parts.size(); ++i) {
        const QString next = QDir(existing).filePath(parts[i]);
        const QFileInfo fi(next);
        if (!fi.exists()) {
            if (fi.isSymLink()) return {};
            break;
        }
        existing = next;
    }
    QString out = QFileInfo(existing).canonicalFilePath();
    if (out.isEmpty()) return {};
    for (; i < parts.size(); ++i) out = QDir(out).filePath(parts[i]);
    return out;
}

// The folders as they really are (a home folder reached through a link, say).
QStringList resolvedFolders(const QStringList& folders) {
    QStringList out;
    for (const QString& f : folders) {
        const QString r = resolved(f);
        out << (r.isEmpty() ? f : r);
    }
    return out;
}

}  // namespace

QString hostPcPath(const QByteArray& hostPath) {
    if (hostPath.contains('\0')) refuse();
    const QString given = win1252ToString(hostPath);
    const QStringList folders = allowedFolders();
    QString path;
    if (given.startsWith(QLatin1Char('/')) && !given.startsWith(QStringLiteral("//"))) {
        const QStringList parts = given.split(QLatin1Char('/'), Qt::SkipEmptyParts);
        if (parts.isEmpty()) refuse();
        for (const QString& part : parts)
            if (part.startsWith(QLatin1Char('.'))) refuse();
        path = QLatin1Char('/') + parts.join(QLatin1Char('/'));
        if (!withinAny(path, folders)) refuse();
    } else {
        // Only the last part of any other path counts, whichever separator it uses.
        QString name = given;
        name.replace(QLatin1Char('\\'), QLatin1Char('/'));
        name = name.section(QLatin1Char('/'), -1);
        if (name.size() >= 2 && name.at(1) == QLatin1Char(':')) name = name.mid(2);  // "C:name"
        name = name.trimmed();
        if (name.isEmpty() || name.startsWith(QLatin1Char('.'))) refuse();
        path = QDir::cleanPath(emul().workfolder + QLatin1Char('/') + name);
    }
    const QString real = resolved(path);
    if (real.isEmpty() || !withinAny(real, resolvedFolders(folders))) refuse();
    return path;
}
