#pragma once
// An X server of our own (Xvfb) on a free display, for tests that need a real X server:
// stopped when the object goes away.
#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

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

// Screenshot tests run a test of this program again in a child on an X server of its own
// (xvfb-run), which photographs its windows where the variables it is given say.

// The first of xvfb-run, Xvfb and xauth that is not installed; empty when all are.
QString missingXvfbTool();

// This process's environment for such a child: the xcb platform, no Wayland or session
// manager of the caller's desktop.
QProcessEnvironment xvfbChildEnvironment();

struct XvfbRun {
    bool ok = false;     // ended normally with exit code 0 (and its one test passed, when filtered)
    QByteArray output;   // what the child printed, stdout and stderr together
};

// Runs this test program with `args` (a --gtest_filter naming one test, say) under xvfb-run
// on one screen of `size`, bounded by `seconds` so that xvfb-run always takes its server down.
XvfbRun runUnderXvfb(const QProcessEnvironment& env, const QStringList& args,
                     const QString& size = QStringLiteral("1600x1200"), int seconds = 200);
