// Minimal pick list window until host dialogs are built: the named controls and their
// layout; the answers to the host come with the dialogs.
#include "interaction/yarlist.h"

#include "app/ui.h"

#include <QAction>
#include <QPlainTextEdit>
#include <QPointer>
#include <QToolBar>

namespace {
// Turns null when Qt deletes the closed window, which lets yarList create a new one.
QPointer<YarList>& instance() {
    static QPointer<YarList> p;
    return p;
}

QRect toPixels(const QRectF& twips) {
    return QRect(twipsToPixels(twips.left()), twipsToPixels(twips.top()), twipsToPixels(twips.width()),
                 twipsToPixels(twips.height()));
}
}  // namespace

// Defines the same YarList members as yarlist.cpp, so a program can link just one of the two. The
// object names match those there, so lookups by name work with either.
YarList::YarList(QWidget* parent) : QWidget(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint) {
    setObjectName(QStringLiteral("YarList"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("                  Inquiry List"));
    setWindowFlag(Qt::WindowMinimizeButtonHint, false);
    setWindowFlag(Qt::WindowMaximizeButtonHint, false);
    setFont(measureFont());

    ListHdr = new QPlainTextEdit(this);
    ListHdr->setObjectName(QStringLiteral("ListHdr"));
    ListHdr->setReadOnly(true);
    ListHdr->setFrameShape(QFrame::NoFrame);
    ListHdr->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    listbox = new ReportList(this);
    listbox->setObjectName(QStringLiteral("listbox"));
    listbox->setHeaderShown(false);

    YarListBar = new QToolBar(this);
    YarListBar->setObjectName(QStringLiteral("YarListBar"));
    YarListBar->setWindowTitle(QStringLiteral("Standard"));
    // The ids 4 and 5 are the positions of Previous and Next in the full bar, so barControl finds
    // them under the same numbers. No handler is connected to these actions here.
    for (auto [id, caption] : {std::pair{4, "Previous Page"}, std::pair{5, "Next Page"}}) {
        QAction* a = YarListBar->addAction(QString::fromLatin1(caption));
        a->setData(id);
        a->setObjectName(QStringLiteral("YarListBar_%1").arg(id));
    }
    applyLayout();
}

// Ids 1 to 3 have no action in this bar and return nullptr.
QAction* YarList::barControl(int id) const {
    for (QAction* a : YarListBar->actions())
        if (a->data().toInt() == id) return a;
    return nullptr;
}

QFont YarList::measureFont() const {
    QFont f(QStringLiteral("Courier New"));
    f.setPointSizeF(9.75);
    f.setBold(true);
    return f;
}

void YarList::applyLayout() {
    // Must precede the bar's geometry, which reads the new width().
    setFixedSize(twipsToPixels(formSize.width()), twipsToPixels(formSize.height()));
    const QRect hdr = toPixels(hdrRect);
    const QRect list = toPixels(listRect);
    ListHdr->setGeometry(hdr);
    listbox->setGeometry(list);
    // bottom() is the list's last pixel row, so one more puts the bar directly under it.
    YarListBar->setGeometry(0, list.bottom() + 1, width(), YarListBar->sizeHint().height());
    move(twipsToPixels(formPos.x()), twipsToPixels(formPos.y()));
}

YarList* yarList(bool create) {
    if (!instance() && create) instance() = new YarList();
    return instance();
}

// Plain close() is enough, as no answer is sent from here.
void closeYarList() {
    if (YarList* y = instance()) y->close();
}
