/*
 * Extends a line edit so that its owner can watch keys and mouse moves, replace or swallow typed
 * characters, mask input with X, and enter dates through an input mask or a drop-down calendar. A
 * key press reaches routeKey, which calls the owner's callbacks first; the base class edits the
 * text only if they leave the character unchanged. The date form alternates between two states:
 * pickDate removes the input mask to hold a picked date, and restoreDateMask puts it back before
 * new text goes in. Callbacks are optional.
 */
#include "platform/editbox/editbox.h"

#include "core/text8bit.h"
#include "platform/termctl/keymap.h"

#include <QAction>
#include <QCalendarWidget>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QProxyStyle>
#include <QToolButton>

#include <algorithm>

namespace {

// Password echo with "X" in place of the platform's bullet.
class XMaskStyle : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* ret) const override {
        if (hint == SH_LineEdit_PasswordCharacter) return 'X';
        return QProxyStyle::styleHint(hint, option, widget, ret);
    }
};

// The small pictures of the right-edge button: three dots, or a calendar page.
QIcon edgeIcon(bool date) {
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(QPen(Qt::black, 1));
    if (date) {
        p.setBrush(Qt::white);
        p.drawRect(2, 3, 11, 10);
        p.fillRect(2, 3, 12, 3, QColor(0x30, 0x50, 0x90));
        // Six dots: x runs 4, 7, 10 on the rows y = 8 and y = 11.
        for (int y = 8; y <= 11; y += 3)
            for (int x = 4; x <= 11; x += 3) p.drawPoint(x, y);
    } else {
        p.setBrush(Qt::black);
        for (int x : {3, 7, 11}) p.drawRect(x, 11, 1, 1);
    }
    return QIcon(pm);
}

}  // namespace

// Gives the character code a key types, or -1 when it types none. Enter, Backspace and Escape are
// settled before the Ctrl tests, so they keep their codes with Ctrl held.
int typedCode(const QKeyEvent* e, int shift) {
    switch (e->key()) {
    case Qt::Key_Return: case Qt::Key_Enter: return 13;
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Escape: return 27;
    default: break;
    }
    // Ctrl with a letter gives its control code: Ctrl+A is 1, Ctrl+C is 3, Ctrl+Z is 26.
    if ((shift & 6) == 2 && e->key() >= Qt::Key_A && e->key() <= Qt::Key_Z) return e->key() - Qt::Key_A + 1;
    if (shift & 2) return -1;  // other Ctrl combinations are the box's own shortcuts
    const QString t = e->text();
    if (t.isEmpty() || t.at(0).unicode() < 32 || t.at(0).unicode() == 127) return -1;
    // The unsigned cast keeps codes above 127 positive: é is 233, where a signed char could give
    // -23, which routeKey would take for no character.
    return static_cast<unsigned char>(stringToWin1252(t.left(1)).at(0));
}

// Runs the owner's callbacks for one key and tells the box what is left to do. onKeyDown comes
// first, even for ownerKeys, which then stop without reaching onKeyPress. onKeyPress may change
// the code through its reference; 0 swallows the key. The result carries both codes so that the
// caller can detect a replacement.
KeyRoute routeKey(QWidget* box, QKeyEvent* e, const std::function<void(int, int)>& onKeyDown,
                  const std::function<void(int&)>& onKeyPress, std::initializer_list<int> ownerKeys) {
    // Either callback may delete the box; the guard turns null then, and the caller must not touch
    // its members after Gone.
    QPointer<QWidget> self(box);
    const int vk = keymap::virtualKey(e->key());
    const int shift = keymap::shiftState(e->modifiers());
    if (vk != 0 && onKeyDown) onKeyDown(vk, shift);
    if (!self) return {KeyRoute::Gone};
    if (std::find(ownerKeys.begin(), ownerKeys.end(), vk) != ownerKeys.end()) {
        e->accept();
        return {KeyRoute::Done};
    }
    const int typed = typedCode(e, shift);
    if (typed < 0) return {KeyRoute::Default};
    int code = typed;
    if (onKeyPress) onKeyPress(code);
    if (!self) return {KeyRoute::Gone};
    if (code == 0) {
        e->accept();
        return {KeyRoute::Done};
    }
    return {KeyRoute::Typed, code, typed};
}


