#pragma once
// The operator prompt "Operator": the operator code box operbox, the password box
// passbox (masked), OK and Cancel. The screen parser opens it modally for the code
// prompt (operbox enabled) and the password prompt (operbox disabled).
//
// OK sends the code and the password as separate answers, each with CR; Enter on a box
// holding exactly "END" sends "END" CR and only hides the window (its texts stay for
// the next prompt); OK and Cancel unload it.
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

class oper : public QDialog {
public:
    explicit oper(QWidget* parent = nullptr);

    QLabel* oplabel = nullptr;
    QLineEdit* operbox = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* passbox = nullptr;  // masked
    QPushButton* ok_button = nullptr;
    QPushButton* cancel_button = nullptr;

    // oper_ok_button_click.
    void okClick();
    void cancelClick();
    // Enter typed into a box.
    void enterStep(QLineEdit* box);
    // Closes and discards the window without an answer.
    void unload();

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    bool unloading = false;
};

// The one instance, created when missing.
oper* operForm();
// The instance when it exists.
oper* operFormIfLoaded();
