#include "commandtest.h"

#include "interaction/query.h"
#include "shell/dataform.h"
#include "support/shellfixture.h"
#include "interaction/textinput.h"
#include "interaction/yarhelp.h"

#include <QAbstractButton>
#include <QDir>
#include <QPointer>

void CommandTest::SetUp() {
    ScreenTest::SetUp();
    // A work folder of this test's own: the host names files in it.
    emul().workfolder = tmp->filePath(QStringLiteral("work"));
    QDir().mkpath(emul().workfolder);
    // The main window loads without a host database: whatever its load asks is cancelled.
    // A window an earlier test left loaded was made for that test's state block.
    unloadAllWindows();
    auto strict = prompts.onUnexpected;
    prompts.onUnexpected = [](const QString&) {};
    dataform();
    prompts.onUnexpected = strict;
}

void CommandTest::TearDown() {
    delete queryForm(false);
    delete textInputForm(false);
    delete yarHelpFormIfLoaded();
    unloadAllWindows();
    ScreenTest::TearDown();
}

void CommandTest::answerModal(const char* window, const char* button, std::function<void(QWidget*)> look) {
    modalAnswered = false;
    auto* timer = new QTimer(qApp);
    timer->setInterval(10);
    const QString win = QLatin1String(window);
    const QString btn = QLatin1String(button);
    QObject::connect(timer, &QTimer::timeout, timer, [=, this] {
        QWidget* w = QApplication::activeModalWidget();
        if (!w || w->objectName() != win) return;
        auto* b = w->findChild<QAbstractButton*>(btn);
        if (!b) return;
        timer->stop();
        timer->deleteLater();
        if (look) look(w);
        modalAnswered = true;
        b->click();
    });
    timer->start();
}
