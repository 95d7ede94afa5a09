#pragma once
// The image source chooser "Choose Source:": a list of two sources with OK and Cancel.
// Created on first use, hidden.
#include <QDialog>

class QListWidget;
class QPushButton;

class loadtype : public QDialog {
public:
    explicit loadtype(QWidget* parent = nullptr);

    QListWidget* loadtypelist = nullptr;
    QPushButton* loadtype_ok = nullptr;
    QPushButton* loadtype_cancel = nullptr;
};

// The one instance, created when missing.
loadtype* loadtypeForm();
// The instance when it exists.
loadtype* loadtypeFormIfLoaded();
