// qorbin [profile]
#include "app/startup.h"

#include <QApplication>
#include <QStringList>

int main(int argc, char** argv) {
    // The browser engine shares its graphics context with the windows.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    configureApplication(app);
    QStringList args = QApplication::arguments();
    args.removeFirst();
    setCommandLine(args.join(u' '));
    logo();
    return app.exec();
}
