#pragma once
// The text input dialog TextInput (caption "Text Input"): the text box TextBox and the
// buttons OkButton, CancelButton and HelpButton. Deleted when it closes.
#include <QDialog>

class QPlainTextEdit;
class QPushButton;

class TextInput : public QDialog {
public:
    explicit TextInput(QWidget* parent = nullptr);

    QPlainTextEdit* TextBox = nullptr;
    QPushButton* OkButton = nullptr;
    QPushButton* CancelButton = nullptr;
    QPushButton* HelpButton = nullptr;
};

// The one instance; created when missing unless create is false.
TextInput* textInputForm(bool create = true);
