/*
 * Maps host file names and record ids onto folders and files below one root directory, and moves
 * record bytes between those files and callers. A host file name resolves to a folder first; the
 * raw methods then take that folder and turn the record id into a file name with reversible
 * escaping. Stored text separates attributes with LF, while the dynamic form uses byte 254, so
 * readDynamic chains folder lookup, raw read and conversion. No file stays open between calls.
 */
#include "gateway/account.h"
#include "platform/uniobjects/gatewayproto.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace kezhost::gateway {

using namespace gatewayproto;

namespace {
// Decided by the record id alone, whichever host file holds the record.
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

bool validRecordId(const QByteArray& id) { return !id.isEmpty() && id.size() <= MaxName; }

// "%" and every byte a file name cannot hold (or that would name another folder) become
// "%" and two hex digits; "." and ".." are written "%2E" and "%2E%2E". Ids that need no
// escape keep their own name, so an account folder stays readable.
QString recordFileName(const QByteArray& id) {
    QByteArray out;
    out.reserve(id.size());
    const bool dots = id == "." || id == "..";
    for (char c : id) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 32 || u == 127 || c == '/' || c == '\\' || c == '%' || dots) {
            out += '%';
            // The padding matters because recordIdOf takes exactly two digits after "%": LF is 10,
            // hex "a", and has to be written "%0A".
            out += QByteArray::number(u, 16).rightJustified(2, '0').toUpper();
        } else {
            out += c;
        }
    }
    return QString::fromLatin1(out);
}

QByteArray recordIdOf(const QString& fileName) {
    const QByteArray in = fileName.toLatin1();
    QByteArray out;
    out.reserve(in.size());
    for (qsizetype i = 0; i < in.size(); ++i) {
        bool ok = false;
        // The bound makes sure both digits are there: "A%2FB" gives "A/B", while in "5%" nothing
        // follows, ok stays false and the "%" is kept as it is.
        const int v = in[i] == '%' && i + 2 < in.size() ? in.mid(i + 1, 2).toInt(&ok, 16) : 0;
        if (ok) {
            out += char(v);
            i += 2;
        } else {
            out += in[i];
        }
    }
    return out;
}

// Both parts pass validName separately, so neither can step out of its parent folder. "A,B" gives
// root/A/B; ",B", "A," and "A,B,C" give an empty path.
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
    return QDir(fileDir).filePath(recordFileName(recordId));
}

bool Account::readRaw(const QString& fileDir, const QByteArray& recordId, QByteArray* out, bool* tooLarge) const {
    if (tooLarge) *tooLarge = false;
    QFile f(recordPath(fileDir, recordId));
    if (!QFileInfo(f.fileName()).isFile() || !f.open(QIODevice::ReadOnly)) return false;
    // Tested before readAll, so an oversized record is never loaded. Both failures return false;
    // only the flag tells them apart.
    if (f.size() > MaxRecord) {
        if (tooLarge) *tooLarge = true;
        return false;
    }
    *out = f.readAll();
    // Filled in memory at each read, so the file on disk keeps its placeholders.
    if (isTemplate(recordId)) {
        out->replace("@SQLITE_ODBC_DRIVER@", values.driverPath.toLocal8Bit());
        out->replace("@DATABASE@", values.databasePath.toLocal8Bit());
        out->replace("@HOST@", values.host.toLatin1());
    }
    return true;
}

// "A", LF, "B", LF becomes "A", 254, "B". With two closing LFs the second survives as an empty
// last attribute.
QByteArray Account::toDynamic(const QByteArray& raw) {
    QByteArray d = raw;
    if (d.endsWith('\n')) d.chop(1);
    d.replace('\n', char(254));
    return d;
}

// Adds no closing LF, so a record that ended in one does not come back byte for byte after
// toDynamic.
QByteArray Account::fromDynamic(const QByteArray& dyn) {
    QByteArray d = dyn;
    d.replace(char(254), '\n');
    return d;
}

bool Account::writeRaw(const QString& fileDir, const QByteArray& recordId, const QByteArray& bytes) const {
    // QSaveFile writes to a temporary file and replaces the record at commit; on an earlier return
    // the old record stays whole.
    QSaveFile f(recordPath(fileDir, recordId));
    if (!f.open(QIODevice::WriteOnly)) return false;
    if (f.write(bytes) != bytes.size()) return false;
    return f.commit();
}

// Creates the record if it is missing. Unlike writeRaw it changes the file in place, so a failed
// write can leave part of the bytes.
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
    if (dir.isEmpty() || !validRecordId(recordId) || !readRaw(dir, recordId, &raw)) return {};
    return toDynamic(raw);
}

} // namespace kezhost::gateway
