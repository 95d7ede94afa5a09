// Reconnecting (a new session object and the screens set up again) and the program's end.
#include "link/reconnect.h"

#include "core/emulmain.h"
#include "core/errors.h"
#include "core/ui.h"
#include "dashboard/dashboard.h"
#include "link/kezlogin.h"
#include "link/linkui.h"
#include "link/login.h"
#include "link/loginsequence.h"
#include "link/quicklogin.h"
#include "link/session.h"
#include "render/render.h"
#include "screen/screen.h"
#include "shell/dataform.h"
#include "shell/kez.h"

#include <QMdiSubWindow>
#include <QProgressBar>
#include <cstdlib>

std::function<void()>& reconnectOverride() {
    static std::function<void()> hook;
    return hook;
}

void reconnect() {
    if (const auto& hook = reconnectOverride()) {
        hook();
        return;
    }
    EMULMAIN& e = emul();
    Operation op(QStringLiteral("reconnect"));
    // The screens: no host menu or data screen, host output echoed to the terminal.
    if (!op.step([&] {
            e.MENUSON = false;
            e.DATAON = false;
            e.termecho = 1;
        }))
        return;
    if (!op.step([] { ClearDataform(); })) return;
    if (!op.step([] { HideInputFields(); })) return;
    if (!op.step([] {
            Dataform& d = dataform();
            if (QMdiSubWindow* sub = d.subWindow()) sub->show();
            d.show();
        }))
        return;
    if (!op.step([] { YarSetup(); })) return;
    if (!op.step([] {
            QWidget* t = dataform().termwind;
            if (t && t->isVisible()) t->setFocus();
        }))
        return;
    // The old session object stays, disconnected, in its entry; the next entry gets a
    // new one. The count goes up even when dropping the old link failed and was ignored.
    if (!op.step([&] { dconnect(e.sessionnumber); })) return;
    if (!op.step([&] { e.sessionnumber += 1; })) return;
    if (!op.step([&] { createsession(e.sessionnumber); })) return;
    if (!op.step([] { DoEvents(); })) return;
    if (e.loginstyle == QLatin1String("NONE")) {
        if (!op.step([] { OpenTelnetConnection(0); })) return;
        if (e.guimode == 1) {
            // The host asks for the account again: the scripted login answers from there.
            if (!op.step([&] {
                    e.loginstate = 3;
                    kezLogin().prglogin->setValue(50);
                }))
                return;
            if (!op.step([] { LoginSequence(); })) return;
            if (!op.step([] { Dashboardshow(); })) return;
        }
    } else {
        // The operator logs in again through the forms; no link is opened here.
        if (!op.step([&] {
                e.loginstate = -1;
                quickLogin();
                kezLogin().show();
            }))
            return;
    }
    op.step([&] {
        if (checkstate(e.sessionnumber) != 0) linkui::setDataformCaption(getname(e.sessionnumber));
    });
}

std::function<void(int)>& programExitHook() {
    // Ends the process at once, from whatever depth of event handling it is called.
    static std::function<void(int)> hook = [](int code) { std::exit(code); };
    return hook;
}

void Closetelnet() {
    Operation op(QStringLiteral("Closetelnet"));
    if (!op.step([] { dconnect(emul().sessionnumber); })) return;
    op.step([] { Closeout(); });
}

void Closeout() {
    Operation op(QStringLiteral("Closeout"));
    if (!op.step([] { dconnect(emul().sessionnumber); })) return;
    // The windows are taken down with deleteLater: Closeout often runs inside one of
    // their own handlers (the frame's close handling), which must not find itself deleted.
    if (!op.step([] {
            if (!kezLoginLoaded()) return;
            KezLogin& k = kezLogin();
            k.hide();
            k.deleteLater();
        }))
        return;
    // The frame goes without its close handling (no question, no second shutdown);
    // Dataform, its child, goes with it.
    if (!op.step([] {
            if (!kezLoaded()) return;
            Kez& k = kez();
            k.hide();
            k.deleteLater();
        }))
        return;
    op.step([] { programExitHook()(0); });
}
