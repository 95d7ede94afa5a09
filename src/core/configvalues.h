#pragma once
// The settings catalogue's readers: the defaults of every setting, the readers that
// give them for a missing value, the names and form flags of the stored passwords, and
// the names of files kept beside the settings. Writing the tree and reading the stored
// passwords belong to the start-up (app/config.h).
#include <QString>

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

// The file a docking-pane control's layout is kept in: "<name>.layout" beside the
// settings file.
QString layoutFilePath(const QString& controlName);
// A profile name from the command line or autosetup.ini made safe for every path it
// reaches (debug file name, key path): file-name rules of cleanFileName.
QString cleanProfileName(const QString& name);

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
