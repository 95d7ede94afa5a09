#pragma once
// The skin framework: skins are Qt style sheets (*.qss) in the folder "styles" beside
// the program. A skin's name is its file name without ".qss".
#include <QObject>
#include <QString>
#include <QVector>

class QWidget;

struct SkinInfo {
    QString name;
    QString path;  // absolute
};

class SkinFramework : public QObject {
    Q_OBJECT
public:
    explicit SkinFramework(QObject* parent = nullptr);

    // The skins in folder, sorted by name without case.
    static QVector<SkinInfo> enumerateSkins(const QString& folder);
    // Loads a skin file; false (and no skin) when it cannot be read.
    bool loadSkin(const QString& path);
    // Applies the loaded skin to a window and its children.
    void applyWindow(QWidget* w);
    // Takes the skin off every window it was applied to.
    void removeSkin();
    QString loadedPath() const { return path; }
    QString styleSheet() const { return sheet; }

private:
    QString path;
    QString sheet;
    QVector<QWidget*> windows;
};

// The skins folder: "styles" beside the program, else the installed share folder,
// else the source tree's (a build run from its own folder).
QString skinsFolder();
