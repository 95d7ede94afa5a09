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
};

QuickLogin& quickLogin();
bool quickLoginLoaded();
// Tests: deletes the instance so the next use makes a fresh one.
void unloadQuickLogin();
