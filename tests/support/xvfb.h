#pragma once
// An X server of our own (Xvfb) on a free display, for tests that need a real X server:
// stopped when the object goes away.
#include <QProcess>
#include <QString>

class Xvfb {
public:
    ~Xvfb();
    // Starts Xvfb with one screen of the given size ("1600x1200"). False with *why set
    // when Xvfb is not installed or did not come up.
    bool start(QString* why, const QString& size = QStringLiteral("1600x1200"));
    QString display;  // ":N" once started

private:
    QProcess proc;
};
