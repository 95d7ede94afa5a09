#pragma once
// The host help window YarHelp.
#include <QDialog>

class QPushButton;

class YarHelp : public QDialog {
public:
    explicit YarHelp(QWidget* parent = nullptr);

    QPushButton* endhelp = nullptr;
    QPushButton* cancelbutton = nullptr;
    QPushButton* inquiry = nullptr;
};

// The one instance, created when missing.
YarHelp* yarHelpForm();
// The instance when it exists.
YarHelp* yarHelpFormIfLoaded();
