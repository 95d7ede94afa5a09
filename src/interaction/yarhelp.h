#pragma once
// The host help window YarHelp ("GENERAL HELP"): the list HELPBOX and three buttons.
// Deleted when it closes, so every use finds it new and empty.
#include <QDialog>

class QListWidget;
class QPushButton;

class YarHelp : public QDialog {
public:
    explicit YarHelp(QWidget* parent = nullptr);

    QListWidget* HELPBOX = nullptr;
    QPushButton* endhelp = nullptr;
    QPushButton* cancelbutton = nullptr;
    QPushButton* inquiry = nullptr;
};

// The one instance, created when missing.
YarHelp* yarHelpForm();
// The instance when it exists.
YarHelp* yarHelpFormIfLoaded();
