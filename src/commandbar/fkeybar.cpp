/*
 * Turns a click on a bar control into a function key, a local command or bytes for the host.
 * FKEYBAR_Execute looks first at the bar the control sits on, then at the control's id. While the
 * word-processor editor is enabled, function keys go to the panel's rules instead of to
 * FunctionKeyPressed. wireFkeybar connects it all to the bars.
 */
#include "commandbar/fkeybar.h"

#include "commands/wordprocessor.h"
#include "core/emulmain.h"
#include "core/prompter.h"
#include "core/text8bit.h"
#include "link/senddata.h"
#include "platform/commandbars/commandbars.h"
#include "shell/dataform.h"
#include "terminal/terminal.h"

#include <QTextEdit>

namespace {

constexpr int FunctionKeyBar = 1;
constexpr int ShiftedKeyBar = 1030;

// The ids handled here or by a command of their own.
constexpr int OwnIds[] = {1037, 1039, 1040, 1041, 1042, 1043, 1044, 1045, 1053, 1054, 1055, 1056, 1057, 1059,
                          1060, 1061, 1062, 1063, 1064, 1065, 1067, 1068, 1069, 1071, 1072, 1073, 1075, 1076,
                          1077, 1078, 1079, 1080, 1081, 1082, 1084, 1085, 1086, 1087, 1089, 1090, 1091, 1092,
                          1093, 1094, 1095, 1097, 1099, 1100, 1101, 1102, 1103, 1104, 1106};

// The word-processor panel counts as open while its editor is enabled.
QTextEdit* openPanelEditor() {
    QTextEdit* wp = dataform().wpdatainput;
    return wp && wp->isEnabled() ? wp : nullptr;
}

void functionKeyRule(int n) {
    QTextEdit* wp = openPanelEditor();
    if (!wp) {
        FunctionKeyPressed(n);
        return;
    }
    const QByteArray s = emul().fkeydefault.at(n);
    if (n == 8) {
        // The lambda holds s by reference, so it may run only before this function returns.
        wpBackRule(s, [&s] { senddata(s); });
    } else if (n == 2) {
        wpok_Click();
    } else {
        wpsend(s);
    }
}

void specialKeyRule(int n) {
    if (openPanelEditor())
        wpsend(emul().fkeydefault.at(n));
    else
        FunctionKeyPressed(n);
}

}  // namespace

bool isOwnCommand(int id) { return std::find(std::begin(OwnIds), std::end(OwnIds), id) != std::end(OwnIds); }

// "PAB" gives "%PAB" and CR, "XAB" gives "AB" and CR, and an empty parameter gives CR alone.
QByteArray HostMenuCommand(const QString& parameter) {
    const QByteArray p = stringToWin1252(parameter);
    if (p.startsWith('P')) return '%' + p + '\r';
    return p.mid(1) + '\r';
}

void FKEYBAR_Execute(CommandBarControl* control) {
    if (!control) return;
    const int p = control->index();
    const CommandBar* bar = control->parentBar();
    // A bar that hangs under a popup counts as 0, so its entries are decided by id and not by
    // position.
    const int b = bar && !bar->parentControl() ? bar->barId() : 0;
    // Keys beyond the twelve of a bar have no string.
    if (b == FunctionKeyBar || b == ShiftedKeyBar) {
        // Shifted keys are numbered after the plain ones: position 3 on that bar is key 15.
        if (p >= 1 && p <= 12) functionKeyRule(b == FunctionKeyBar ? p : p + 12);
        return;
    }
    switch (const int id = control->id()) {
    case 1095:
        if (p >= 1 && p <= 12) functionKeyRule(p);
        break;
    case 1097:
        if (p >= 1 && p <= 12) specialKeyRule(p + 12);
        break;
    case 1101: FunctionKeyPressed(1); break;
    case 1106: emul().lastanswered.clear(); break;
    // This case comes before the OwnIds test, so 1085 does not reach runOwnCommand.
    case 1085: break;
    default:
        if (isOwnCommand(id))
            runOwnCommand(id);
        else if (emul().MENUSON)
            senddata(HostMenuCommand(control->parameter()));
        break;
    }
}

void wireFkeybar(CommandBars& bars) {
    // The flag lives on the bars object itself. A second connection would run every click twice.
    if (bars.property("fkeybarWired").toBool()) return;
    bars.setProperty("fkeybarWired", true);
    QObject::connect(&bars, &CommandBars::execute, &bars, [](CommandBarControl* c) { FKEYBAR_Execute(c); });
}
