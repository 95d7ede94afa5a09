#pragma once
// The task editor "Edit Task": changes a task of the Tasks pane or writes a new one.
// Created once with the program's dialog buttons, shown without being modal, hidden
// (never destroyed) by OK and Cancel.
#include <QDialog>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;

class taskedit : public QDialog {
public:
    explicit taskedit(QWidget* parent = nullptr);

    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLineEdit* tasktext = nullptr;
    QDateEdit* taskdate = nullptr;
    QComboBox* tasktime = nullptr;
    QPushButton* tasksave = nullptr;
    QPushButton* taskcancel = nullptr;

    // The task number the editor was opened on; empty for a new task. The save updates
    // the record carrying this number wherever it stands in the list now.
    QString taskNumber;

    // Opens the editor on a task of the list, or (empty number) on a new one.
    void openOn(const QString& number);
    void tasksave_Click();
    void taskcancel_Click();
};

// The one instance, created when missing.
taskedit* taskeditForm();
// The instance when it exists.
taskedit* taskeditFormIfLoaded();
