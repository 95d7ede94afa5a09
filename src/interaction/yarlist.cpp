// The pick list window and its answers to the host.
#include "interaction/yarlist.h"

#include "commandbar/widgetcolors.h"
#include "commandbar/yarsettings.h"
#include "core/emulmain.h"
#include "core/ui.h"
#include "interaction/hostdialog.h"
#include "link/senddata.h"
#include "screen/forms.h"

#include <QAction>
#include <QCloseEvent>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTimer>
#include <QToolButton>
#include <QToolBar>

namespace {
// The QPointer turns null by itself once Qt has deleted the window (WA_DeleteOnClose), so nobody
// resets it. Qt deletes the window from the message loop after close() has returned, and until
// then this still returns the closing window.
QPointer<YarList>& instance() {
    static QPointer<YarList> p;
    return p;
}

QRect toPixels(const QRectF& twips) {
    return QRect(twipsToPixels(twips.left()), twipsToPixels(twips.top()), twipsToPixels(twips.width()),
                 twipsToPixels(twips.height()));
}


struct BarCommand {
    const char* caption;
    const char* tooltip;
};
// The order is the contract: the constructor numbers the entries from 1, and barExecute switches
// on that number. An entry put in the middle shifts the ones after it.
const BarCommand barCommands[] = {
    {"OK", "Click to choose the Selected item."},
    {"Add", "Click to Add a Record"},
    {"Cancel", "Click to Cancel "},
    {"Previous", "Click to move backward in the List"},
    {"Next", "Click to move forward in the List"},
};
}  // namespace

// Steps back one row at most and does not look at the text there: row 5 starting with a blank
// answers 4, row 5 starting with a letter answers 5. Empty text does not start with a blank and
// answers its own row.
int pickAnswer(int row, const QString& text) { return text.startsWith(QLatin1Char(' ')) ? row - 1 : row; }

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
    // The keys are hooked on listbox, so the header must not take the focus by click or Tab.
    ListHdr->setFocusPolicy(Qt::NoFocus);

    listbox = new ReportList(this);
    listbox->setObjectName(QStringLiteral("listbox"));
    listbox->setHeaderShown(false);
    listbox->setSelectionMode(QAbstractItemView::SingleSelection);
    // The keys that return true must stay the same set as the cases in listKeyDown.
    hookKeys(listbox, [this](int key, int shift) {
        listKeyDown(key, shift);
        return key == vk::Enter || key == vk::F3 || key == vk::F5 || key == vk::F6 || key == vk::F8;
    });
    connect(listbox, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& i) { rowDoubleClicked(i.row()); });

    YarListBar = new QToolBar(this);
    YarListBar->setObjectName(QStringLiteral("YarListBar"));
    YarListBar->setWindowTitle(QStringLiteral("Standard"));
    // Captured by value below, so each action keeps its own number.
    int position = 0;
    for (const BarCommand& c : barCommands) {
        ++position;
        QAction* a = YarListBar->addAction(QString::fromLatin1(c.caption));
        a->setData(position);
        a->setToolTip(QString::fromLatin1(c.tooltip));
        a->setObjectName(QStringLiteral("YarListBar_%1").arg(position));
        connect(a, &QAction::triggered, this, [this, position] { barExecute(position); });
        // Drawn as buttons with their frames, not as plain words.
        if (auto* b = qobject_cast<QToolButton*>(YarListBar->widgetForAction(a))) b->setAutoRaise(false);
    }
    // Comes last because applyLayout dereferences all three controls.
    applyLayout();
}

// Returns nullptr for a position no action carries, so callers must check.
QAction* YarList::barControl(int position) const {
    for (QAction* a : YarListBar->actions())
        if (a->data().toInt() == position) return a;
    return nullptr;
}

// Built from scratch rather than read from a widget, so the result stays the same after
// applyListLook has changed the controls' fonts.
QFont YarList::measureFont() const {
    QFont f(QStringLiteral("Courier New"));
    f.setPointSizeF(9.75);
    f.setBold(true);
    return f;
}

// Reads the twips fields anew on each call, so whoever changes them calls this again. setFixedSize
// goes first because the bar's width is taken from width().
void YarList::applyLayout() {
    setFixedSize(twipsToPixels(formSize.width()), twipsToPixels(formSize.height()));
    const QRect hdr = toPixels(hdrRect);
    const QRect list = toPixels(listRect);
    ListHdr->setGeometry(hdr);
    listbox->setGeometry(list);
    // QRect::bottom() is the last row inside the list: with top 48 and height 241 it is 288, and
    // the bar starts at 289.
    YarListBar->setGeometry(0, list.bottom() + 1, width(), YarListBar->sizeHint().height());
    move(twipsToPixels(formPos.x()), twipsToPixels(formPos.y()));
}

