#pragma once
// The settings catalogue: writing the whole tree (SaveConfig), reading the terminal
// styles (LoadConfig), the docking layout file (SaveLayout), the profile check, the
// defaults of every setting, and the stored passwords.
//
// Passwords at rest: the host, operator and database passwords live in the Secret
// Service (platform/keyring); the settings tree holds only a form flag saying so.
// Values saved by older set-ups in Base64 (flag 1) are still read.
#include "core/configvalues.h"

#include <QString>

class QWidget;

// Writes the whole tree from the forms and the shared state (write check first).
void SaveConfig();
// Reads the four terminal styles into yarsettings' termset samples and derives
// attrpalette from them.
void LoadConfig();
// Writes the layout of a docking-pane control to "<name>.layout" beside the settings
// file; failures are ignored.
void SaveLayout(QWidget* control);
// The profile check at start: with no profile, reads autosetup.ini; with one, reads
// nothing more (the profile name must already be clean, see cleanProfileName).
void ProfileCheck();
// Reads one stored password (host: "password", operator: "OperatorPass", database:
// "ODBCPassword") as its form flag says. Throws AppError 1/2 for bad Base64. A keyring
// that cannot be reached reads as "" after one message per run ("Passwords cannot be
// kept: ..."). Every password read or stored is masked in the debug log.
QString ReadStoredPassword(const QString& valueName);
// Stores a password: into the keyring, with its flag set to PasswordInKeyring.
// An empty password clears it. Returns false (and leaves the tree's value and flag
// as they were) when the keyring cannot take it; error gets the reason.
bool WriteStoredPassword(const QString& valueName, const QString& password, QString* error = nullptr);
