// qorbin [profile]
#include "app/startup.h"

#include <QApplication>
#include <QStringList>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Qorbin"));
    QApplication::setOrganizationName(QStringLiteral("Brightwell"));
    // The frame ends the program through its close routine, not by its last window.
    QApplication::setQuitOnLastWindowClosed(true);
    QStringList args = QApplication::arguments();
    args.removeFirst();
    setCommandLine(args.join(u' '));
    logo();
    return app.exec();
}
