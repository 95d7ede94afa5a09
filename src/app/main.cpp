// qorbin [profile]
#include <QApplication>
#include <QLabel>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Qorbin"));
    QApplication::setOrganizationName(QStringLiteral("Brightwell"));
    QLabel placeholder(QStringLiteral("Kez"));
    placeholder.setObjectName(QStringLiteral("Kez"));
    placeholder.show();
    return app.exec();
}
