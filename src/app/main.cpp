// qorbin [profile]
#include "app/startup.h"

#include <QApplication>
#include <QStringList>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    configureApplication(app);
    QStringList args = QApplication::arguments();
    args.removeFirst();
    setCommandLine(args.join(u' '));
    // Shows the splash and starts its timer; Main runs later, inside the event loop exec() starts.
    logo();
    return app.exec();
}
