#pragma once
// A UniVerse-style account folder: a host file is a folder, a record is a file in it,
// and "FILE,SUB" names the sub-folder FILE/SUB.
#include <QByteArray>
#include <QString>

namespace kezhost::gateway {

// What the templates among the records are filled with.
struct TemplateValues {
    QString driverPath;    // @SQLITE_ODBC_DRIVER@
    QString databasePath;  // @DATABASE@
    QString host = QStringLiteral("127.0.0.1");  // @HOST@
};

// A file, record, account or subroutine name the gateway accepts: 1 to 255 bytes, no
// "/", "\", NUL or control characters, not "." or "..".
bool validName(const QByteArray& name);
// A record id the gateway accepts: 1 to 255 bytes of any value ("/" included, as
// UniVerse allows). The empty id names no record.
bool validRecordId(const QByteArray& id);
// The file name that holds a record, and back: reversible for every id.
QString recordFileName(const QByteArray& id);
QByteArray recordIdOf(const QString& fileName);

class Account {
public:
    Account() = default;
    Account(QString root, TemplateValues values) : rootDir(std::move(root)), values(std::move(values)) {}
    const QString& root() const { return rootDir; }

    // The folder of a host file ("" when the name is not acceptable). Does not check that
    // it exists.
    QString filePath(const QByteArray& fileName) const;
    // The folder when it exists, else "".
    QString existingFile(const QByteArray& fileName) const;
    static QString recordPath(const QString& fileDir, const QByteArray& recordId);

    // The record's bytes as stored (templates filled). False when it does not exist or
    // cannot be read; *tooLarge when it is over the record limit.
    bool readRaw(const QString& fileDir, const QByteArray& recordId, QByteArray* out, bool* tooLarge = nullptr) const;
    // READ form: line ends (LF) become attribute marks, one closing LF dropped.
    static QByteArray toDynamic(const QByteArray& raw);
    static QByteArray fromDynamic(const QByteArray& dyn);
    bool writeRaw(const QString& fileDir, const QByteArray& recordId, const QByteArray& bytes) const;
    bool appendRaw(const QString& fileDir, const QByteArray& recordId, const QByteArray& bytes) const;
    bool remove(const QString& fileDir, const QByteArray& recordId) const;

    // Convenience for handlers: a record of a plain host file in READ form ("" if none).
    QByteArray readDynamic(const QByteArray& fileName, const QByteArray& recordId) const;

private:
    QString rootDir;
    TemplateValues values;
};

} // namespace kezhost::gateway
