// The host command channel: ESC "H" EOT letter arguments at the start of worktext.
// Built so far: the screen cache commands Q, S and F and the mode commands G and V;
// every other letter leaves the token unchanged.
#include "commands/commands.h"
#include "commands/fieldrequest.h"

#include "app/emulmain.h"
#include "app/errors.h"
#include "app/prompter.h"
#include "dashboard/dashboard.h"
#include "dashboard/dashpanes.h"
#include "interaction/yarlist.h"
#include "link/kezlogin.h"
#include "link/quicklogin.h"
#include "link/senddata.h"
#include "render/render.h"
#include "screen/forms.h"
#include "screen/screen.h"
#include "shell/dataform.h"
#include "terminal/terminal.h"

#include <QWidget>

namespace {
constexpr char EOT = 4;

// The digit of a G command; a character that is no digit is a type mismatch.
int commandDigit(const QByteArray& digit) {
    if (digit.size() != 1 || digit.at(0) < '0' || digit.at(0) > '9') throw AppError(errnum::TypeMismatch);
    return digit.at(0) - '0';
}

void focusTerminal(bool enable) {
    if (QWidget* term = dataformControl("termwind")) {
        if (enable) term->setEnabled(true);
        term->setFocus();
    }
}

// Back to the terminal display (G0 and V below level 4): the GUI flags off, echo on,
// host-screen controls hidden, the pick list closed.
void toTerminalMode(Operation& op) {
    EMULMAIN& e = emul();
    op.steps({
        [&] { e.guimode = 0; },
        [&] { e.MENUSON = false; },
        [&] { e.DATAON = false; },
        [&] { e.termecho = -1; },
        [&] { HideInputFields(); },
        [&] { ClearDataform(); },
        [&] { closeYarList(); },
    });
}

void commandQ(Operation& op) {
    EMULMAIN& e = emul();
    op.steps({
        [&] { e.reversedefault = 0; },
        [&] { e.termecho = 0; },
        [&] { screencheck(QByteArray(1, EOT)); },
        [&] { e.cursorcol = 1; },
        [&] { e.videomode = 2; },
        [&] { e.cursorrow = 0; },
        [&] { e.worktext.clear(); },
        [&] { kezLogin().hide(); },
        [&] { quickLogin().hide(); },
    });
}

void commandS(Operation& op) {
    EMULMAIN& e = emul();
    op.steps({
        [&] { e.reversedefault = 0; },
        [&] { e.cursorrow = 0; },
        [&] { screencheck(QByteArray(1, EOT)); },
        [&] {
            const qsizetype eot = e.worktext.indexOf(EOT, 4);
            if (eot >= 0) e.worktext = e.worktext.mid(eot + 1);
        },
        [&] { e.menucount = 0; },
    });
}

void commandF(Operation& op) {
    EMULMAIN& e = emul();
    op.steps({
        [&] { clearSlotLists(e.screennumber); },
        [&] { e.worktext.clear(); },
    });
}

void commandG(Operation& op) {
    EMULMAIN& e = emul();
    const QByteArray digit = e.worktext.mid(4, 1);
    if (!op.step([&] { e.worktext = e.worktext.mid(6); })) return;
    if (!op.step([&] {
            if (commandDigit(digit) == 2) DisplayDataForm(0);
        }))
        return;
    if (!op.step([&] {
            if (commandDigit(digit) == 3) {
                DisplayDataForm(0);
                senddata(QByteArrayLiteral("OK\r"));
            }
        }))
        return;
    if (!op.step([&] {
            if (commandDigit(digit) == 1 && e.guimode == 0) {
                e.guimode = 1;
                e.DATAON = true;
                e.dockterminal = 12;
            }
        }))
        return;
    op.step([&] {
        if (commandDigit(digit) != 0 || e.guimode != 1) return;
        toTerminalMode(op);
        if (op.ended()) return;
        op.steps({
            [&] { e.dockterminal = 12; },
            [&] { DashboardHide(); },
            [&] {
                if (dataformLoaded()) showTerminalPane();
            },
            [&] { focusTerminal(true); },
        });
    });
}

void commandV(Operation& op) {
    EMULMAIN& e = emul();
    op.steps({
        [&] { e.CHECKZZ = e.hostversion >= 2 ? 1 : 0; },
        [&] { e.downlinefeed = e.hostversion >= 3 ? 0 : 1; },
        [&] {
            if (e.hostversion >= 4 || e.guimode == 0) return;
            MsgBox(QStringLiteral(
                "The account you are logging on to does not support Qorbin 8.3, switching to terminal mode."));
            toTerminalMode(op);
            if (!op.ended()) op.step([] { focusTerminal(false); });
        },
        [&] { e.worktext.clear(); },
    });
}
}  // namespace

void QPTEvaluations() {
    EMULMAIN& e = emul();
    if (e.worktext.size() < 4) return;
    Operation op(QStringLiteral("QPTEvaluations"));
    switch (e.worktext.at(3)) {
    case 'F': commandF(op); break;
    case 'G': commandG(op); break;
    case 'N': commandN(op); break;
    case 'Q': commandQ(op); break;
    case 'S': commandS(op); break;
    case 'V': commandV(op); break;
    case 'W': commandW(op); break;
    default: break;  // not built yet, or no command: the token stays as it is
    }
}
