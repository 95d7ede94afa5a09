#pragma once
// The about box YARAbout: the program's version, a test connection to the host
// database (host, account and user on green or red) and the host's release. Modeless;
// OK hides it, the close box unloads it. Its labels keep their design places and grow,
// with the box, to show their whole texts in the fonts in use.
#include <QDialog>

class QLabel;
class QPushButton;

class YARAbout : public QDialog {
    Q_OBJECT
public:
    explicit YARAbout(QWidget* parent = nullptr);

    QWidget* Picture1 = nullptr;
    QLabel* applabel = nullptr;
    QLabel* universelabel = nullptr;
    QLabel* universe = nullptr;
    QLabel* releaselabel = nullptr;
    QPushButton* yaraboutok = nullptr;

    void yaraboutok_Click();

    // Widens the labels to their texts (and the box with them); runs by itself whenever
    // the box is shown or a label's text changes while it shows.
    void fitTexts();

protected:
    void closeEvent(QCloseEvent* e) override;
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void Form_Load();
};

// The box, created and loaded when missing.
YARAbout& yarAbout();
bool yarAboutLoaded();
void unloadYARAbout();
