// The common look of the dialogs' main buttons, and the about box's filling.
#include "commandbar/yarsettings.h"
#include "commands/loadtype.h"
#include "core/apperror.h"
#include "core/emulmain.h"
#include "core/timinglog.h"
#include "dashboard/taskedit.h"
#include "hostdb/hostdb.h"
#include "interaction/oper.h"
#include "interaction/yarhelp.h"
#include "link/kezlogin.h"
#include "link/quicklogin.h"
#include "shell/dataform.h"
#include "shell/sqllogpane.h"
#include "shell/yarabout.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVariant>

namespace {

// Style selector 6, then the style switch on: the look every listed button shares.
void styleButton(QPushButton* b) {
    // A null button raises AppError(91) before anything is set, which ends the whole styling run:
    // buttons further down the caller's list keep their earlier look.
    if (!b) throw AppError(91);
    b->setProperty("buttonStyle", 6);
    b->setProperty("buttonStyleSwitch", true);
    b->setStyleSheet(QStringLiteral(
        "QPushButton { border: 1px solid #40649c; border-radius: 3px; padding: 2px 10px;"
        " background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #fdfdfd, stop:1 #d7e1f0); }"
        "QPushButton:hover { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #ffffff, stop:1 #c3d4ee); }"
        "QPushButton:pressed { background: #b4c8e8; }"
        "QPushButton:disabled { color: #8c8c8c; border-color: #a0a0a0; }"));
}

// Checks a form pointer before a button is read through it. styleButton can test the button, but
// by then a null form would already have been dereferenced. Forms reached by reference, such as
// yarAbout(), are passed without it.
template <class F>
F* need(F* form) {
    if (!form) throw AppError(91);
    return form;
}

}  // namespace

// Runs as a step of Form_Load, after the design has made the panel's buttons and sqllog. The
// values set are constants, so running it again gives the same look.
void Dataform::buttonsetup() {
    styleButton(yarAbout().yaraboutok);
    styleButton(wpok);
    styleButton(need(sqllog)->sqllogclose);
    styleButton(need(sqllog)->sqllogsend);
    styleButton(wpspell);
    styleButton(wpcancel);
    styleButton(need(loadtypeForm())->loadtype_ok);
    styleButton(need(loadtypeForm())->loadtype_cancel);
    styleButton(need(operForm())->ok_button);
    styleButton(need(operForm())->cancel_button);
    styleButton(kezLogin().cmdok);
    styleButton(kezLogin().cmdcancel);
    styleButton(quickLogin().cmdcancel);
    styleButton(quickLogin().cmdok);
    styleButton(quickLogin().cmdadvanced);
    styleButton(need(taskeditForm())->tasksave);
    styleButton(need(taskeditForm())->taskcancel);
    styleButton(yarAbout().yaraboutok);
    styleButton(need(yarHelpForm())->endhelp);
    styleButton(need(yarHelpForm())->cancelbutton);
    styleButton(need(yarHelpForm())->inquiry);
    styleButton(yarSettings().yaroptok);
    styleButton(yarSettings().yarcancelsetting);
}

void Dataform::AboutFill() {
    // The host database test of the about box is uvconnect's test style.
    const UvConnection c = uvconnect(UvStyle::Test);
    UniSession& s = *c.session;
    // Taken before Disconnect, so the colour and the property below both show the outcome of the
    // test itself.
    const bool connected = c.connected();

    YARAbout& about = yarAbout();
    about.universe->setText(s.HostName + u' ' + s.AccountPath + u' ' + s.username);
    // Green for a connection that was made, red for one that failed; the text above is filled in
    // either way.
    about.universe->setStyleSheet(connected ? QStringLiteral("background: rgb(0, 255, 0);")
                                            : QStringLiteral("background: rgb(255, 0, 0);"));
    about.universe->setProperty("connected", connected);
    s.Disconnect();

    about.releaselabel->setText(QStringLiteral("Kez Release: ") + QString::fromLatin1(gethostrelease()));
    // show alone would leave an about box that is already open behind other windows, so it is also
    // raised and given the focus.
    about.show();
    about.raise();
    about.activateWindow();
}
