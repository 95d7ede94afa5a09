// The training-guide and support commands: the installation's addresses (build settings
// QORBIN_TRAINING_URL and QORBIN_SUPPORT_URL) opened in the operator's browser; when the
// desktop has none, a message box says so.
#include "commandbar/fkeybar.h"

#include "core/emulmain.h"
#include "core/errors.h"
#include "core/prompter.h"
#include "platform/desktop/desktopshell.h"

#include <QApplication>
#include <QScreen>
#include <QUrl>

namespace {

void openAddress(const QString& operation, const QString& address) {
    Operation op(operation);
    EMULMAIN& e = emul();
    if (!op.step([&] { e.commandarg = address.toUtf8(); })) return;
    if (!op.step([&] {
            QScreen* s = QGuiApplication::primaryScreen();
            e.desktopwindow = reinterpret_cast<quintptr>(s);
        }))
        return;
    // A desktop without a browser for the address says so to the operator.
    op.step([&] {
        if (!desktopshell::open(QUrl::fromEncoded(e.commandarg)))
            MsgBox(QStringLiteral("No web browser could open %1. Set a default web browser for this desktop "
                                  "(xdg-settings set default-web-browser ...) and try again.")
                       .arg(QString::fromUtf8(e.commandarg)),
                   vbOKOnly);
    });
}

}  // namespace

QString trainingGuideAddress() { return QStringLiteral(QORBIN_TRAINING_URL); }
QString supportSiteAddress() { return QStringLiteral(QORBIN_SUPPORT_URL); }

void trainingguide_click() { openAddress(QStringLiteral("trainingguide_click"), trainingGuideAddress()); }
void supportsite_click() { openAddress(QStringLiteral("supportsite_click"), supportSiteAddress()); }
