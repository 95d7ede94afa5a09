#include "support/shellfixture.h"

#include "app/settings.h"
#include "app/startup.h"
#include "app/timinglog.h"
#include "app/versioncheck.h"
#include "commandbar/yarsettings.h"
#include "commands/loadtype.h"
#include "dashboard/taskedit.h"
#include "interaction/oper.h"
#include "interaction/yarhelp.h"
#include "link/kezlogin.h"
#include "link/quicklogin.h"
#include "link/standin_calls.h"
#include "shell/dataform.h"
#include "shell/kez.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

void useSaneTestBackend() {
    static QTemporaryDir* dir = nullptr;
    if (dir) return;
    dir = new QTemporaryDir();
    QFile f(QDir(dir->path()).filePath(QStringLiteral("dll.conf")));
    if (f.open(QIODevice::WriteOnly)) f.write("test\n");
    f.close();
    qputenv("SANE_CONFIG_DIR", dir->path().toLocal8Bit());
}

void unloadAllWindows() {
    unloadLogo();
    unloadShellWindows();
    delete loadtypeFormIfLoaded();
    delete taskeditFormIfLoaded();
    delete operFormIfLoaded();
    delete yarHelpFormIfLoaded();
    unloadQuickLogin();
    unloadKezLogin();
    unloadYarSettings();
    takePendingTimingLines();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void ShellTest::SetUp() {
    useSaneTestBackend();
    QorbinTest::SetUp();
    unloadAllWindows();
    linkStandinCalls().clear();
    resetMainGuard();
    resetStartupHooks();
    resetVersionCheckHooks();
    setTimingFileOpener(nullptr);
    Dataform::leftButtonDown = [] { return false; };
}

void ShellTest::TearDown() {
    unloadAllWindows();
    resetStartupHooks();
    resetVersionCheckHooks();
    setTimingFileOpener(nullptr);
    QorbinTest::TearDown();
}

void ShellTest::setting(const QString& name, const QVariant& value) { WriteConfigValue(name, value); }
