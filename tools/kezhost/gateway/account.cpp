#include "gateway/account.h"
#include "platform/uniobjects/gatewayproto.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace kezhost::gateway {

using namespace gatewayproto;

namespace {
bool isTemplate(const QByteArray& recordId) {
    return recordId == "uci.config.kez" || recordId.endsWith(".DSN");
}
}  // namespace

bool validName(const QByteArray& name) {
    if (name.isEmpty() || name.size() > MaxName || name == "." || name == "..") return false;
    for (char c : name) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 32 || u == 127 || c == '/' || c == '\\') return false;
    }
    return true;
}

QString Account::filePath(const QByteArray& fileName) const {
    const qsizetype comma = fileName.indexOf(',');
    const QByteArray top = comma < 0 ? fileName : fileName.left(comma);
    if (!validName(top)) return {};
    QString path = QDir(rootDir).filePath(QString::fromLatin1(top));
    if (comma >= 0) {
        const QByteArray sub = fileName.mid(comma + 1);
        if (!validName(sub) || sub.contains(',')) return {};
        path = QDir(path).filePath(QString::fromLatin1(sub));
    }
    return path;
}

QString Account::existingFile(const QByteArray& fileName) const {
    const QString p = filePath(fileName);
    return !p.isEmpty() && QFileInfo(p).isDir() ? p : QString();
}

QString Account::recordPath(const QString& fileDir, const QByteArray& recordId) {
    return QDir(fileDir).filePath(QString::fromLatin1(recordId));
}

bool Account::readRaw(const QString& fileDir, const QByteArray& recordId, QByteArray* out, bool* tooLarge) const {
    if (tooLarge) *tooLarge = false;
    QFile f(recordPath(fileDir, recordId));
    if (!QFileInfo(f.fileName()).isFile() || !f.open(QIODevice::ReadOnly)) return false;
    if (f.size() > MaxRecord) {
        if (tooLarge) *tooLarge = true;
        return false;
    }
    *out = f.readAll();
    if (isTemplate(recordId)) {
        out->replace("@SQLITE_ODBC_DRIVER@", values.driverPath.toLocal8Bit());
        out->replace("@DATABASE@", values.databasePath.toLocal8Bit());
        out->replace("@HOST@", values.host.toLatin1());
    }
    return true;
}

QByteArray Account::toDynamic(const QByteArray& raw) {
    QByteArray d = raw;
    if (d.endsWith('\n')) d.chop(1);
    d.replace('\n', char(254));
    return d;
}

QByteArray Account::fromDynamic(const QByteArray& dyn) {
    QByteArray d = dyn;
    d.replace(char(254), '\n');
    return d;
}

bool Account::writeRaw(const QString& fileDir, const QByteArray& recordId, const QByteArray& bytes) const {
    QSaveFile f(recordPath(fileDir, recordId));
    if (!f.open(QIODevice::WriteOnly)) return false;
    if (f.write(bytes) != bytes.size()) return false;
    return f.commit();
}

bool Account::appendRaw(const QString& fileDir, const QByteArray& recordId, const QByteArray& bytes) const {
    QFile f(recordPath(fileDir, recordId));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append)) return false;
    return f.write(bytes) == bytes.size();
}

bool Account::remove(const QString& fileDir, const QByteArray& recordId) const {
    return QFile::remove(recordPath(fileDir, recordId));
}

QByteArray Account::readDynamic(const QByteArray& fileName, const QByteArray& recordId) const {
    const QString dir = existingFile(fileName);
    QByteArray raw;
    if (dir.isEmpty() || !validName(recordId) || !readRaw(dir, recordId, &raw)) return {};
    return toDynamic(raw);
}

} // namespace kezhost::gateway
