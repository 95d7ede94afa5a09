#pragma once
// The host help window YarHelp ("GENERAL HELP"): the list HELPBOX of help lines and the
// buttons endhelp ("End Help"), inquiry and cancelbutton. Shown modally by the host's
// help command; each answer ("ABORT", "INQUIRY" or "INSERT", with CR) closes it, and so
// does the operator's close, which answers "ABORT" once. F2, F3, F7 and F8 act
// wherever the focus is; Enter answers only on End Help. The list and the buttons
// follow the window's size from the sizes it had when it was made.
#include <QDialog>
#include <QSizeF>

class QListWidget;
class QPushButton;

class YarHelp : public QDialog {
public:
    explicit YarHelp(QWidget* parent = nullptr);

    QListWidget* HELPBOX = nullptr;
    QPushButton* endhelp = nullptr;
    QPushButton* inquiry = nullptr;
    QPushButton* cancelbutton = nullptr;

    // Answers and closes.
    void answer(const QByteArray& reply);
    // A key of the window (virtual-key code); true when it answered.
    bool keyDown(int keyCode, bool onEndHelp);

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    bool answered = false;
    // Twips remembered when the window was made.
    QSizeF innerSize;
    QSizeF listSize;
    double cancelLeft = 0;
};

// The one instance, created when missing.
YarHelp* yarHelpForm();
// The instance when it exists.
YarHelp* yarHelpFormIfLoaded();
