// Minimal inquiry list panel until host dialogs are built: the named controls as the
// window design has them; the answers to the host come with the dialogs.
#include "interaction/inqlist.h"

#include "commandbar/widgetcolors.h"
#include "screen/forms.h"

#include <QFrame>
#include <QListWidget>
#include <QPushButton>

InquiryPanel inquiryPanel() {
    InquiryPanel p;
    p.panel = dataformControl("inqlistpanel");
    if (!p.panel) {
        QWidget* app = dataformControl("AppWind");
        if (!app) return {};
        auto* frame = new QFrame(app);
        frame->setObjectName(QStringLiteral("inqlistpanel"));
        frame->setFrameShape(QFrame::Box);
        frame->hide();
        auto* header = new QPushButton(frame);
        header->setObjectName(QStringLiteral("inqlisthdr"));
        auto* list = new QListWidget(frame);
        list->setObjectName(QStringLiteral("inqlist"));
        QFont f(QStringLiteral("Lucida Console"));
        f.setPointSizeF(9);
        f.setBold(true);
        list->setFont(f);
        setBackColor(list, QColor(206, 226, 240));
        setCellGeometry(frame, QRectF(0, 0, 20, 8));
        p.panel = frame;
    }
    p.header = p.panel->findChild<QPushButton*>(QStringLiteral("inqlisthdr"));
    p.list = p.panel->findChild<QListWidget*>(QStringLiteral("inqlist"));
    if (!p.header || !p.list) return {};
    return p;
}
