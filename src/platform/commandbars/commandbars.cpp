/*
 * Keeps command bars, their controls and status panes as a model apart from the widgets that draw
 * them. A control's setters change the model and sync() copies it to the action and widget; adding
 * or removing controls rebuilds the bar's widgets, after which the manager's place() docks the bar
 * in an area or parks it in a hidden holder. A popup control owns a bar of its own, drawn as a
 * menu that is filled at each opening. Clicks, edits and keys come back as signals of the manager.
 * Bars can be made before installIn(), which docks them.
 */
#include "platform/commandbars/commandbars.h"

#include "core/apperror.h"
#include "platform/termctl/keymap.h"

#include <QAction>
#include <QBoxLayout>
#include <QCursor>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QTimer>
#include <QToolButton>

#include <functional>

namespace {

// These kinds are backed by a QAction; for the others act stays unset, so code that uses act must
// test it or the kind first.
bool isButtonLike(BarControlType t) {
    return t == BarControlType::Button || t == BarControlType::CheckBox || t == BarControlType::RadioButton ||
           t == BarControlType::Popup;
}

// Without an icon both cases fall back to the caption, so the button does not come out blank just
// because its icon is missing.
Qt::ToolButtonStyle toolButtonStyle(int style, bool hasIcon) {
    if (style == ControlStyleIconAndCaption) return hasIcon ? Qt::ToolButtonTextBesideIcon : Qt::ToolButtonTextOnly;
    return hasIcon ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextOnly;
}

// Takes every item out of a layout; widgets we made are deleted later, hosted windows kept.
void emptyLayout(QLayout* lay, const QList<QWidget*>& keep) {
    // takeAt passes on the layout item but not its widget, so the two are dealt with separately.
    // Stretches have no widget. deleteLater matters because a rebuild can start from a signal of
    // one of these widgets.
    while (QLayoutItem* it = lay->takeAt(0)) {
        QWidget* w = it->widget();
        delete it;
        if (w && !keep.contains(w)) {
            w->hide();
            w->deleteLater();
        }
    }
}

}  // namespace

// ---------------------------------------------------------------- controls

CommandBarControl::CommandBarControl(CommandBar* parent, BarControlType t, int id, const QString& caption, bool temp)
    : QObject(parent), kind(t), ctlId(id), captionText(caption), isTemporary(temp), bar(parent) {
    if (isButtonLike(t)) {
        act = new QAction(this);
        connect(act, &QAction::triggered, this, [this] {
            // The handler owns the check mark: a click does not toggle it by itself.
            if (act->isCheckable()) act->setChecked(isChecked);
            execute();
        });
    }
    if (t == BarControlType::Popup) {
        subBar = new CommandBar(bar->mgr, this, caption, BarPopup);
        // A control is no widget and so cannot be the menu's parent; its destroyed signal deletes
        // the menu instead. The lambda holds the pointer itself because the control's members are
        // gone by then.
        auto* menu = new QMenu();
        connect(this, &QObject::destroyed, menu, [menu] { delete menu; });
        // Filling at each opening means that changes to the sub bar need no redraw while the menu
        // is closed.
        connect(menu, &QMenu::aboutToShow, subBar, [this, menu] { subBar->fillMenu(menu); });
        menu->setContextMenuPolicy(Qt::CustomContextMenu);
        // Each control is the parent of its own action, so the action under the mouse leads back
        // to the control. Section titles have another parent and fail the cast.
        connect(menu, &QWidget::customContextMenuRequested, subBar, [this, menu](const QPoint& at) {
            if (QAction* a = menu->actionAt(at))
                if (auto* item = qobject_cast<CommandBarControl*>(a->parent()); item && item->bar)
                    Q_EMIT bar->mgr->controlRightClicked(item);
        });
        act->setMenu(menu);
    }
    // A registered action supplies the caption only if none was given, but its tooltip is always
    // taken.
    if (const auto* a = bar->mgr->action(id)) {
        if (captionText.isEmpty()) captionText = a->caption;
        tip = a->tooltip;
    }
    sync();
}

