// Screen and mode commands: "@" terminal display, D menu lines, F reset the slot's
// lists, G mode and display handshake, O nothing, Q screen query, R consume, S screen
// load, U caption text, V host level check, Y terminate.
#include "commands/commandtable.h"
#include "commands/hostcommand.h"

#include "core/debuglog.h"
#include "core/emulmain.h"
#include "core/errors.h"
#include "core/prompter.h"
#include "core/vb.h"
#include "dashboard/dashboard.h"
#include "dashboard/dashpanes.h"
#include "interaction/yarlist.h"
#include "link/kezlogin.h"
#include "link/login.h"
#include "link/quicklogin.h"
#include "link/senddata.h"
#include "render/render.h"
#include "screen/forms.h"
#include "screen/screen.h"
#include "shell/dataform.h"
#include "terminal/terminal.h"

#include <QWidget>

namespace {
// A menu screen holds at most this many lines (rows of the graphics grid).
constexpr int MenuLinesMax = 24;

void focusTerminal(bool enable) {
    if (QWidget* term = dataformControl("termwind")) {
        // Enabling comes first because a disabled widget does not take the focus.
        if (enable) term->setEnabled(true);
        term->setFocus();
    }
}

// Back to the terminal display (G0 and V below level 4): the GUI flags off, echo on,
// host-screen controls hidden, the pick list closed.
void toTerminalMode(Operation& op) {
    EMULMAIN& e = emul();
    // Runs in the caller's Operation, so callers test op.ended() before they go on with steps of
    // their own.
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

// One line of a menu screen through the graphics grid; the cursor is left behind the
// line's text and the attribute dim when it has any.
void menuLine(QByteArray line) {
    EMULMAIN& e = emul();
    // Measured before the markers and leading blanks go, because the column below is worked out
    // from the full length.
    const int n = int(line.size());
    DataformGraphics(0, line);
    line.replace('{', QByteArray()).replace('|', QByteArray()).replace('}', QByteArray());
    qsizetype lead = 0;
    while (lead < line.size() && line.at(lead) == ' ') ++lead;
    line = line.mid(lead);
    // A lone end mark is no text. The early returns here leave the column and attribute as they
    // were.
    if (line == QByteArray(1, EOTChar)) line.clear();
    if (line.isEmpty()) return;
    if (line.startsWith('\x01')) line = line.mid(1);
    line = TrimBlanks(line);
    if (line.isEmpty()) return;
    // For two blanks followed by {1} Open, n is 10 and the bare text 1 Open has 6 characters, so
    // the column is 5.
    e.cursorcol = n + 1 - int(line.size());
    e.videomode = 2;
}
}  // namespace

void commandAt(Operation& op) {
    EMULMAIN& e = emul();
    // The sequence sent to the terminal is the ANSI one that erases the whole screen. Unlike
    // toTerminalMode(), these steps do not set guimode, and the focus moves last without enabling
    // the terminal.
    op.steps({
        [&] { e.termecho = -1; },
        [&] { e.MENUSON = false; },
        [&] { e.DATAON = false; },
        [&] { DisplayTerm(QByteArrayLiteral("\x1b[2J")); },
        [&] { ClearDataform(); },
        [&] { HideInputFields(); },
        [&] { focusTerminal(false); },
    });
}

void commandD(Operation& op) {
    EMULMAIN& e = emul();
    if (!op.steps({
            [&] { screencheck(QByteArray(1, '\x01')); },
            [&] { e.menucount = 0; },
            [&] {
                // Drops everything up to and including the first \x01; text without one stays
                // whole.
                const qsizetype p = e.worktext.indexOf('\x01');
                if (p >= 0) e.worktext = e.worktext.mid(p + 1);
            },
        }))
        return;
    // Outside menu mode no lines are drawn and the text stays in worktext for later, except for a
    // bare end mark.
    if (e.MENUSON) {
        if (!op.step([&] { e.cursorrow = 0; })) return;
        bool tooMany = false;
        qsizetype crlf;
        // Takes only lines closed by CR LF; an unfinished tail stays in worktext.
        while ((crlf = e.worktext.indexOf("\r\n")) >= 0) {
            const QByteArray line = e.worktext.left(crlf);
            e.worktext = e.worktext.mid(crlf + 2);
            // The row starts at 0 and is raised before drawing, so as long as drawing leaves it
            // alone the lines use rows 1 to 24 and the 25th is the first one dropped.
            if (e.cursorrow >= MenuLinesMax) {
                // The host sent more lines than a menu screen holds: say so once and
                // drop the rest, keeping the session.
                if (!tooMany) {
                    tooMany = true;
                    if (!op.step([] { MsgBox(QStringLiteral("Too Many Lines in QPTEvaluations")); })) return;
                }
                // Logs at most 150 bytes of each dropped line. The loop goes on, so dropped lines
                // are still taken out of worktext.
                DebugWrite(QByteArrayLiteral("MenuLineDropped:<<") + line.left(150) + QByteArrayLiteral(">>"));
                continue;
            }
            if (!op.step([&] {
                    e.cursorcol = 1;
                    e.cursorrow += 1;
                    menuLine(line);
                }))
                return;
        }
    }
    op.step([&] {
        if (e.worktext == QByteArray(1, EOTChar)) e.worktext.clear();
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
    // Copied before the command is cut from worktext; the tests below would otherwise read their
    // digit from the text that follows it.
    const QByteArray token = e.worktext;
    if (!op.step([&] { e.worktext = e.worktext.mid(6); })) return;
    if (!op.step([&] {
            if (commandDigit(token, 5) == 2) DisplayDataForm(0);
        }))
        return;
    // Does the same as 2 and then answers the host, so the reply goes out only after the display
    // call has returned.
    if (!op.step([&] {
            if (commandDigit(token, 5) == 3) {
                DisplayDataForm(0);
                senddata(QByteArrayLiteral("OK\r"));
            }
        }))
        return;
    if (!op.step([&] {
            // Acts only when the mode is off, so a repeated 1 does not reset the flags.
            if (commandDigit(token, 5) == 1 && e.guimode == 0) {
                e.guimode = 1;
                e.DATAON = true;
                e.dockterminal = DashPaneIds::Terminal;
            }
        }))
        return;
    op.step([&] {
        // Leaving needs the mode to be exactly 1; a 0 received in terminal mode changes nothing.
        if (commandDigit(token, 5) != 0 || e.guimode != 1) return;
        toTerminalMode(op);
        // A failure while switching back must also keep the dashboard steps from running.
        if (op.ended()) return;
        op.steps({
            [&] { e.dockterminal = DashPaneIds::Terminal; },
            [&] { DashboardHide(); },
            [&] { hidePane(DashPaneIds::App); },
            [&] {
                if (dataformLoaded()) showTerminalPane();
            },
            [&] { focusTerminal(true); },
        });
    });
}

// Accepts the command and leaves all state alone, worktext included.
void commandO(Operation&) {}

void commandQ(Operation& op) {
    EMULMAIN& e = emul();
    // screencheck() must run before worktext is emptied. The echo value 0 is the opposite of the
    // -1 that the terminal commands set.
    op.steps({
        [&] { e.reversedefault = 0; },
        [&] { e.termecho = 0; },
        [&] { screencheck(QByteArray(1, EOTChar)); },
        [&] { e.cursorcol = 1; },
        [&] { e.videomode = 2; },
        [&] { e.cursorrow = 0; },
        [&] { e.worktext.clear(); },
        [&] { kezLogin().hide(); },
        [&] { quickLogin().hide(); },
    });
}

void commandR(Operation& op) {
    EMULMAIN& e = emul();
    // Removes the first five characters: eight leave three, and exactly five leave nothing.
    op.step([&] { e.worktext = e.worktext.size() == 5 ? QByteArray() : e.worktext.mid(5); });
}

void commandS(Operation& op) {
    EMULMAIN& e = emul();
    op.steps({
        [&] { e.reversedefault = 0; },
        [&] { e.cursorrow = 0; },
        [&] { screencheck(QByteArray(1, EOTChar)); },
        [&] {
            // The search starts at index 4, past the first four characters. An end mark at 10
            // leaves the text from 11 on; with none, the text stays as it is.
            const qsizetype eot = e.worktext.indexOf(EOTChar, 4);
            if (eot >= 0) e.worktext = e.worktext.mid(eot + 1);
        },
        [&] { e.menucount = 0; },
    });
}

void commandU(Operation& op) {
    // Skips four characters and takes at most 99, so a text of 120 gives characters 5 to 103. The
    // copy has to come before the clear.
    EMULMAIN& e = emul();
    op.steps({
        [&] { e.captiontext = e.worktext.mid(4, 99); },
        [&] { e.worktext.clear(); },
    });
}

void commandV(Operation& op) {
    EMULMAIN& e = emul();
    // For host version 3, CHECKZZ becomes 1 and downlinefeed 0, and the GUI mode is still left;
    // version 1 gives 0 and 1.
    op.steps({
        [&] { e.CHECKZZ = e.hostversion >= 2 ? 1 : 0; },
        [&] { e.downlinefeed = e.hostversion >= 3 ? 0 : 1; },
        [&] {
            // Returns from this step only, so worktext is still cleared by the last one.
            if (e.hostversion >= 4 || e.guimode == 0) return;
            MsgBox(QStringLiteral(
                "The account you are logging on to does not support Qorbin 8.3, switching to terminal mode."));
            toTerminalMode(op);
            if (!op.ended()) op.step([] { focusTerminal(false); });
        },
        [&] { e.worktext.clear(); },
    });
}

void commandY(Operation& op) {
    // Closeout() runs only on OK; any other answer leaves the session as it was.
    op.step([] {
        if (MsgBox(QStringLiteral("Are You sure you want to Terminate this session ?"), vbOKCancel) == vbOK)
            Closeout();
    });
}
