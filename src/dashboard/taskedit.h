#pragma once
// The task editor: created on first use and kept hidden until the program ends.
#include <QDialog>

class QPushButton;

class taskedit : public QDialog {
public:
    explicit taskedit(QWidget* parent = nullptr);

    QPushButton* tasksave = nullptr;
    QPushButton* taskcancel = nullptr;
};

// The one instance, created when missing.
taskedit* taskeditForm();
// The instance when it exists.
taskedit* taskeditFormIfLoaded();
