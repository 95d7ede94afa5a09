// Stand-in until the host help window is built: the form with its named list and
// buttons; each button closes it. Its answers to the host come with the dialogs.
#include "interaction/yarhelp.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
QPointer<YarHelp>& instance() {
    static QPointer<YarHelp> p;
    return p;
}
}  // namespace

YarHelp::YarHelp(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("YarHelp"));
    setWindowTitle(QStringLiteral("GENERAL HELP"));
    setAttribute(Qt::WA_DeleteOnClose);
    HELPBOX = new QListWidget(this);
    HELPBOX->setObjectName(QStringLiteral("HELPBOX"));
    QFont f(QStringLiteral("Fixedsys"));
    f.setPointSizeF(9);
    HELPBOX->setFont(f);
    endhelp = new QPushButton(QStringLiteral("OK"), this);
    endhelp->setObjectName(QStringLiteral("endhelp"));
    cancelbutton = new QPushButton(QStringLiteral("Cancel"), this);
    cancelbutton->setObjectName(QStringLiteral("cancelbutton"));
    inquiry = new QPushButton(QStringLiteral("Inquiry"), this);
    inquiry->setObjectName(QStringLiteral("inquiry"));
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(HELPBOX);
    auto* row = new QHBoxLayout;
    row->addWidget(endhelp);
    row->addWidget(cancelbutton);
    row->addWidget(inquiry);
    lay->addLayout(row);
    resize(560, 380);
    for (QPushButton* b : {endhelp, cancelbutton, inquiry}) connect(b, &QPushButton::clicked, this, &QDialog::reject);
}

YarHelp* yarHelpForm() {
    if (!instance()) instance() = new YarHelp();
    return instance();
}
YarHelp* yarHelpFormIfLoaded() { return instance(); }