// Only the icon follows the new id, through sync(); caption and tooltip stay as they were.
void CommandBarControl::setId(int id) {
    ctlId = id;
    sync();
}
void CommandBarControl::setCaption(const QString& c) {
    captionText = c;
    if (subBar) subBar->barTitle = c;
    sync();
}
void CommandBarControl::setTooltip(const QString& t) {
    tip = t;
    sync();
}
void CommandBarControl::setStyle(int s) {
    ctlStyle = s;
    sync();
}
void CommandBarControl::setWidth(int w) {
    editWidth = w;
    sync();
}
void CommandBarControl::setEnabled(bool e) {
    isEnabled = e;
    sync();
}
void CommandBarControl::setChecked(bool c) {
    isChecked = c;
    sync();
}
void CommandBarControl::setVisible(bool v) {
    isVisible = v;
    sync();
}

// The live box has the current text; editText answers while no box is drawn.
QString CommandBarControl::text() const {
    if (auto* e = qobject_cast<QLineEdit*>(drawn.data())) return e->text();
    return editText;
}
void CommandBarControl::setText(const QString& t) {
    // Must be compared before editText is overwritten, since without a box text() reads editText
    // and would never differ.
    const bool differs = text() != t;
    editText = t;
    if (auto* e = qobject_cast<QLineEdit*>(drawn.data()))
        e->setText(t);  // the box's own change notice notifies
    else if (differs && kind == BarControlType::Edit && bar && bar->mgr)
        Q_EMIT bar->mgr->controlNotify(this, CommandBars::EditChange);
    Q_EMIT changed();
}

// Asks for the focus widget of the control's own window, so the answer can be true while another
// window is active.
bool CommandBarControl::hasFocus() const {
    QWidget* w = drawn.data();
    return w && w->window()->focusWidget() == w;
}

void CommandBarControl::setFocus() {
    if (QWidget* w = drawn.data()) w->setFocus(Qt::OtherFocusReason);
}

void CommandBarControl::setHostedWindow(QWidget* w) {
    hosted = w;
    if (bar) bar->rebuild();
}

// Positions count from 1, as in CommandBar::control(). A control that is in no bar gets 0, also
// because indexOf gives -1 for one not yet in the list.
int CommandBarControl::index() const { return bar ? int(bar->items.indexOf(const_cast<CommandBarControl*>(this))) + 1 : 0; }

// removeControl() clears bar, so a late click on a control that waits for deletion does nothing.
void CommandBarControl::execute() {
    if (bar && bar->mgr) Q_EMIT bar->mgr->execute(this);
}

// Copies the whole model state to the action and the drawn widget, whichever exist. It is called
// after each change and for each control in a rebuild, so it must stay harmless when nothing has
// changed.
void CommandBarControl::sync() {
    const QIcon icon = bar && bar->mgr ? bar->mgr->icon(ctlId) : QIcon();
    if (act) {
        act->setText(captionText);
        act->setToolTip(tip.isEmpty() ? captionText : tip);
        act->setEnabled(isEnabled);
        act->setVisible(isVisible);
        // A plain button becomes checkable while it is checked, as an action that is not checkable
        // shows no check mark. This must come before setChecked, which emits toggled but not
        // triggered and so does not run execute().
        act->setCheckable(kind == BarControlType::CheckBox || kind == BarControlType::RadioButton || isChecked);
        act->setChecked(isChecked);
        act->setIcon(icon);
    }
    if (QWidget* w = drawn.data()) {
        w->setVisible(isVisible);
        w->setEnabled(isEnabled);
        w->setToolTip(tip);
        if (auto* b = qobject_cast<QToolButton*>(w)) {
            b->setToolButtonStyle(toolButtonStyle(ctlStyle, !icon.isNull()));
            // A button with neither caption nor icon (the size radios) shows as a small
            // framed box, so that it can be seen and clicked.
            const bool bare = captionText.isEmpty() && icon.isNull();
            b->setMinimumSize(bare ? QSize(16, 16) : QSize(0, 0));
            b->setStyleSheet(bare ? QStringLiteral("QToolButton { border: 1px solid palette(mid); }") : QString());
        }
        if (auto* l = qobject_cast<QLabel*>(w)) l->setText(captionText);
        if (auto* e = qobject_cast<QLineEdit*>(w)) {
            if (editWidth > 0) e->setFixedWidth(editWidth);
            e->setPlaceholderText(QString());
        }
    }
    // A bar of blank controls takes no room until a control shows something.
    if (bar && bar->mgr && !bar->owner && bar->drawn && bar->showsAnything() != bar->shown) bar->mgr->place(bar);
    Q_EMIT changed();
}

