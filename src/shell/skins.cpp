/*
 * Finds style sheet files in a folder, holds the text of one loaded skin and puts it on windows. A
 * skin must be loaded before it is applied, since applyWindow sets whatever text is held. Windows
 * are remembered, not owned, so that removeSkin can clear them later.
 */
#include "shell/skins.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QWidget>
#include <algorithm>
#include "qorbin_sourcedir.h"

SkinFramework::SkinFramework(QObject* parent) : QObject(parent) {}

QVector<SkinInfo> SkinFramework::enumerateSkins(const QString& folder) {
    QVector<SkinInfo> out;
    if (folder.isEmpty()) return out;
    const QDir dir(folder);
    for (const QFileInfo& fi : dir.entryInfoList({QStringLiteral("*.qss")}, QDir::Files | QDir::Readable))
        out.push_back({fi.completeBaseName(), fi.absoluteFilePath()});
    std::sort(out.begin(), out.end(), [](const SkinInfo& a, const SkinInfo& b) {
        return QString::compare(a.name, b.name, Qt::CaseInsensitive) < 0;
    });
    return out;
}

// A failed load also drops the skin held before, so applying afterwards clears a window's style
// sheet.
bool SkinFramework::loadSkin(const QString& p) {
    QFile f(p);
    if (p.isEmpty() || !f.open(QIODevice::ReadOnly)) {
        path.clear();
        sheet.clear();
        return false;
    }
    path = QFileInfo(p).absoluteFilePath();
    sheet = QString::fromUtf8(f.readAll());
    return true;
}

void SkinFramework::applyWindow(QWidget* w) {
    if (!w) return;
    w->setStyleSheet(sheet);
    // Applying again refreshes the sheet but adds no second entry or connection; the connection
    // drops a destroyed window, whose pointer removeSkin would otherwise use.
    if (!windows.contains(w)) {
        windows.push_back(w);
        connect(w, &QObject::destroyed, this, [this, w] { windows.removeAll(w); });
    }
}

void SkinFramework::removeSkin() {
    for (QWidget* w : windows) w->setStyleSheet(QString());
}

QString skinsFolder() {
    const QString app = QCoreApplication::applicationDirPath();
    const QStringList candidates = {QDir(app).filePath(QStringLiteral("styles")),
                                    QDir(app).filePath(QStringLiteral("../share/qorbin/styles")),
                                    QStringLiteral(QORBIN_SOURCE_DIR "/styles")};
    for (const QString& c : candidates)
        if (QFileInfo(c).isDir()) return QDir(c).absolutePath();
    return {};
}
