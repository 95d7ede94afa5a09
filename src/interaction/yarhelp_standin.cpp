// Stand-in until the host help window is built: the form with its named buttons.
#include "interaction/yarhelp.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>

namespace {
QPointer<YarHelp>& instance() {
    static QPointer<YarHelp> p;
    return p;
}
}  // namespace

YarHelp::YarHelp(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("YarHelp"));
    endhelp = new QPushButton(QStringLiteral("OK"), this);
    endhelp->setObjectName(QStringLiteral("endhelp"));
    cancelbutton = new QPushButton(QStringLiteral("Cancel"), this);
    cancelbutton->setObjectName(QStringLiteral("cancelbutton"));
    inquiry = new QPushButton(QStringLiteral("Inquiry"), this);
    inquiry->setObjectName(QStringLiteral("inquiry"));
    auto* lay = new QHBoxLayout(this);
    lay->addWidget(endhelp);
    lay->addWidget(cancelbutton);
    lay->addWidget(inquiry);
}

YarHelp* yarHelpForm() {
    if (!instance()) instance() = new YarHelp();
    return instance();
}
YarHelp* yarHelpFormIfLoaded() { return instance(); }