// ---------------------------------------------------------------- bars

CommandBar::CommandBar(CommandBars* m, CommandBarControl* o, const QString& title, int position)
    : QObject(o ? static_cast<QObject*>(o) : static_cast<QObject*>(m)), mgr(m), owner(o), barTitle(title), pos(position) {}

// Gives the position counted from 1, or 0 when no control of this bar has the focus.
int CommandBar::focusedPosition() const {
    for (int i = 0; i < items.size(); ++i)
        if (items[i]->hasFocus()) return i + 1;
    return 0;
}

void CommandBar::setTitle(const QString& t) {
    barTitle = t;
    if (drawn) drawn->setAccessibleName(t);
}

// Needs a full rebuild, not just place(), because the layout direction depends on the position.
void CommandBar::setPosition(int p) {
    pos = p;
    rebuild();
}

// A popup's bar sits in no area, so only the flag changes for it.
void CommandBar::setVisible(bool v) {
    isVisible = v;
    if (!owner) mgr->place(this);
}

CommandBarControl* CommandBar::control(int position) const {
    if (position < 1 || position > items.size())
        throw AppError(5, QStringLiteral("Invalid control index %1").arg(position));
    return items[position - 1];
}

// before counts from 1. With three controls, 2 makes the new one second, while 0 or 4 appends it.
CommandBarControl* CommandBar::addControl(BarControlType type, int id, const QString& caption, int before, bool temporary) {
    auto* c = new CommandBarControl(this, type, id, caption, temporary);
    if (before >= 1 && before <= items.size())
        items.insert(before - 1, c);
    else
        items.append(c);
    rebuild();
    return c;
}

void CommandBar::removeControl(int position) {
    // Throws on a bad position before anything has been changed.
    CommandBarControl* c = control(position);
    items.removeAt(position - 1);
    // The hosted window belongs to the caller. It must leave the frame before the rebuild, where
    // emptyLayout deletes widgets that no remaining control hosts.
    if (c->hosted) c->hosted->setParent(nullptr);
    // From here until the deletion, the control's handlers find no bar and emit nothing through
    // the manager.
    c->bar = nullptr;
    c->deleteLater();
    rebuild();
}

void CommandBar::clear() {
    while (!items.isEmpty()) removeControl(items.size());
}

