#pragma once
// The operator prompt "Operator": initials box, password box, OK and Cancel. Created on
// use and deleted when it closes. OK sends the initials (when their box is enabled)
// and the password, each with CR; Cancel sends "END" CR.
#include <QDialog>

class QLineEdit;
class QPushButton;

class oper : public QDialog {
public:
    explicit oper(QWidget* parent = nullptr);

    QLineEdit* operbox = nullptr;
    QLineEdit* passbox = nullptr;  // masked
    QPushButton* ok_button = nullptr;
    QPushButton* cancel_button = nullptr;

    void okClick();
    void cancelClick();

protected:
    void showEvent(QShowEvent* event) override;
};

// The one instance, created when missing.
oper* operForm();
// The instance when it exists.
oper* operFormIfLoaded();
