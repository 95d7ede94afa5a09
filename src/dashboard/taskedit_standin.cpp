// Stand-in until the task editor is built: the form with its named buttons.
#include "dashboard/taskedit.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>

namespace {
QPointer<taskedit>& instance() {
    // The QPointer turns null by itself when the dialog is deleted, so taskeditForm() then builds
    // a new one instead of handing out a dangling pointer.
    static QPointer<taskedit> p;
    return p;
}
}  // namespace

taskedit::taskedit(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("taskedit"));
    tasksave = new QPushButton(QStringLiteral("Save"), this);
    tasksave->setObjectName(QStringLiteral("tasksave"));
    taskcancel = new QPushButton(QStringLiteral("Cancel"), this);
    taskcancel->setObjectName(QStringLiteral("taskcancel"));
    auto* lay = new QHBoxLayout(this);
    lay->addWidget(tasksave);
    lay->addWidget(taskcancel);
}

taskedit* taskeditForm() {
    if (!instance()) instance() = new taskedit();
    return instance();
}
// Gives null when no form exists, so asking for the editor here doesn't create one.
taskedit* taskeditFormIfLoaded() { return instance(); }