// The frame is made once and kept, but its contents are remade each time: old widgets go, new ones
// are built from the controls, and place() then docks or parks the frame. Pointers to drawn
// widgets therefore do not last beyond a rebuild.
void CommandBar::rebuild() {
    if (owner) return;  // a popup's bar is drawn as its menu when opened
    if (!drawn) {
        auto* f = new QFrame();
        f->setObjectName(mgr->objectName() + QStringLiteral("_bar"));
        f->setAccessibleName(barTitle);
        f->setFrameShape(QFrame::StyledPanel);
        auto* lay = new QBoxLayout(QBoxLayout::LeftToRight, f);
        lay->setContentsMargins(2, 1, 2, 1);
        lay->setSpacing(2);
        drawn = f;
    }
    drawn->setFont(mgr->barFont);
    auto* lay = static_cast<QBoxLayout*>(drawn->layout());
    lay->setDirection(pos == BarLeft ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    // Hosted windows are collected before the layout is emptied, as they must survive and be put
    // back below.
    QList<QWidget*> keep;
    for (auto* c : items)
        if (c->hosted) keep << c->hosted;
    emptyLayout(lay, keep);
    for (auto* c : items) {
        QWidget* w = nullptr;
        switch (c->kind) {
        case BarControlType::Button:
        case BarControlType::CheckBox:
        case BarControlType::RadioButton:
        case BarControlType::Popup: {
            auto* b = new QToolButton(drawn);
            // The button takes text, icon, tooltip and enabled state from the action, and a click
            // triggers the action, which leads to execute().
            b->setDefaultAction(c->act);
            b->setAutoRaise(true);
            b->setContextMenuPolicy(Qt::CustomContextMenu);
            QObject::connect(b, &QWidget::customContextMenuRequested, c,
                             [c] {
                                 if (c->bar && c->bar->mgr) Q_EMIT c->bar->mgr->controlRightClicked(c);
                             });
            if (c->kind == BarControlType::Popup) {
                b->setPopupMode(QToolButton::InstantPopup);
                // The mouse left the title while its menu had it: the title is no longer lit.
                if (QMenu* m = c->act->menu())
                    QObject::connect(m, &QMenu::aboutToHide, b, [b] {
                        // Waits for the next turn of the event loop, after the menu's hide
                        // handling has returned. With b as context the call is dropped if a
                        // rebuild deletes the button first.
                        QTimer::singleShot(0, b, [b] {
                            b->setAttribute(Qt::WA_UnderMouse, b->rect().contains(b->mapFromGlobal(QCursor::pos())));
                            b->setDown(false);
                            b->update();
                        });
                    });
            }
            w = b;
            break;
        }
        case BarControlType::Label: w = new QLabel(c->captionText, drawn); break;
        case BarControlType::Edit: {
            auto* e = new QLineEdit(c->editText, drawn);
            e->setToolTip(c->tip);
            QObject::connect(e, &QLineEdit::textEdited, c, [c](const QString& t) { c->editText = t; });
            // textChanged fires for typing and for setText() from code alike, so both give one
            // EditChange notice. editText is stored before the notice and refills the box when a
            // rebuild makes a new one.
            QObject::connect(e, &QLineEdit::textChanged, c, [c](const QString& t) {
                c->editText = t;
                if (c->bar && c->bar->mgr) Q_EMIT c->bar->mgr->controlNotify(c, CommandBars::EditChange);
            });
            QObject::connect(e, &QLineEdit::returnPressed, c, [c] { c->execute(); });
            w = e;
            break;
        }
        case BarControlType::Custom:
            w = c->hosted;
            if (w) {
                // setParent hides the window, so it has to be shown again. A custom control
                // without a hosted window draws nothing.
                w->setParent(drawn);
                w->show();
            }
            break;
        }
        // Set before sync(), which writes the look through this pointer.
        c->drawn = w;
        // Lets the manager's eventFilter() see key presses. Hosted windows are left out and keep
        // their keys to themselves.
        if (w && c->kind != BarControlType::Custom) w->installEventFilter(mgr);
        if (w) lay->addWidget(w);
        c->sync();
    }
    lay->addStretch(1);
    mgr->place(this);
}

// Decides whether the bar takes any room. Visible edit and custom controls count even when empty;
// others need an icon or a caption that is more than spaces. A bar whose only control is a label
// with the caption " " and no icon gives false.
bool CommandBar::showsAnything() const {
    for (const CommandBarControl* c : items) {
        if (!c->visible()) continue;
        if (c->kind == BarControlType::Custom || c->kind == BarControlType::Edit) return true;
        if (!c->caption().trimmed().isEmpty()) return true;
        if (mgr && !mgr->icon(c->id()).isNull()) return true;
    }
    return false;
}

// clear() deletes only actions the menu owns, such as section titles. The controls' actions have
// their controls as parents and can be added again at each opening.
void CommandBar::fillMenu(QMenu* menu) {
    menu->clear();
    for (auto* c : items) {
        if (!c->visible()) continue;
        switch (c->kind) {
        case BarControlType::Label: menu->addSection(c->captionText); break;
        case BarControlType::Edit:
        case BarControlType::Custom: break;  // not drawn inside menus
        default: menu->addAction(c->act); break;
        }
    }
}

// ---------------------------------------------------------------- status bar

StatusBarPane::StatusBarPane(QObject* parent, int id) : QObject(parent), paneId(id) {
    // The holder has no parent until addPane() puts it into the status bar.
    holder = new QWidget();
    auto* lay = new QHBoxLayout(holder);
    lay->setContentsMargins(0, 0, 0, 0);
    label = new QLabel(holder);
    label->setObjectName(QStringLiteral("pane_%1").arg(id));
    lay->addWidget(label);
    // These three ids start with a fixed text, which setText() can replace.
    switch (id) {
    case CommandBarsStatusBar::CapsLockPane: paneText = QStringLiteral("CAP"); break;
    case CommandBarsStatusBar::NumLockPane: paneText = QStringLiteral("NUM"); break;
    case CommandBarsStatusBar::ScrollLockPane: paneText = QStringLiteral("SCRL"); break;
    default: break;
    }
    applyLook();
}

QWidget* StatusBarPane::widget() const { return holder; }

void StatusBarPane::setText(const QString& t) {
    paneText = t;
    applyLook();
}
void StatusBarPane::setWidth(int w) {
    paneWidth = w;
    applyLook();
}
void StatusBarPane::setStyle(int s) {
    paneStyle = s;
    // The stretch is set on the holder's place in the row, so this has effect only once addPane()
    // has added the holder.
    if (auto* sb = qobject_cast<CommandBarsStatusBar*>(parent())) sb->row->setStretchFactor(holder, (s & StretchStyle) ? 1 : 0);
    applyLook();
}
void StatusBarPane::setBold(bool b) {
    isBold = b;
    applyLook();
}
void StatusBarPane::setTextColor(const QColor& c) {
    fore = c;
    applyLook();
}
void StatusBarPane::setBackgroundColor(const QColor& c) {
    back = c;
    applyLook();
}
void StatusBarPane::setHasProgress(bool p) {
    // Acts only on a real change, so repeated calls do not make a second progress bar. The label
    // is hidden rather than deleted and comes back with its text.
    if (p && !progress) {
        progress = new QProgressBar(holder);
        progress->setObjectName(QStringLiteral("progress_%1").arg(paneId));
        progress->setRange(0, 100);
        progress->setTextVisible(false);
        holder->layout()->addWidget(progress);
        label->hide();
    } else if (!p && progress) {
        delete progress;
        progress = nullptr;
        label->show();
    }
    applyLook();
}
void StatusBarPane::setValue(int v) {
    progressValue = v;
    // Only the drawn value is limited: 130 is stored as 130 but shown as 100.
    if (progress) progress->setValue(qBound(0, v, 100));
}

void StatusBarPane::applyLook() {
    QString shown = paneText;
    auto* sb = qobject_cast<CommandBarsStatusBar*>(parent());
    // A stretching pane without text of its own shows the idle text. paneText stays empty, so a
    // later idle text shows as well.
    if (shown.isEmpty() && (paneStyle & StretchStyle) && sb) shown = sb->idle;
    label->setText(shown);
    QPalette pal = holder->palette();
    if (fore.isValid()) pal.setColor(QPalette::WindowText, fore);
    if (back.isValid()) pal.setColor(QPalette::Window, back);
    holder->setPalette(pal);
    label->setPalette(pal);
    // The background is painted only when a colour was set; otherwise the status bar behind the
    // pane shows through.
    holder->setAutoFillBackground(back.isValid());
    QFont f = label->font();
    f.setBold(isBold);
    label->setFont(f);
    if (paneWidth > 0)
        holder->setFixedWidth(paneWidth);
    else {
        // setFixedWidth sets both minimum and maximum, so both must be reset before the pane can
        // size itself again.
        holder->setMinimumWidth(0);
        holder->setMaximumWidth(QWIDGETSIZE_MAX);
    }
}

CommandBarsStatusBar::CommandBarsStatusBar(QWidget* parent) : QFrame(parent) {
    setFrameShape(QFrame::StyledPanel);
    row = new QHBoxLayout(this);
    row->setContentsMargins(2, 1, 2, 1);
    row->setSpacing(4);
}

StatusBarPane* CommandBarsStatusBar::addPane(int id) {
    auto* p = new StatusBarPane(this, id);
    panes.append(p);
    p->holder->setParent(this);
    row->addWidget(p->holder, 0);
    // A child added to a parent that is already on screen stays hidden until it is shown.
    p->holder->show();
    return p;
}

// Pane positions count from 0, unlike those of bars and controls, which count from 1.
StatusBarPane* CommandBarsStatusBar::pane(int position) const {
    if (position < 0 || position >= panes.size())
        throw AppError(5, QStringLiteral("Invalid pane index %1").arg(position));
    return panes[position];
}

// Gives the first pane with this id, or null; unlike pane() it does not throw.
StatusBarPane* CommandBarsStatusBar::findPane(int id) const {
    for (auto* p : panes)
        if (p->paneId == id) return p;
    return nullptr;
}

void CommandBarsStatusBar::setIdleText(const QString& t) {
    idle = t;
    // Only stretching panes with an empty text change, but applyLook() makes that choice for each
    // pane.
    for (auto* p : panes) p->applyLook();
}

// ---------------------------------------------------------------- manager

CommandBars::CommandBars(QObject* parent, const QString& name) : QObject(parent) {
    setObjectName(name);
    barFont = QFont();
}

// The holder has no parent, so it is deleted here, and the frames of parked bars go with it.
CommandBars::~CommandBars() { delete hiddenHolder.data(); }

void CommandBars::installIn(QWidget* host, QWidget* content) {
    // host must not have a layout yet. The top and bottom areas run across its full width; the
    // left area stands beside content, which takes the remaining room.
    auto* outer = new QVBoxLayout(host);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto* middle = new QHBoxLayout();
    middle->setContentsMargins(0, 0, 0, 0);
    middle->setSpacing(0);
    // The index doubles as the bar position, so this order must match BarTop, BarBottom and
    // BarLeft.
    for (int i = 0; i < 3; ++i) {
        auto* a = new QWidget(host);
        a->setObjectName(objectName() + (i == 0 ? QStringLiteral("_top") : i == 1 ? QStringLiteral("_bottom") : QStringLiteral("_left")));
        auto* l = new QBoxLayout(i == 2 ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom, a);
        l->setContentsMargins(0, 0, 0, 0);
        l->setSpacing(0);
        areas[i] = a;
    }
    outer->addWidget(areas[BarTop]);
    middle->addWidget(areas[BarLeft]);
    if (content) middle->addWidget(content, 1);
    outer->addLayout(middle, 1);
    outer->addWidget(areas[BarBottom]);
    // Bars added before this call were parked in the hidden holder and move to their areas now.
    for (auto* b : bars) place(b);
}

// Null for a position out of range and also before installIn().
QWidget* CommandBars::area(int position) const {
    return position >= 0 && position <= 2 ? areas[position].data() : nullptr;
}

CommandBar* CommandBars::bar(int position) const {
    if (position < 1 || position > bars.size())
        throw AppError(5, QStringLiteral("Invalid bar index %1").arg(position));
    return bars[position - 1];
}

CommandBar* CommandBars::add(const QString& title, int position) {
    auto* b = new CommandBar(this, nullptr, title, position);
    // The bar must be in the list before its rebuild, because place() docks only bars it finds
    // there.
    bars.append(b);
    b->rebuild();
    return b;
}

CommandBar* CommandBars::activeMenuBar() const { return bars.isEmpty() ? nullptr : bars.first(); }

void CommandBars::reset() {
    for (auto* b : bars) {
        // Goes before the frame is deleted, since clear() releases hosted windows that would
        // otherwise die with the frame.
        b->clear();
        delete b->drawn.data();
        // The bar object must outlive this loop: clearing a later bar calls place(), which still
        // walks the whole list. The icons are kept.
        b->deleteLater();
    }
    bars.clear();
    actions.clear();
}

void CommandBars::recalcLayout() {
    for (auto* b : bars) place(b);
}

void CommandBars::place(CommandBar* b) {
    if (!b->drawn) return;
    const int p = b->pos;
    // Remembered so that sync() can tell when a change makes the bar blank or fills it, and only
    // then place it again.
    b->shown = b->showsAnything();
    const bool docked = b->isVisible && b->shown && (p == BarTop || p == BarBottom || p == BarLeft) && areas[p];
    if (!docked) {
        // The frame is parked, not deleted, so its widgets are still there when the bar is shown
        // again.
        if (!hiddenHolder) hiddenHolder = new QWidget();
        b->drawn->setParent(hiddenHolder);
        b->drawn->hide();
    }
    // Re-add every docked bar of each area in bar order.
    for (int a = 0; a < 3; ++a) {
        if (!areas[a]) continue;
        QLayout* lay = areas[a]->layout();
        while (QLayoutItem* it = lay->takeAt(0)) delete it;
        for (auto* x : bars) {
            x->shown = x->showsAnything();
            if (x->drawn && x->isVisible && x->pos == a && x->shown) {
                // addWidget also makes the frame a child of the area, taking it out of the hidden
                // holder or another area.
                lay->addWidget(x->drawn);
                x->drawn->show();
            }
        }
        auto* box = static_cast<QBoxLayout*>(lay);
        if (a == BarLeft) box->addStretch(1);
        // The left area always contains its stretch, so it needs more than one item to show: no
        // bar gives a count of 1 and hides it, one bar gives 2. The other areas show from one item
        // on.
        areas[a]->setVisible(lay->count() > (a == BarLeft ? 1 : 0));
    }
}

// Passes key presses in drawn controls on as keyDown. Returning true keeps the key from the
// widget; events of other types and of unknown widgets go on as usual.
bool CommandBars::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
    for (CommandBar* b : bars)
        for (CommandBarControl* c : b->items) {
            if (c->drawn.data() != watched) continue;
            auto* k = static_cast<QKeyEvent*>(event);
            // A key without a code gives 0 from the start, so original is kept to tell that from a
            // handler that set code to 0.
            const int original = keymap::virtualKey(k->key());
            int code = original;
            Q_EMIT keyDown(b, code, keymap::shiftState(k->modifiers()));
            if (original != 0 && code == 0) return true;  // a handler dropped the key
            // Code 9 is kept from an edit box even if the handler left it alone; other keys reach
            // the widget.
            return original == 9 && c->kind == BarControlType::Edit;
        }
    return QObject::eventFilter(watched, event);
}

