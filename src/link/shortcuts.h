#pragma once
// Saved-session shortcuts: a configuration saved under a profile name and a desktop
// entry that starts this program with that profile.
#include <QString>
#include <QStringList>
#include <functional>

// "Save Session As": asks for the name, saves the settings under it and writes the
// shortcut. A name that is not usable as a file name is refused.
void menu_savesession();
// "Open Session": starts a further copy of the program with the current profile when
// its shortcut is on the desktop.
void menu_opensession();

// Writes a desktop entry at linkPath that runs target with arguments (split at blanks;
// each quoted by the Desktop Entry rules). False when either path is empty or the file
// cannot be written.
bool CreateShortcut(const QString& linkPath, const QString& target, const QString& workingFolder,
                    const QString& arguments, const QString& iconFile, int iconIndex, int showCommand);

// The shortcut file of a profile: <desktop>/<name>.desktop ("" when the name is not a
// clean file name or there is no desktop folder).
QString sessionShortcutPath(const QString& profile);
// One argument quoted for an Exec line (before the value's own escaping).
QString desktopExecQuote(const QString& arg);

// Tests: how the program is started (QProcess::startDetached unless set).
std::function<bool(const QString& program, const QStringList& args)>& sessionStarter();
