#pragma once
// The edit box of the host input fields (datainput, dateinput, dashinput, findinput and
// the host grids' cell editor): a QLineEdit that reports keys the way the host-field
// handlers expect them.
//
// Keys: onKeyDown(keyCode, shift) for every key, with its Windows virtual-key code and
// shift state (keymap); then onKeyPress(code) for the character the key types, as a
// Windows-1252 code the handler may change: 0 drops the character, another code is
// inserted in its place. Tab never moves the focus: it reaches onKeyDown only. Enter
// reaches onKeyDown (13) and onKeyPress (13).
//
// What a field request sets: the maximum length (0: no limit), masking with "X", the
// style setting (3 shows a button at the right edge, whose width buttonWidth() gives in
// pixels) and the date mask ("__/__/__" while empty) with a calendar drop-down.
#include <QCalendarWidget>
#include <QDate>
#include <QLineEdit>
#include <QPointer>
#include <functional>
#include <initializer_list>

class QAction;
class QKeyEvent;

// The Windows-1252 code of the character a key types (Enter 13, Backspace 8, Escape 27,
// Ctrl with a letter 1 to 26); -1 when it types none. shift as keymap::shiftState gives it.
int typedCode(const QKeyEvent* e, int shift);

// A key press through a box's handlers: onKeyDown(keyCode, shift) for every key, then
// onKeyPress(code) for the character it types. ownerKeys (virtual-key codes) belong to
// the box's owner: they reach onKeyDown only and are accepted.
struct KeyRoute {
    enum Outcome {
        Gone,     // a handler deleted the box
        Done,     // accepted: an owner's key, or onKeyPress dropped the character (code 0)
        Default,  // the key types nothing: the box's own handling
        Typed,    // code: what onKeyPress left; typed: what the key types
    } outcome;
    int code = 0;
    int typed = 0;
};
KeyRoute routeKey(QWidget* box, QKeyEvent* e, const std::function<void(int, int)>& onKeyDown,
                  const std::function<void(int&)>& onKeyPress, std::initializer_list<int> ownerKeys);

// The keys a box's owner takes before Qt does: Tab and Backtab go to press (the box's
// keyPressEvent) instead of moving the focus, and the shortcut check of the function
// keys and Pause (and of Page Up and Page Down with paging) is accepted, so no window
// shortcut takes them. True when the event is taken.
bool ownerKeyEvent(QEvent* e, bool paging, const std::function<void(QKeyEvent*)>& press);

class EditBox : public QLineEdit {
    Q_OBJECT
public:
    explicit EditBox(QWidget* parent = nullptr);
    ~EditBox() override;

    // Event handlers, set by the box's owner. Each may be empty.
    std::function<void(int keyCode, int shift)> onKeyDown;
    std::function<void(int& charCode)> onKeyPress;
    // Mouse: button 1 left, 2 right, 4 middle (held buttons added for a move); x and y
    // in pixels from the box's top-left corner. A click on the right-edge button is
    // reported as a left release at the box's right edge.
    std::function<void(int button, int shift, int x, int y)> onMouseMove;
    std::function<void(int button, int shift, int x, int y)> onMouseUp;
    std::function<void()> onLostFocus;
    // A day picked in the calendar (the text already holds it).
    std::function<void()> onDateSelect;

    // Characters accepted; 0 or less means no limit.
    void setMaxChars(int n);
    int maxChars() const { return limit; }

    // Typed characters shown as "X".
    void setMaskX(bool on);
    bool maskX() const { return masked; }

    // The style setting: 3 shows the right-edge button, any other value hides it.
    // The companion value the host sends with it is kept as given.
    void setFieldStyle(int style, int companion = 0);
    int fieldStyle() const { return styleSetting; }
    int styleCompanion() const { return companionValue; }
    // Width of the right-edge button in pixels; 0 while it is not shown.
    int buttonWidth() const;

    // The date form: an input mask of month/day/year with "_" blanks and a calendar
    // button at the right edge.
    void setDateMask(bool on);
    bool dateMask() const { return dateForm; }
    // Sets the text, putting the date mask back when a calendar pick had lifted it.
    void setFieldText(const QString& text);
    // The text as shown ("__/__/__" for an empty date; "X"s are not applied).
    QString shownText() const;

    // The calendar drop-down under the box; pickDate does what a click on a day does:
    // writes month/day/four-digit year with the mask lifted, then onDateSelect.
    void showCalendar();
    void hideCalendar();
    QCalendarWidget* calendar() const { return cal; }
    bool calendarShown() const;
    void pickDate(const QDate& date);

    static constexpr const char* DateInputMask = "99/99/99;_";
    // An empty date as shown.
    static constexpr const char* EmptyDate = "__/__/__";

protected:
    bool event(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    bool focusNextPrevChild(bool next) override;

private:
    void updateButton();
    void restoreDateMask();

    int limit = 0;
    bool masked = false;
    int styleSetting = 0;
    int companionValue = 0;
    bool dateForm = false;
    QAction* edgeButton = nullptr;
    QPointer<QCalendarWidget> cal;
};
