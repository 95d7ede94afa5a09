#include "core/debuglog.h"

#include "core/emulmain.h"
#include "core/errors.h"
#include "core/hooks.h"
#include "core/prompter.h"
#include "core/settings.h"
#include "core/text8bit.h"
#include "core/ui.h"
#include "core/vb.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>
#include <QStringList>
#include <QUrl>
#include <algorithm>
#include <memory>

namespace {
struct DebugLog {
    std::unique_ptr<QFile> file;
    std::function<QDateTime()> clock;
    std::function<void(bool)> checkHook;
    bool checkMark = false;
};

DebugLog& dlog() {
    static DebugLog d;
    return d;
}

QDateTime now() { return dlog().clock ? dlog().clock() : QDateTime::currentDateTime(); }

// "date time" of the moment of writing, as the off and write lines carry it.
QByteArray nowText() {
    const QDateTime t = now();
    return (DateText(t) + u' ' + TimeText(t)).toLatin1();
}

void setCheckMark(bool on) {
    dlog().checkMark = on;
    if (dlog().checkHook) dlog().checkHook(on);
}

struct Secrets {
    QSet<QString> known;
    std::function<QStringList()> boxes;
};
Secrets& secrets() {
    static Secrets s;
    return s;
}

// The failure number of a log that cannot be opened or written.
int fileFailure(const QString& path) {
    const QFileInfo dir(QFileInfo(path).absolutePath());
    if (!dir.isDir()) return errnum::PathNotFound;
    const QFileInfo fi(path);
    if (fi.isDir()) return errnum::PathFileAccess;
    if ((fi.exists() && !fi.isWritable()) || (!fi.exists() && !dir.isWritable())) return errnum::PermissionDenied;
    return errnum::PathFileAccess;
}

void openForAppend() {
    const QString path = debugLogPath();
    auto f = std::make_unique<QFile>(path);
    if (!f->open(QIODevice::WriteOnly | QIODevice::Append)) throw AppError(fileFailure(path));
    dlog().file = std::move(f);
}

// Appends one whole line whether or not debugging is on; 52 when the log is not open.
void writeLine(const QByteArray& line) {
    QFile* f = dlog().file.get();
    if (!f || !f->isOpen()) throw AppError(errnum::BadFileName);
    const QByteArray bytes = maskSecrets(line) + "\r\n";
    if (f->write(bytes) != bytes.size() || !f->flush()) throw AppError(fileFailure(f->fileName()));
}

// The session and version lines that every opening writes.
void writeHeader() {
    const QByteArray& p = emul().logprefix;
    writeLine(p + "Session:" + p);
    writeLine(p + p + "Version " + QByteArray::number(QORBIN_VERSION_MAJOR) + '.' +
              QByteArray::number(QORBIN_VERSION_MINOR) + '.' + QByteArray::number(QORBIN_VERSION_PATCH));
}

void trimFile(const QString& path) {
    if (!QFileInfo(path).isFile()) return;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) throw AppError(fileFailure(path));
    const qint64 size = f.size();
    if (size <= DebugLogKeep) return;  // below the limit, or exactly the part to keep
    // The newest DebugLogKeep bytes and the one before them: the kept part starts after
    // the first line end found there, so it begins at a line start.
    if (!f.seek(size - DebugLogKeep - 1)) throw AppError(errnum::PathFileAccess);
    const QByteArray tail = f.read(DebugLogKeep + 1);
    f.close();
    if (tail.size() != DebugLogKeep + 1) throw AppError(errnum::PathFileAccess);
    const qsizetype lf = tail.indexOf('\n');
    const QByteArray kept = lf < 0 ? QByteArray() : tail.mid(lf + 1);
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly)) throw AppError(fileFailure(path));
    if (out.write(kept) != kept.size() || !out.commit()) throw AppError(fileFailure(path));
}
}  // namespace

QString debugLogPath() { return emul().debugfolder + emul().debugfile; }

QByteArray makeLogPrefix() { return "<<" + nowText() + ">>"; }

void DebugWrite(const QByteArray& text, bool doublePrefix) {
    if (emul().debugon != 1 || !debugLogIsOpen()) return;
    QByteArray line = emul().logprefix;
    if (doublePrefix) line += emul().logprefix;
    try {
        writeLine(line + text);
    } catch (const AppError&) {
        // A log that can no longer be written loses the line; the operation goes on.
    }
}

