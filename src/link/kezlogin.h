#pragma once
// The login settings form KezLogin: one instance, created on first use and kept.
// Its boxes are the live store of the connection and login settings; other parts
// read and write them directly (kezLogin().txthostname->text()).
//
// Check boxes are real QCheckBox: setting one from code emits toggled/stateChanged
// when the value changes, so handlers hook those to run as a click does. The radio
// buttons of each group exclude each other, and code can clear a whole group.
#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;

class KezLogin : public QWidget {
public:
    explicit KezLogin(QWidget* parent = nullptr);

    // Login settings
    QLineEdit* txtusername = nullptr;
    QLineEdit* txtpassword = nullptr;          // masked
    QLineEdit* txtaccount = nullptr;
    QCheckBox* useloginoper = nullptr;         // "Use Login User as Operator"
    QLineEdit* txtoperatorcode = nullptr;
    QLineEdit* txtoperatorpassword = nullptr;  // masked
    QRadioButton* autologinnt = nullptr;       // "NT Style"
    QRadioButton* autologinunix = nullptr;     // "Unix Style"
    QRadioButton* autologinnone = nullptr;     // "None:"
    QCheckBox* saveuser = nullptr;             // "Save User Name and Password"
    QCheckBox* Showlogin = nullptr;            // "Show Login Screen"
    QLineEdit* KeepAliveInterval = nullptr;

    // Communication settings
    QLineEdit* txthostname = nullptr;
    QLineEdit* txthostport = nullptr;
    QRadioButton* telnetprotocol = nullptr;
    QRadioButton* sshprotocol = nullptr;
    QRadioButton* sslprotocol = nullptr;

    // ODBC settings
    QCheckBox* useloginuser = nullptr;         // "Use Login User as ODBC User"
    QLineEdit* odbcusername = nullptr;
    QLineEdit* odbcpassword = nullptr;         // masked
    QLineEdit* unidkpath = nullptr;

    QPushButton* cmdok = nullptr;
    QPushButton* cmdcancel = nullptr;
    QProgressBar* prglogin = nullptr;

    // Fills the boxes from the settings (runs once, when the form is first used).
    void Form_Load();
    // Applies the settings and starts a login (also Enter in the host name, user name,
    // password and account boxes).
    void cmdok_Click();
    // Hides the form while the link is up.
    void cmdcancel_Click();
    // Copy the login user into the governed boxes and lock them (ticked), or unlock.
    void useloginoper_Click();
    void useloginuser_Click();
};

// The one instance (created on first use).
KezLogin& kezLogin();
bool kezLoginLoaded();
// Tests: deletes the instance so the next use makes a fresh one.
void unloadKezLogin();
