// The browser command B: L opens an address in the browser pane, D keeps data for the
// page, J runs a script in the page with that data and shows its result.
#include "commands/commandtable.h"
#include "commands/hostcommand.h"

#include "core/emulmain.h"
#include "core/errors.h"
#include "core/prompter.h"
#include "core/text8bit.h"
#include "dashboard/dashpanes.h"
#include "platform/browser/browser.h"

void commandB(Operation& op) {
    EMULMAIN& e = emul();
    const QByteArray token = e.worktext;
    if (!op.step([&] { e.dockbrowser = DashPaneIds::Browser; })) return;
    const char sub = token.size() >= 5 ? token.at(4) : '\0';
    auto showBrowserPane = [] {
        showPane(DashPaneIds::Browser);
        selectPane(DashPaneIds::Browser);
    };
    switch (sub) {
    case 'L':
        op.steps({
            [&] { e.commandarg = commandText(token); },
            [&] { dashBrowser().navigate(win1252ToString(e.commandarg)); },
            showBrowserPane,
        });
        break;
    case 'D': op.step([&] { e.browserdata = commandText(token); }); break;
    case 'J':
        op.steps({
            [&] { e.commandarg = commandText(token); },
            [&] {
                e.scriptresult = stringToWin1252(
                    dashBrowser().runScript(win1252ToString(e.commandarg), win1252ToString(e.browserdata)));
            },
            [&] { MsgBox(QStringLiteral("java result ") + win1252ToString(e.scriptresult)); },
            showBrowserPane,
        });
        break;
    default: break;
    }
}
