#pragma once
// Commands that use the host archive: CommandTest plus a test host serving its own copy
// of the account over the gateway, a work folder, and the desktop's opener recorded.
#include "commandtest.h"
#include "support/kezhost_process.h"

#include <QList>
#include <QUrl>

class HostFilesTest : public CommandTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // "<data>/account/KEZ/FORM.ARCHIVE/<folder>/<name>" of the test host's copy.
    QString archiveFile(const QString& folder, const QString& name) const;
    QByteArray archiveRecord(const QString& folder, const QString& name) const;
    void putArchiveRecord(const QString& folder, const QString& name, const QByteArray& bytes) const;
    QString work(const QString& name = {}) const;
    // Writes a file under the scratch folder and returns its path.
    QString writeFile(const QString& name, const QByteArray& bytes) const;
    static QByteArray readFile(const QString& path);

    KezHostProcess gateway;
    QList<QUrl> opened;  // what reached the desktop
};
