// The inquiry list panel on the application window and its answers to the host.
#include "interaction/inqlist.h"

#include "commandbar/widgetcolors.h"
#include "core/emulmain.h"
#include "core/errors.h"
#include "interaction/hostdialog.h"
#include "link/senddata.h"
#include "screen/forms.h"

#include <QFrame>
#include <QKeyEvent>
#include <QListWidget>
#include <QPushButton>

// Finds the panel by name and builds it only when absent, so the object names set here must stay
// the ones looked up. The frame is a child of AppWind and owns the header and list.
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
        // The list's key-down: every key goes to inqlist_Keydown, then to the list.
        hookKeys(list, [](int code, int shift) {
            inqlist_Keydown(code, shift);
            return false;
        });
        QObject::connect(list, &QListWidget::itemDoubleClicked, list, [] { INQLIST_DBLCLICK(); });
        setCellGeometry(frame, QRectF(0, 0, 20, 8));
        p.panel = frame;
    }
    p.header = p.panel->findChild<QPushButton*>(QStringLiteral("inqlisthdr"));
    p.list = p.panel->findChild<QListWidget*>(QStringLiteral("inqlist"));
    // A panel lacking either control yields all nulls, so callers can test a single member.
    if (!p.header || !p.list) return {};
    return p;
}

int inquiryAnswerNumber(int index, bool blankStarted, bool doubleClick) {
    return doubleClick && blankStarted ? index - 1 : index;
}

// Asking may build the panel, which is hidden and so gives false. isHidden reads the panel's own
// state, so a shown panel counts even while its window is not visible.
bool inquiryShown() {
    QWidget* p = inquiryPanel().panel;
    return p && !p->isHidden();
}

void hideInquiry() {
    if (QWidget* p = inquiryPanel().panel) p->hide();
}

QByteArray inquiryKeyAnswer(int keyCode) {
    switch (keyCode) {
    case 113: return reply::Enter;
    case 114: return reply::Insert;
    case 119: return reply::Cancel;
    default: return {};
    }
}

// The list is closed and marked inactive before the send, so whatever checks either during the
// send finds it finished.
void inqlistsend(const QByteArray& text) {
    hideInquiry();
    emul().listactive = 0;
    senddata(text);
}

namespace {

// The selected line and whether it starts with a blank.
int selectedLine(bool* blankStarted) {
    *blankStarted = false;
    // With no list or no current row the result is -1 and the blank flag stays false; the item is
    // read only for a valid row.
    QListWidget* list = inquiryPanel().list;
    const int i = list ? list->currentRow() : -1;
    if (i >= 0) *blankStarted = list->item(i)->text().startsWith(QLatin1Char(' '));
    return i;
}

}  // namespace

void INQLIST_DBLCLICK() {
    Operation op(QStringLiteral("INQLIST_DBLCLICK"));
    op.step([] {
        EMULMAIN& e = emul();
        e.listactive = 0;
        e.skiplistclick = 1;
        bool blank = false;
        const int i = selectedLine(&blank);
        inqlistsend(QByteArray::number(inquiryAnswerNumber(i, blank, true)) + '\r');
    });
}

void inqlist_Keydown(int keyCode, int) {
    Operation op(QStringLiteral("inqlist_Keydown"));
    op.step([&] {
        switch (keyCode) {
        case 13: {
            bool blank = false;
            const int i = selectedLine(&blank);
            inqlistsend(QByteArray::number(inquiryAnswerNumber(i, blank, false)) + '\r');
            break;
        }
        // These cases must match the keys inquiryKeyAnswer knows: for another key it returns an
        // empty answer, and inqlistsend would still close the list.
        case 113:
        case 114:
        case 119: inqlistsend(inquiryKeyAnswer(keyCode)); break;
        default: break;
        }
    });
}
