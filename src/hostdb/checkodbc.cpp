// ODBC set-up: the UniDK configuration and the file DSN fetched from the host.
#include "core/apperror.h"
#include "core/emulmain.h"
#include "core/errors.h"
#include "core/folders.h"
#include "core/prompter.h"
#include "hostdb/hostdb.h"
#include "hostdb/hostdb_internal.h"
#include "link/kezlogin.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QRegularExpression>
#include <QStandardPaths>

namespace {

constexpr int kMergeLines = 100;

[[noreturn]] void fileError(int number) { throw AppError(number, standardErrorText(number)); }

// The failure number of a file that cannot be opened at path.
[[noreturn]] void openError(const QFile& f, const QString& path) {
    if (!QFileInfo(QFileInfo(path).absolutePath()).isDir()) fileError(errnum::PathNotFound);
    if (f.error() == QFileDevice::PermissionsError) fileError(errnum::PermissionDenied);
    if (!QFileInfo::exists(path)) fileError(errnum::FileNotFound);
    fileError(errnum::PathFileAccess);
}

QByteArray readAll(const QString& path) {
    QFile f(path);
    if (!QFileInfo::exists(path)) fileError(QFileInfo(QFileInfo(path).absolutePath()).isDir() ? errnum::FileNotFound
                                                                                            : errnum::PathNotFound);
    if (!f.open(QIODevice::ReadOnly)) openError(f, path);
    return f.readAll();
}

void writeFile(const QString& path, const QByteArray& bytes, QIODevice::OpenMode mode) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | mode)) openError(f, path);
    if (f.write(bytes) != bytes.size()) fileError(errnum::PathFileAccess);
}

// Lines ending at CR LF, CR or LF.
QList<QByteArray> splitLines(const QByteArray& text) {
    QList<QByteArray> lines;
    QByteArray line;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            lines.append(line);
            line.clear();
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else {
            line += c;
        }
    }
    if (!line.isEmpty()) lines.append(line);
    return lines;
}

// Keeps the DSN files to their owner.
void ownerOnly(const QString& path) { QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner); }

}  // namespace

QString defaultUnidkPath() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
        .filePath(QStringLiteral("Qorbin/U2/UniDK"));
}

QString unidkPath() {
    const QString box = kezLogin().unidkpath->text().trimmed();
    // An empty box, or a Windows path such as the old default "C:\U2\UniDK", means the
    // default folder of this machine.
    static const QRegularExpression windowsPath(QStringLiteral("^[A-Za-z]:[\\\\/]|^[A-Za-z]:$|\\\\"));
    if (box.isEmpty() || windowsPath.match(box).hasMatch()) return defaultUnidkPath();
    return box;
}

QString accountDsnName(const QString& account) { return cleanFileName(account) + QStringLiteral(".DSN"); }

