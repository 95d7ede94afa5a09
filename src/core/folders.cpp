#include "core/folders.h"

#include "core/emulmain.h"
#include "core/errors.h"
#include "core/prompter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHostInfo>
#include <QStandardPaths>
#include <unistd.h>

namespace {
// The work folder lies in the shared temporary folder: it is made for this user alone,
// and one that another user made (or a link put in its place) is not entered.
constexpr QFileDevice::Permissions ownerOnly =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;

// Throws what entering the folder would fail with: 76 when it is missing (or not a
// folder), 70 when it may not be entered or, for a private folder, is not this user's.
void enterFolder(const QString& path, bool privateFolder) {
    const QFileInfo fi(path);
    if (!fi.exists() || !fi.isDir()) throw AppError(errnum::PathNotFound);
    if (!fi.isExecutable() || !fi.isReadable()) throw AppError(errnum::PermissionDenied);
    if (privateFolder && (fi.isSymLink() || fi.ownerId() != uint(::geteuid())))
        throw AppError(errnum::PermissionDenied);
}

// Creates a missing folder; a failure (75) goes to the caller.
void createFolder(const QString& path, bool privateFolder) {
    const QFileInfo fi(path);
    QDir().mkpath(fi.absolutePath());
    const bool made = privateFolder ? QDir().mkdir(path, ownerOnly) : QDir().mkpath(path);
    if (!made && !QFileInfo(path).isDir()) throw AppError(errnum::PathFileAccess);
}

// 1 when the folder can be entered; 0 when it was missing and has just been made.
// Other failures go to the error reporter: Abort (after reconnect) gives 0, Retry
// looks again, Ignore gives 1.
int checkFolder(const QString& operation, const QString& path, bool privateFolder) {
    int result = 1;
    Operation op(operation);
    op.handle([&](const AppError& e) {
        if (e.number != errnum::PathNotFound) return Recovery::Report;
        createFolder(path, privateFolder);
        result = 0;
        return Recovery::End;
    });
    op.step([&] { enterFolder(path, privateFolder); });
    return op.aborted() ? 0 : result;
}

// One look at the work folder for the start-up step: a folder that cannot be made
// counts as a failed look, so that two of them end in the start-up message.
int lookAtWorkFolder() {
    try {
        return Checktempdir();
    } catch (const AppError&) {
        return 0;
    }
}

// True when path lies strictly inside base (links resolved).
bool liesUnder(const QString& path, const QString& base) {
    const QString dir = QFileInfo(path).canonicalFilePath();
    const QString root = QFileInfo(base).canonicalFilePath();
    if (dir.isEmpty() || root.isEmpty()) return false;
    const QString rootSlash = root.endsWith(u'/') ? root : root + u'/';
    return dir.startsWith(rootSlash) && dir.size() > rootSlash.size();
}

// The user's own runtime folder when the session has one (a folder of this user that
// only the user may enter), else "".
QString runtimeFolder() {
    const QString dir = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (dir.isEmpty() || !QDir::isAbsolutePath(dir)) return QString();
    const QFileInfo fi(dir);
    if (!fi.isDir() || fi.isSymLink() || fi.ownerId() != uint(::geteuid())) return QString();
    return QDir::cleanPath(dir);
}

// A work folder start-up may go on in: a real folder (no link) of this user, that no one
// else may enter. A folder of the user's with wider rights is narrowed first.
bool ownWorkFolder(const QString& path) {
    const QFileInfo fi(path);
    if (!fi.exists() || fi.isSymLink() || !fi.isDir() || fi.ownerId() != uint(::geteuid())) return false;
    // Group and other rights (0x0077) are taken away.
    if (fi.permissions() & QFileDevice::Permissions(0x0077)) return QFile::setPermissions(path, ownerOnly);
    return true;
}
}  // namespace

QString GetSpecialFolder(int folder) {
    QString path;
    switch (folder) {
    case 0: path = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation); break;
    case 2: path = QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation); break;
    case 5: path = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation); break;
    case 38: path = QCoreApplication::applicationDirPath(); break;
    case 40: path = QDir::homePath(); break;
    default: return QString();
    }
    while (path.size() > 1 && path.endsWith(u'/')) path.chop(1);
    return path;
}

QString FindComputerName() { return QHostInfo::localHostName(); }

QString TempDirectory() {
    QString t = QDir::tempPath();
    if (!t.endsWith(u'/')) t += u'/';
    return t;
}

int Checktempdir() { return checkFolder(QStringLiteral("Checktempdir"), emul().workfolder, true); }

int Checkreportsdir() {
    return checkFolder(QStringLiteral("Checkreportsdir"), emul().docsfolder + QStringLiteral("/Reports"), false);
}

QString WorkFolderPath() {
    const QString runtime = runtimeFolder();
    if (!runtime.isEmpty()) return runtime + QStringLiteral("/Qorbin");
    return TempDirectory() + QStringLiteral("Qorbin-") + QString::number(::geteuid());
}

void Cleartempdir() {
    const QString work = emul().workfolder;
    const QString runtime = runtimeFolder();
    if (!liesUnder(work, QDir::tempPath()) && (runtime.isEmpty() || !liesUnder(work, runtime))) return;
    // Ordinary files directly inside; hidden files and sub-folders stay. The first
    // file that cannot be deleted ends the clearing.
    const QFileInfoList files = QDir(work).entryInfoList(QDir::Files, QDir::Name);
    for (const QFileInfo& f : files)
        if (!QFile::remove(f.absoluteFilePath())) return;
}

bool PrepareFolders() {
    EMULMAIN& e = emul();
    e.reportsfolder = QStringLiteral("\\\\REPORTS");
    e.workfolder = WorkFolderPath();
    // Whatever the answers in the error box, start-up never goes on in a folder that is
    // not the user's own: such a look counts as failed.
    auto look = [&] { return lookAtWorkFolder() == 1 && ownWorkFolder(e.workfolder) ? 1 : 0; };
    if (look() == 0 && look() == 0) {
        MsgBox(e.workfolder + QStringLiteral(" could not be created."), vbOKOnly);
        return false;
    }
    e.programfiles = GetSpecialFolder(38);
    const QString docs = GetSpecialFolder(5);
    e.docsfolder = docs;
    e.dsnfile = docs + QStringLiteral("/Reports/KEZ.ODBC.DSN");
    e.debugfolder = docs + u'/';
    e.debugfile = cleanFileName(QStringLiteral("debug") + FindComputerName() + e.profilename + QStringLiteral(".txt"));
    // A documents folder that cannot be made goes to the start-up trap (75).
    if (!docs.isEmpty() && !QFileInfo(docs).isDir()) createFolder(docs, false);
    return true;
}

QString cleanFileName(const QString& name) {
    QString out;
    out.reserve(name.size());
    for (QChar c : name) {
        if (c == u'/' || c == u'\\' || c == u':' || c.unicode() < 0x20 || c.unicode() == 0x7F) continue;
        out += c;
    }
    // No leading dots or blanks ("..", ". .", " .profile").
    qsizetype lead = 0;
    while (lead < out.size() && (out[lead] == u'.' || out[lead].isSpace())) ++lead;
    return out.mid(lead).trimmed();
}
