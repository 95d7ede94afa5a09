// Stand-in until the picture services are built: the chooser with its named controls.
#include "commands/loadtype.h"

#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Builds the chooser as a plain column of list and buttons, with the same object names and entry
// order as loadtype.cpp, so lookups by name find the same controls. Both sources define the
// constructor and the two accessors, so a program can link only one of them.
QPointer<loadtype>& instance() {
    static QPointer<loadtype> p;
    return p;
}
}  // namespace

loadtype::loadtype(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("loadtype"));
    setWindowTitle(QStringLiteral("Choose Source:"));
    loadtypelist = new QListWidget(this);
    loadtypelist->setObjectName(QStringLiteral("loadtypelist"));
    loadtypelist->addItems({QStringLiteral("Acquire Image from Scanner or Capture Device"),
                            QStringLiteral("Load a File or Image from a Folder")});
    loadtype_ok = new QPushButton(QStringLiteral("OK"), this);
    loadtype_ok->setObjectName(QStringLiteral("loadtype_ok"));
    loadtype_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    loadtype_cancel->setObjectName(QStringLiteral("loadtype_cancel"));
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(loadtypelist);
    lay->addWidget(loadtype_ok);
    lay->addWidget(loadtype_cancel);
}

loadtype* loadtypeForm() {
    if (!instance()) instance() = new loadtype();
    return instance();
}
// Creates nothing: the result is null before the first loadtypeForm() call and after the dialog is
// deleted.
loadtype* loadtypeFormIfLoaded() { return instance(); }
