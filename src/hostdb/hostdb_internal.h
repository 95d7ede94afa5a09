#pragma once
// Pieces of the host record operations that are tested on their own.
#include <QByteArray>
#include <QString>

// A host path "...\DIRECTORY\NAME": name after the last backslash, directory between
// the last two (empty with a single backslash), folderPart the text before the last
// backslash. A path without a backslash is a record name alone.
struct HostPath {
    QString directory;
    QString name;
    QString folderPart;
};
HostPath splitHostPath(const QString& hostpath);

// The ODBC configuration and DSN records, whose copies get the driver-name rewrite.
bool isOdbcConfigRecord(const QString& name);

// Rewrites "DRIVER=IBM UniVerse" to "DRIVER=UniVerse" in a text that arrives in blocks,
// also where an occurrence spans two blocks. Holds back at most the pattern's length.
class DriverRewriter {
public:
    explicit DriverRewriter(bool active);
    // The text that is ready to be written.
    QByteArray feed(const QByteArray& block);
    // What was held back, at the end.
    QByteArray finish();

private:
    bool on;
    QByteArray carry;
};

// The account DSN's file name: the account cleaned for the disk, then ".DSN".
QString accountDsnName(const QString& account);