void TrimDebug(const QString& fileName) {
    Operation op(QStringLiteral("TrimDebug"));
    op.step([&] { trimFile(emul().debugfolder + fileName); });
}

void OpenDebugLogAtStartup() {
    EMULMAIN& e = emul();
    e.debugon = ReadConfigValue(QStringLiteral("DebuggingMode")).isOne() ? 1 : 0;
    if (e.debugon == 1) {
        if (!QFileInfo(e.debugfolder).isDir()) {
            MsgBox(e.debugfolder + QStringLiteral(" cannot be found, debugging is turned off."), vbOKOnly);
            e.debugon = 0;
        } else {
            TrimDebug(e.debugfile);
            try {
                CloseDebugLog();
                openForAppend();
                e.logprefix = makeLogPrefix();
                writeHeader();
            } catch (const AppError&) {
                CloseDebugLog();
                setCheckMark(false);
                throw;
            }
        }
    }
    setCheckMark(e.debugon == 1);
}

void DebugOnOff() {
    EMULMAIN& e = emul();
    if (e.debugon == 1) {
        DebugWrite("Debug Off:<<" + nowText() + ">>");
        e.debugon = 0;
        CloseDebugLog();
        setCheckMark(false);
        return;
    }
    // Turning on: a missing file or a refused right lets the next step try; any other
    // failure ends the command quietly, leaving debugging off and the mark as it was.
    Operation op(QStringLiteral("DebugOnOff"));
    op.handle([](const AppError& x) {
        return x.number == errnum::FileNotFound || x.number == errnum::PermissionDenied ? Recovery::Next : Recovery::End;
    });
    op.steps({
        [] { CloseDebugLog(); },
        [] { openForAppend(); },
        [&] { e.logprefix = makeLogPrefix(); },
        [] { writeHeader(); },
        [&] { e.debugon = 1; },
        [] { setCheckMark(true); },
    });
}

void ViewDebugLog() {
    EMULMAIN& e = emul();
    Operation op(QStringLiteral("ViewDebugLog"));
    op.handle([&](const AppError& x) {
        if (x.number == errnum::PathNotFound) {
            MsgBox(e.debugfolder + QStringLiteral(" not valid, debugging turned off"), vbOKOnly);
            e.debugon = 0;
        }
        return Recovery::End;
    });
    op.steps({
        [] {
            CloseDebugLog();
            DoEvents();
        },
        [] {
            // The desktop's answer is not checked.
            hook::openWithDesktop(QUrl::fromLocalFile(debugLogPath()));
        },
        // The log stays open afterwards; other writers write only while debugon is 1.
        [] { openForAppend(); },
        [&] { writeLine(e.logprefix + "Debug Write:<<" + nowText() + ">>"); },
    });
}

void CloseDebugLog() { dlog().file.reset(); }

bool debugLogIsOpen() { return dlog().file && dlog().file->isOpen(); }

bool debugCheckMark() { return dlog().checkMark; }

void setDebugCheckMarkHook(std::function<void(bool)> hook) {
    dlog().checkHook = std::move(hook);
    if (dlog().checkHook) dlog().checkHook(dlog().checkMark);
}

void setDebugLogClock(std::function<QDateTime()> clock) { dlog().clock = std::move(clock); }

void noteSecret(const QString& secret) {
    if (!secret.isEmpty()) secrets().known.insert(secret);
}

void forgetSecrets() { secrets().known.clear(); }

void setSecretBoxesHook(std::function<QStringList()> hook) { secrets().boxes = std::move(hook); }

QByteArray maskSecrets(QByteArray line) {
    const EMULMAIN& e = emul();
    QStringList all{e.hostpassword, e.odbcpassword, e.autopassword, e.autooperatorpassword};
    for (const QString& s : secrets().known) all << s;
    if (secrets().boxes) all << secrets().boxes();
    // Longest first, so that a password inside a longer one leaves nothing of it.
    std::sort(all.begin(), all.end(), [](const QString& a, const QString& b) { return a.size() > b.size(); });
    for (const QString& secret : all) {
        if (secret.isEmpty()) continue;
        line.replace(stringToWin1252(secret), QByteArrayLiteral("********"));
        const QByteArray utf8 = secret.toUtf8();
        if (utf8 != stringToWin1252(secret)) line.replace(utf8, QByteArrayLiteral("********"));
    }
    return line;
}
