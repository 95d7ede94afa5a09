#pragma once
// The short login window QuickLogin ("Login Please:"): one instance, created on first
// use and kept. Remember is a real QCheckBox (toggled/stateChanged also fire when code
// sets it).
#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

class QuickLogin : public QWidget {
public:
    explicit QuickLogin(QWidget* parent = nullptr);

    QLabel* lblusername = nullptr;
    QLineEdit* txtUserName = nullptr;
    QLabel* lblpassword = nullptr;
    QLineEdit* txtPassword = nullptr;      // masked
    QLabel* Lbloperator = nullptr;
    QLineEdit* txtOperatorCode = nullptr;
    QCheckBox* Remember = nullptr;         // "Remember Me"
    QPushButton* cmdok = nullptr;
    QPushButton* cmdcancel = nullptr;
    QPushButton* cmdadvanced = nullptr;

    // Fills the boxes from hostuser, hostpassword and KezLogin's operator box.
    void Form_Load();
    void Form_Activate();
    // Starts the login (also Enter in the user name or password box).
    void cmdok_Click();
    // Hides the window while the link is up.
    void cmdcancel_Click();
    // Hides this window and brings up KezLogin at its host name.
    void cmdadvanced_Click();

protected:
    bool event(QEvent* e) override;
};

QuickLogin& quickLogin();
bool quickLoginLoaded();
// Tests: deletes the instance so the next use makes a fresh one.
void unloadQuickLogin();