// Searches depth first in bar order and gives the first match, or null. Without a type, any kind
// matches. With visibleOnly, a hidden popup is skipped together with everything inside it.
CommandBarControl* CommandBars::findControl(std::optional<BarControlType> type, int id, bool visibleOnly,
                                            bool recursive) const {
    std::function<CommandBarControl*(const CommandBar*)> search = [&](const CommandBar* b) -> CommandBarControl* {
        for (auto* c : b->items) {
            if (visibleOnly && !c->isVisible) continue;
            if (c->ctlId == id && (!type || *type == c->kind)) return c;
            if (recursive && c->subBar)
                if (auto* f = search(c->subBar)) return f;
        }
        return nullptr;
    };
    for (auto* b : bars)
        if (auto* f = search(b)) return f;
    return nullptr;
}

// Stores the action under its id, replacing an earlier one, and updates controls that already have
// this id, also inside popups. Controls made later read it in their constructor.
void CommandBars::addAction(const ActionInfo& a) {
    actions.insert(a.id, a);
    std::function<void(CommandBar*)> apply = [&](CommandBar* b) {
        for (auto* c : b->items) {
            if (c->ctlId == a.id) {
                // Overwrites even a caption that was given to the control itself, which the
                // constructor would have kept.
                c->captionText = a.caption;
                c->tip = a.tooltip;
                c->sync();
            }
            if (c->subBar) apply(c->subBar);
        }
    };
    for (auto* b : bars) apply(b);
}

