#pragma once
// The image source chooser "Choose Source:": a list of two sources with OK and Cancel.
// One instance, created on first use; each question starts it afresh (no entry
// selected).
#include <QDialog>

class QListWidget;
class QPushButton;

class loadtype : public QDialog {
public:
    explicit loadtype(QWidget* parent = nullptr);

    QListWidget* loadtypelist = nullptr;
    QPushButton* loadtype_ok = nullptr;
    QPushButton* loadtype_cancel = nullptr;

    // OK and Enter: imagesource := the selected entry's index, or 3 with none selected.
    void loadtype_ok_Click();
    // Cancel, and the close box: imagesource := 3.
    void loadtype_cancel_Click();
    // A new question: nothing selected, nothing answered yet.
    void restart();
    bool wasAnswered() const { return answered; }

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    // Every showing is a new question (the chooser may be shown with exec() directly).
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    bool answered = false;
};

// The one instance, created when missing.
loadtype* loadtypeForm();
// The instance when it exists.
loadtype* loadtypeFormIfLoaded();

// Asks where a picture comes from: shows the chooser modal and returns its answer, also
// left in imagesource: 0 the scanner, 1 a file, 3 cancelled (Cancel, the close box, or
// OK and Enter with nothing selected).
int chooseImageSource();
