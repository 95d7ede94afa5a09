#pragma once
// The about box YARAbout: the program's version, a test connection to the host
// database (host, account and user on green or red) and the host's release. Modeless;
// OK hides it, the close box unloads it.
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

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void Form_Load();
};

// The box, created and loaded when missing.
YARAbout& yarAbout();
bool yarAboutLoaded();
void unloadYARAbout();