int Checkodbc(const QString& reportsfolder) {
    EMULMAIN& e = emul();

    // 1. The reports folder (made when missing; asked twice).
    if (Checkreportsdir() == 0 && Checkreportsdir() == 0) {
        MsgBox(e.docsfolder + QStringLiteral("/Reports Directory could not be created."), vbOKOnly);
        return 0;
    }

    const QString unidk = unidkPath();
    const QString configDir = unidk + QStringLiteral("/Config");
    const QString ucipath = configDir + QStringLiteral("/uci.config");
    const QString reportsDir = e.docsfolder + QStringLiteral("/Reports");

    QString context;
    bool quietSteps = false;  // the look-up and creation of uci.config: failures passed over
    Operation op(QStringLiteral("Checkodbc"));
    op.handle([&](const AppError& err) {
        if (err.number == errnum::PermissionDenied || quietSteps) return Recovery::Next;
        if (err.number == errnum::FileNotFound || err.number == errnum::PathNotFound ||
            err.number == errnum::PathFileAccess || err.number == errnum::BadFileName) {
            MsgBox(QStringLiteral("%1 %2").arg(err.number).arg(context), vbOKOnly);
            return Recovery::End;
        }
        return Recovery::Report;
    });

    // 2-4. uci.config, made with its section line when missing.
    quietSteps = true;
    bool noConfigFolder = false;
    op.step([&] {
        if (QFileInfo::exists(ucipath)) return;
        QDir().mkpath(defaultUnidkPath() + QStringLiteral("/Config"));
        if (!QFileInfo(configDir).isDir()) {
            noConfigFolder = true;
            return;
        }
        writeFile(ucipath, QByteArrayLiteral("[ODBC DATA SOURCES]\r\n"), QIODevice::Truncate);
    });
    quietSteps = false;
    if (noConfigFolder) {
        MsgBox(QStringLiteral("Unable to find %1/Config, Dashboard functions unavailable.").arg(unidk), vbOKOnly);
        return 0;
    }

    // 5. The lines of uci.config as they stand.
    QList<QByteArray> configLines;
    context = QStringLiteral("can't open ucipath for reading ") + ucipath;
    if (!op.step([&] {
            configLines.clear();
            for (const QByteArray& l : splitLines(readAll(ucipath))) configLines.append(l.trimmed());
        }))
        return 0;

    // 6. The host's lines. A fetch that failed stops here: no stale copy is used.
    const QString hostConfig = reportsfolder + QStringLiteral("\\uci.config.kez");
    context = QStringLiteral("can't open REPORTPATH for reading ") + hostConfig;
    const QString fetched = copyuvfile(hostConfig, e.workfolder);
    if (fetched != QLatin1String("uci.config.kez")) return 0;
    QList<QByteArray> merge;
    if (!op.step([&] {
            merge = splitLines(readAll(e.workfolder + QStringLiteral("/uci.config.kez")));
            if (merge.size() > kMergeLines) merge = merge.mid(0, kMergeLines);
        }))
        return 0;

    // 7-8. Appended unless the first line is there already (compared as a whole line).
    const QByteArray first = merge.value(0).trimmed();
    const bool found = first.isEmpty() || configLines.contains(first);
    if (!found) {
        context = QStringLiteral("can't open ucipath for append ") + ucipath;
        if (!op.step([&] {
                QByteArray add = "\r\n\r\n";
                for (const QByteArray& l : merge) add += l + "\r\n";
                writeFile(ucipath, add, QIODevice::Append);
            }))
            return 0;
    }

    // 9. The file DSN of the host.
    const QString dsnName = e.odbcuser.isEmpty() ? QStringLiteral("KEZ.ODBC.DSN") : QStringLiteral("KEZ.ODBC.SHORT.DSN");
    const QString fetchedDsn = reportsDir + QLatin1Char('/') + dsnName;
    if (copyuvfile(reportsfolder + QLatin1Char('\\') + dsnName, reportsDir) != dsnName) return 0;
    ownerOnly(fetchedDsn);

    // 10. The user line. The password is never written: every connection passes it.
    if (!e.odbcuser.isEmpty()) {
        context = QStringLiteral("can't open temppath ") + fetchedDsn;
        if (!op.step([&] { writeFile(fetchedDsn, "USER=" + e.odbcuser.toLatin1() + "\r\n", QIODevice::Append); }))
            return 0;
    }

    // 11. Copies at dsnfile and at the account's DSN. A copy refused (70) is passed over
    // and the other copy still made, but the answer is then 0: the old file left in its
    // place would name another host or user.
    const QString accountDsn = QFileInfo(e.dsnfile).absolutePath() + QLatin1Char('/') + accountDsnName(e.account);
    bool allCopied = true;
    for (const QString& target : {e.dsnfile, accountDsn}) {
        if (QFileInfo(target).absoluteFilePath() == QFileInfo(fetchedDsn).absoluteFilePath()) continue;
        context = QStringLiteral("Can't copy %1 to %2").arg(fetchedDsn, e.dsnfile);
        bool copied = false;
        if (!op.step([&] {
                const QByteArray bytes = readAll(fetchedDsn);
                if (QFileInfo::exists(target) && !QFile::remove(target)) fileError(errnum::PermissionDenied);
                writeFile(target, bytes, QIODevice::Truncate);
                ownerOnly(target);
                copied = true;
            }))
            return 0;
        allCopied = allCopied && copied;
    }
    return allCopied ? 1 : 0;
}
