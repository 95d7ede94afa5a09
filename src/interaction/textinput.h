#pragma once
// The text input dialog TextInput (caption "Text Input" unless the host gives one): the
// multi-line text box TextBox and the buttons HelpButton, OkButton and CancelButton.
// Shown modally by the host's text input command. Ok answers the text with every line
// break as Chr(252), then CR; Cancel and the close box answer nothing; Help sends
// function key 1 and keeps the window open. Discarded when it closes.
#include <QDialog>

class QPlainTextEdit;
class QPushButton;

class TextInput : public QDialog {
public:
    explicit TextInput(QWidget* parent = nullptr);

    QPlainTextEdit* TextBox = nullptr;
    QPushButton* HelpButton = nullptr;
    QPushButton* OkButton = nullptr;
    QPushButton* CancelButton = nullptr;

    // The answer of a text: each line break as Chr(252), then CR.
    static QByteArray reply(const QString& text);
    void okClick();
    void unload();

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

// The one instance; created when missing unless create is false.
TextInput* textInputForm(bool create = true);