EditBox::EditBox(QWidget* parent) : QLineEdit(parent) {
    // Without tracking, move events would arrive only while a button is held.
    setMouseTracking(true);
    setMaxChars(0);
}

EditBox::~EditBox() { delete cal; }

// Zero or a negative count means no limit of the field's own; 32767 is QLineEdit's default
// maximum.
void EditBox::setMaxChars(int n) {
    limit = n > 0 ? n : 0;
    setMaxLength(limit > 0 ? limit : 32767);
}

void EditBox::setMaskX(bool on) {
    if (on == masked) return;
    masked = on;
    if (on) {
        auto* st = new XMaskStyle;
        // setStyle does not take ownership, so the parent frees the style with the box; switching
        // the mask off also finds it through this parentage.
        st->setParent(this);
        setStyle(st);
        setEchoMode(QLineEdit::Password);
    } else {
        setEchoMode(QLineEdit::Normal);
        setStyle(nullptr);
        // The mask style is our child; style() may be a style-sheet wrapper by now.
        if (QStyle* st = findChild<QStyle*>(QString(), Qt::FindDirectChildrenOnly)) st->deleteLater();
    }
}

void EditBox::setFieldStyle(int style, int companion) {
    styleSetting = style;
    companionValue = companion;
    updateButton();
}

void EditBox::setDateMask(bool on) {
    dateForm = on;
    setInputMask(on ? QString::fromLatin1(DateInputMask) : QString());
    updateButton();
}

void EditBox::restoreDateMask() {
    if (dateForm && inputMask().isEmpty()) setInputMask(QString::fromLatin1(DateInputMask));
}

void EditBox::setFieldText(const QString& text) {
    // The mask must be back before the text is set, as a picked date may have left the box without
    // one.
    restoreDateMask();
    setText(text);
    if (dateForm && text.isEmpty()) setCursorPosition(0);  // typing fills the mask from its start
}

QString EditBox::shownText() const { return dateForm ? displayText() : text(); }

void EditBox::updateButton() {
    const bool want = dateForm || styleSetting == 3;
    if (!want) {
        if (edgeButton) edgeButton->setVisible(false);
        return;
    }
    if (!edgeButton) {
        edgeButton = addAction(edgeIcon(dateForm), QLineEdit::TrailingPosition);
        edgeButton->setObjectName(QStringLiteral("edgebutton"));
        // The action is created once and kept, so the click checks dateForm at that moment rather
        // than when the button was made.
        connect(edgeButton, &QAction::triggered, this, [this] {
            if (dateForm) {
                showCalendar();
                return;
            }
            // The button area answers as a release at the right edge.
            if (onMouseUp) onMouseUp(1, keymap::shiftState(QGuiApplication::keyboardModifiers()), width() - 1, height() / 2);
        });
    }
    edgeButton->setIcon(edgeIcon(dateForm));
    edgeButton->setVisible(true);
}

// Width taken by the visible edge button, 0 without one. The action's associated objects include
// this box itself, which is skipped; a button not yet laid out answers with its size hint.
int EditBox::buttonWidth() const {
    if (!edgeButton || !edgeButton->isVisible()) return 0;
    for (QObject* o : edgeButton->associatedObjects()) {
        if (auto* b = qobject_cast<QWidget*>(o); b && b != this) {
            const int w = b->width() > 0 && b->isVisibleTo(this) ? b->width() : b->sizeHint().width();
            if (w > 0) return w;
        }
    }
    return 22;  // an icon of 16 pixels with the box's margins
}

bool EditBox::calendarShown() const { return cal && cal->isVisible(); }

void EditBox::showCalendar() {
    if (!cal) {
        cal = new QCalendarWidget(this);
        cal->setWindowFlags(Qt::Popup);
        cal->setObjectName(objectName() + QStringLiteral("_calendar"));
        cal->setGridVisible(true);
        connect(cal, &QCalendarWidget::clicked, this, &EditBox::pickDate);
        connect(cal, &QCalendarWidget::activated, this, &EditBox::pickDate);
    }
    const QDate shown = QDate::fromString(displayText(), QStringLiteral("MM/dd/yy"));
    // Two-digit years parse as 19xx, so those before 1950 move up a century: 07/04/24 reads as
    // 1924 and opens at 2024, while 07/04/68 stays in 1968. An incomplete date opens at today.
    const QDate start = shown.isValid() ? shown.addYears(shown.year() < 1950 ? 100 : 0) : QDate::currentDate();
    cal->setSelectedDate(start);
    cal->adjustSize();
    // A popup is a top-level window, so its position must be in screen coordinates.
    cal->move(mapToGlobal(QPoint(0, height())));
    cal->show();
    cal->setFocus(Qt::PopupFocusReason);
}