// Changes family and weight but keeps the list's point size and gives the header the same one, so
// header and rows are drawn in characters of equal width.
void YarList::applyListLook() {
    QFont text = listbox->font();
    text.setFamily(QStringLiteral("Lucida Console"));
    text.setBold(false);
    listbox->setFont(text);
    QFont head = ListHdr->font();
    head.setFamily(QStringLiteral("Lucida Console"));
    head.setBold(false);
    head.setPointSizeF(text.pointSizeF());
    ListHdr->setFont(head);
    QPalette pal = listbox->palette();
    const QColor dash = backColor(yarSettings().ActiveDashcolor);
    pal.setColor(QPalette::Base, dash);
    pal.setColor(QPalette::Window, dash);
    listbox->setPalette(pal);
}

void YarList::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() != QEvent::ActivationChange) return;
    if (isActiveWindow()) {
        // The list takes the focus, and the look is applied once the loop has run (not
        // inside the window system's activation, which the loop must not re-enter).
        if (focusWidget() != listbox) listbox->setFocus();
        // With this as context, Qt drops the call if the window is deleted first.
        QTimer::singleShot(0, this, [this] { applyListLook(); });
        return;
    }
    // Deactivated: the data window is usable again, in the host screens' colours.
    if (QWidget* form = findForm(QStringLiteral("Dataform"))) {
        form->setEnabled(true);
        const QColor back = backColor(yarSettings().ActiveAppcolor);
        setBackColor(form, back);
        if (QWidget* app = dataformControl("AppWind")) setBackColor(app, back);
    }
}

void YarList::closeEvent(QCloseEvent* event) {
    // The operator's close is a cancel; the list stays active until the host's next field request.
    if (!unloading) {
        // Set before sending, so a second close event cannot answer the host again. The flag is
        // never cleared; each window object closes once.
        unloading = true;
        senddata(reply::Cancel);
    }
    event->accept();
}

// The flag must be set before close(), which runs closeEvent at once; otherwise a cancel would
// follow the answer already sent.
void YarList::unload() {
    unloading = true;
    close();
}

void YarList::answerAndClose(const QByteArray& text) {
    senddata(text);
    unload();
}

// Rows count from 0, so a selected row 3 sends "3" and CR, or "2" when its text starts with a
// blank. With nothing selected the answer stays 0.
void YarList::pickSelected() {
    int answer = 0;
    // A Qt view without a model has no selection model, which counts as no selection.
    const QModelIndexList rows = listbox->selectionModel() ? listbox->selectionModel()->selectedRows() : QModelIndexList();
    if (!rows.isEmpty()) {
        const int row = rows.last().row();
        answer = pickAnswer(row, listbox->text(row, 0));
    }
    answerAndClose(QByteArray::number(answer) + '\r');
}

// Enter, F3 and F8 answer and close; F5 and F6 ask for another page and keep the window open. Of
// these keys, F8 alone clears listactive here.
void YarList::listKeyDown(int keyCode, int) {
    EMULMAIN& e = emul();
    switch (keyCode) {
    case vk::Enter:
        pickSelected();
        break;
    case vk::F3:
        answerAndClose(reply::Insert);
        break;
    case vk::F5:
        senddata(reply::PreviousPage);
        DoEvents();
        break;
    case vk::F6:
        senddata(reply::NextPage);
        DoEvents();
        break;
    case vk::F8:
        answerAndClose(reply::Cancel);
        // e refers to the emulator's state, not to a member of this window, so it can still be
        // written after the close.
        e.listactive = 0;
        break;
    default:
        break;
    }
}

// Takes the positions given out in the constructor. OK clears listactive before the answer goes
// out, Cancel after it, and Add leaves it alone.
void YarList::barExecute(int position) {
    EMULMAIN& e = emul();
    switch (position) {
    case 1:
        e.listactive = 0;
        pickSelected();
        break;
    case 2:
        answerAndClose(reply::Insert);
        break;
    case 3:
        answerAndClose(reply::Cancel);
        e.listactive = 0;
        break;
    case 4:
        senddata(reply::PreviousPage);
        break;
    case 5:
        senddata(reply::NextPage);
        break;
    default:
        break;
    }
}

// Sends the clicked row's number as it is, without pickAnswer's step back.
void YarList::rowDoubleClicked(int row) {
    senddata(QByteArray::number(row) + '\r');
    DoEvents();
    unload();
}

// The window has no parent, so closing it is what frees it. With create false the result may be
// nullptr.
YarList* yarList(bool create) {
    if (!instance() && create) instance() = new YarList();
    return instance();
}

// Asks instance() rather than yarList(), which would create a window just to close it.
void closeYarList() {
    if (YarList* y = instance()) y->unload();
}
