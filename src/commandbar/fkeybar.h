#pragma once
// FKEYBAR's one handler: function keys, the front end's own commands and the host's menu
// commands, decided from the clicked control alone.
#include <QByteArray>
#include <QString>
#include <functional>

class CommandBarControl;
class CommandBars;

void FKEYBAR_Execute(CommandBarControl* control);
// Connects the bar's execute notification to FKEYBAR_Execute (once per bar).
void wireFkeybar(CommandBars& bars);

// The bytes of a host menu command with parameter P: "%" P CR when P begins with "P",
// else P without its first character, then CR.
QByteArray HostMenuCommand(const QString& parameter);

// The ids of the front end's own commands: every other id is a host menu command.
bool isOwnCommand(int id);

// The command bar's own commands (run by FKEYBAR_Execute for their id).
void runOwnCommand(int id);
void menu_copy();
void menu_paste();
void trainingguide_click();
void supportsite_click();
// The installation's web addresses of those two commands.
QString trainingGuideAddress();
QString supportSiteAddress();

// The dialog of "Print Setup" (the printer set-up; tests replace it).
std::function<void()>& printSetupDialog();