void EditBox::hideCalendar() {
    if (cal) cal->hide();
}

void EditBox::pickDate(const QDate& date) {
    hideCalendar();
    // The mask goes first, so that the ten-character date with its four-digit year is not fitted
    // to it.
    setInputMask(QString());
    setText(date.toString(QStringLiteral("MM/dd/yyyy")));
    if (onDateSelect) onDateSelect();
}

bool EditBox::focusNextPrevChild(bool) { return false; }  // Tab is a key for the host

// Handles keys Qt might otherwise use itself. Tab and Backtab go straight to press; accepting a
// ShortcutOverride makes Qt deliver the key as a normal key press instead of triggering a
// shortcut. True means the event is finished.
bool ownerKeyEvent(QEvent* e, bool paging, const std::function<void(QKeyEvent*)>& press) {
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab) {
            press(k);
            return true;
        }
    }
    if (e->type() == QEvent::ShortcutOverride) {
        const auto* k = static_cast<QKeyEvent*>(e);
        const int vk = keymap::virtualKey(k->key());
        if ((vk >= 112 && vk <= 135) || vk == 19 || (paging && (vk == 33 || vk == 34))) {
            e->accept();
            return true;
        }
    }
    return false;
}

bool EditBox::event(QEvent* e) {
    // Function keys, Pause and the paging keys belong to the host field.
    if (ownerKeyEvent(e, true, [this](QKeyEvent* k) { keyPressEvent(k); })) return true;
    return QLineEdit::event(e);
}

void EditBox::keyPressEvent(QKeyEvent* e) {
    const KeyRoute key = routeKey(this, e, onKeyDown, onKeyPress, {9});
    if (key.outcome == KeyRoute::Default) return QLineEdit::keyPressEvent(e);
    if (key.outcome != KeyRoute::Typed) return;
    // The owner replaced the character, for example 97 (a) by 65 (A). The event still carries the
    // old text, so the new character is inserted directly and the base class is bypassed.
    if (key.code != key.typed) {
        restoreDateMask();
        insert(QString(win1252ToChar(static_cast<unsigned char>(key.code))));
        e->accept();
        return;
    }
    // Control codes such as Enter or Backspace do not bring the mask back, so a picked date keeps
    // its four-digit year until a character is typed.
    if (dateForm && key.code >= 32) {
        restoreDateMask();
        // An empty date is typed from its first place, wherever the cursor was left.
        if (displayText() == QLatin1String(EmptyDate)) setCursorPosition(0);
    }
    QLineEdit::keyPressEvent(e);
    // Keeps Enter from travelling on to the parent widget.
    if (key.code == 13) e->accept();
}

void EditBox::mouseMoveEvent(QMouseEvent* e) {
    QLineEdit::mouseMoveEvent(e);
    const QPoint p = e->position().toPoint();
    if (onMouseMove) onMouseMove(keymap::buttonsHeld(e->buttons()), keymap::shiftState(e->modifiers()), p.x(), p.y());
}

void EditBox::mouseReleaseEvent(QMouseEvent* e) {
    // The base handler runs first and can emit signals whose receivers delete the box; onMouseUp
    // is a member, so it is read only if the box survived.
    QPointer<EditBox> self(this);
    QLineEdit::mouseReleaseEvent(e);
    const QPoint p = e->position().toPoint();
    if (self && onMouseUp) onMouseUp(keymap::buttonCode(e->button()), keymap::shiftState(e->modifiers()), p.x(), p.y());
}

void EditBox::focusOutEvent(QFocusEvent* e) {
    QPointer<EditBox> self(this);
    QLineEdit::focusOutEvent(e);
    // Opening the calendar drop-down does not leave the field.
    if (self && e->reason() != Qt::PopupFocusReason && onLostFocus) onLostFocus();
}
