#pragma once
// The settings catalogue: writing the whole tree (SaveConfig), reading the terminal
// styles (LoadConfig), the docking layout file (SaveLayout), the profile check, the
// defaults of every setting, and the stored passwords.
//
// Passwords at rest: the host, operator and database passwords live in the Secret
// Service (platform/keyring); the settings tree holds only a form flag saying so.
// Values saved by older set-ups in Base64 (flag 1) are still read.
#include <QString>

class QWidget;

// The form flags of the stored passwords.
enum StoredPasswordForm {
    PasswordAsStored = 0,  // the value is taken as it is
    PasswordBase64 = 1,    // older saves: the value is the Base64 text
    PasswordInKeyring = 2, // the value lives in the Secret Service
};

// The three stored passwords and their flags.
inline constexpr const char* HostPasswordValue = "password";
inline constexpr const char* HostPasswordFlag = "encrypted";
inline constexpr const char* OperatorPasswordValue = "OperatorPass";
inline constexpr const char* OperatorPasswordFlag = "encryptedoper";
inline constexpr const char* OdbcPasswordValue = "ODBCPassword";
inline constexpr const char* OdbcPasswordFlag = "encryptedodbc";

// Writes the whole tree from the forms and the shared state (write check first).
void SaveConfig();
// Reads the four terminal styles into yarsettings' termset samples and derives
// attrpalette from them.
void LoadConfig();
// attrpalette rows 0..3 from the colours of yarsettings' termset samples: each colour
// that is one of the sixteen console colours sets its index; any other keeps the entry.
void deriveAttrPalette();
// Writes the layout of a docking-pane control to "<name>.layout" beside the settings
// file; failures are ignored.
void SaveLayout(QWidget* control);
QString layoutFilePath(const QString& controlName);

// The profile check at start: with no profile, reads autosetup.ini; with one, reads
// nothing more (the profile name must already be clean, see cleanProfileName).
void ProfileCheck();
// A profile name from the command line or autosetup.ini made safe for every path it
// reaches (debug file name, key path): file-name rules of cleanFileName.
QString cleanProfileName(const QString& name);

// Reads one stored password (host: "password", operator: "OperatorPass", database:
// "ODBCPassword") as its form flag says. Throws AppError 1/2 for bad Base64. A keyring
// that cannot be reached reads as "" after one message per run ("Passwords cannot be
// kept: ..."). Every password read or stored is masked in the debug log.
QString ReadStoredPassword(const QString& valueName);
// Stores a password: into the keyring, with its flag set to PasswordInKeyring.
// An empty password clears it. Returns false (and leaves the tree's value and flag
// as they were) when the keyring cannot take it; error gets the reason.
bool WriteStoredPassword(const QString& valueName, const QString& password, QString* error = nullptr);

// The defaults of the settings that have one (what a reader gives for a missing value).
namespace configdefault {
inline constexpr int ShowTopMenu = 1;
inline constexpr int ShowMenuPane = 1;
inline constexpr int DashDefault = 1;
inline constexpr int mousepointer = 1;
inline constexpr int SendKeepAlives = 30000;
inline constexpr const char* Login = "NT";
inline constexpr int numberdisplay = 0;
inline constexpr int showpane = 1;        // showtaskpane .. showshortpane
inline constexpr int menudefault = 1;
inline constexpr int kezdefault = 1;
inline constexpr int ChangeCursor = 0;
inline constexpr int ToolBars = 0;
inline constexpr const char* HostProtocol = "Telnet";
inline constexpr int TelnetPort = 23;
inline constexpr int SshPort = 22;
inline constexpr int SslPort = 992;
inline constexpr int TERMROWS = 26;
inline constexpr const char* UniDKPath = "C:\\U2\\UniDK";
inline constexpr const char* DocPath = "https://www.brightwell.example/kez/guides/";
inline constexpr const char* UpgradePath = "https://www.brightwell.example/kez/updates/";
}  // namespace configdefault

// Readers with their defaults, for Main and the window loads.
int configFlag(const QString& valueName, int missing);  // the value's number, or missing
QString configText(const QString& valueName, const QString& missing = {});
QString defaultSignaturePath();  // programfiles + "/Kez Roundsman/ARCHIVE/"
QString configDocPath();
QString configUpgradePath();
QString configSignaturePath();
QString configHostProtocol();    // HostProtocol, "Telnet" when missing or 0
int configHostPort(const QString& protocol);  // HostPort, 23 / 22 by protocol when missing or 0
int configTermRows();            // TERMROWS, 26 when missing or 0
double configKeepAlive();        // SendKeepAlives: missing or 1 gives 30000
QString configLoginStyle();      // Login, "NT" when missing
