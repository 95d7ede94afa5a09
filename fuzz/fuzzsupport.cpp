#include "fuzzsupport.h"

#include "platform/desktop/desktopshell.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <memory>

namespace {
void quietMessages(QtMsgType, const QMessageLogContext&, const QString&) {}
}  // namespace

void fuzzSetUp(bool withGui) {
    static bool done = false;
    if (done) return;
    done = true;
    qInstallMessageHandler(quietMessages);
    static QTemporaryDir scratch;
    qputenv("QORBIN_CONFIG_DIR", QDir(scratch.path()).filePath(QStringLiteral("config")).toLocal8Bit());
    qputenv("HOME", scratch.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", QDir(scratch.path()).filePath(QStringLiteral(".config")).toLocal8Bit());
    QStandardPaths::setTestModeEnabled(true);
    // Host text may name PC paths to write (captures, reports) and files to open: the
    // paths it may use lie in the home and work folders, both in the scratch folder
    // (the work folder is made in the runtime folder), and nothing reaches the desktop.
    qputenv("XDG_RUNTIME_DIR", scratch.path().toLocal8Bit());
    desktopshell::setOpener([](const QUrl&) { return false; });
    if (withGui) {
        // Scanners: only the SANE test backend (the network backends probe the LAN for
        // seconds when the data screen form first loads).
        QFile dll(QDir(scratch.path()).filePath(QStringLiteral("dll.conf")));
        if (dll.open(QIODevice::WriteOnly)) dll.write("test\n");
        dll.close();
        qputenv("SANE_CONFIG_DIR", scratch.path().toLocal8Bit());
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "qorbin-fuzz";
        static char* argv[] = {name, nullptr};
        // Kept to the end of the process: the browser engine's exit routines need it alive.
        static QApplication* app = new QApplication(argc, argv);
        Q_UNUSED(app);
    }
}

void fuzzSettle() {
    if (!QCoreApplication::instance()) return;
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
