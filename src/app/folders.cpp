/*
 * Maps folder numbers to paths, makes working folders that are missing and strips unwanted
 * characters from file names.
 */
#include "app/folders.h"

#include "app/emulmain.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHostInfo>
#include <QStandardPaths>

// Minimal versions; the working-folder rules are completed with their tests.

QString GetSpecialFolder(int folder) {
    switch (folder) {
    case 0: return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    case 2: return QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation);
    case 5: return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    case 38: return QCoreApplication::applicationDirPath();
    case 40: return QDir::homePath();
    default: return QString();
    }
}

QString FindComputerName() { return QHostInfo::localHostName(); }

QString TempDirectory() {
    QString t = QDir::tempPath();
    // The root is already "/" and must not become "//"; "/tmp" becomes "/tmp/".
    if (!t.endsWith(u'/')) t += u'/';
    return t;
}

// The result tells what was there before the call: 1 for a folder found, 0 when mkpath had to be
// asked to make it, parents included. A second call tells whether that worked.
static int checkDir(const QString& path) {
    if (QFileInfo(path).isDir()) return 1;
    QDir().mkpath(path);
    return 0;
}

int Checktempdir() { return checkDir(emul().workfolder); }
int Checkreportsdir() { return checkDir(emul().docsfolder + QStringLiteral("/Reports")); }
void Cleartempdir() {}
bool PrepareFolders() { return true; }

QString cleanFileName(const QString& name) {
    QString out;
    for (QChar c : name) {
        // Dropped, not replaced: "a/b:c" gives "abc", so different names can end up equal.
        if (c == u'/' || c == u'\\' || c == u':' || c.unicode() < 0x20 || c.unicode() == 0x7F) continue;
        out += c;
    }
    while (out.startsWith(u'.')) out.remove(0, 1);
    return out.trimmed();
}