// The pointer leads into the container, so use it before the actions change again. Null for an
// unknown id.
const CommandBars::ActionInfo* CommandBars::action(int id) const {
    auto it = actions.constFind(id);
    return it == actions.constEnd() ? nullptr : &*it;
}

// Controls keep the captions and tooltips they have already copied.
void CommandBars::clearActions() { actions.clear(); }

// Widgets inside a frame inherit its font; frames drawn later take barFont in rebuild().
void CommandBars::setFont(const QFont& f) {
    barFont = f;
    for (auto* b : bars)
        if (b->drawn) b->drawn->setFont(f);
}

// Nothing is redrawn here: controls with this id pick up the icon at their next sync().
void CommandBars::setIcon(int id, const QIcon& icon) {
    icons.insert(id, icon);
}

// Icons in store replace those already held under the same id; the rest stay.
void CommandBars::addIcons(const QHash<int, QIcon>& store) {
    for (auto it = store.begin(); it != store.end(); ++it) icons.insert(it.key(), it.value());
}

// Made on the first call and without a parent, so it appears inside a window only after being put
// into one.
CommandBarsStatusBar* CommandBars::statusBar() {
    if (!status) status = new CommandBarsStatusBar();
    return status;
}

// The wish is recorded even while no status bar exists, without creating one.
void CommandBars::setStatusBarVisible(bool v) {
    statusShown = v;
    if (status) status->setVisible(v);
}

// For callers that cannot go on without the control: a missing id raises an error, so the result
// is never null.
CommandBarControl* requireControl(const CommandBars& bars, int id) {
    if (auto* c = bars.findControl(std::nullopt, id)) return c;
    throw AppError(91);
}
