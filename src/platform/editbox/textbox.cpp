/*
 * Turns the key, mouse and focus events of a multi-line text box into calls to its owner's
 * handlers, and keeps wavy underlines on misspelled words. Key presses go through routeKey, whose
 * outcome decides whether QTextEdit still sees the key. The underlines live in the widget's extra
 * selections, whose cursors follow the text: Selexttext adds them, marks reads them back, and a
 * queued slot removes those an edit has touched.
 */
#include "platform/editbox/textbox.h"

#include "core/text8bit.h"
#include "platform/editbox/editbox.h"
#include "platform/termctl/keymap.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QTextBlock>

namespace {
const char* const MarkProperty = "qorbinSpellMark";
}

TextEditBox::TextEditBox(QWidget* parent) : QTextEdit(parent) {
    setAcceptRichText(false);
    setTabChangesFocus(false);
    // Without tracking, moves would arrive only while a button is held down.
    viewport()->setMouseTracking(true);
    // Marks change after the edit has ended: the layout is not to be touched inside it.
    connect(document(), &QTextDocument::contentsChange, this, &TextEditBox::dropEditedMarks, Qt::QueuedConnection);
}

void TextEditBox::selectRange(int start, int end) {
    QTextCursor c(document());
    // The count includes the final paragraph separator, so the last caret position is one less:
    // for "abc" it is 4 - 1 = 3.
    const int last = document()->characterCount() - 1;
    c.setPosition(std::clamp(start, 0, last));
    c.setPosition(std::clamp(end, 0, last), QTextCursor::KeepAnchor);
    setTextCursor(c);
}

void TextEditBox::Selexttext(int& start, int end) {
    const int last = document()->characterCount() - 1;
    start = std::clamp(start, 0, last);
    // Clamping against start turns a reversed range into an empty one, which gets no mark, though
    // start has already been written back.
    end = std::clamp(end, start, last);
    if (end == start) return;
    QTextEdit::ExtraSelection mark;
    mark.cursor = QTextCursor(document());
    mark.cursor.setPosition(start);
    mark.cursor.setPosition(end, QTextCursor::KeepAnchor);
    mark.format.setUnderlineStyle(QTextCharFormat::SpellCheckUnderline);
    mark.format.setUnderlineColor(Qt::red);
    mark.format.setProperty(QTextFormat::UserProperty, QLatin1String(MarkProperty));
    // setExtraSelections replaces the whole list, so the new mark is added to a copy of the
    // present one.
    QList<ExtraSelection> all = extraSelections();
    all << mark;
    setExtraSelections(all);
}

QList<QPair<int, int>> TextEditBox::marks() const {
    QList<QPair<int, int>> out;
    for (const ExtraSelection& s : extraSelections())
        if (s.format.property(QTextFormat::UserProperty).toString() == QLatin1String(MarkProperty))
            out << qMakePair(s.cursor.selectionStart(), s.cursor.selectionEnd());
    return out;
}

void TextEditBox::dropEditedMarks(int position, int removed, int added) {
    QList<ExtraSelection> all = extraSelections();
    if (all.isEmpty()) return;
    // With a mark on 4 to 9, a character typed at 6 gives end 7; the mark has grown to 4 to 10,
    // overlaps 6 to 7 and goes. One typed at 20 leaves it alone, as 20 lies beyond 9.
    const int end = position + std::max(removed, added);
    const qsizetype before = all.size();
    all.removeIf([&](const ExtraSelection& s) {
        // A mark loses its text, or the edit lands inside or right at its edges.
        return !s.cursor.hasSelection() || (s.cursor.selectionStart() <= end && position <= s.cursor.selectionEnd());
    });
    if (all.size() != before) setExtraSelections(all);
}

bool TextEditBox::event(QEvent* e) {
    // Function keys and Pause belong to the owner, never to a window shortcut.
    if (ownerKeyEvent(e, false, [this](QKeyEvent* k) { keyPressEvent(k); })) return true;
    return QTextEdit::event(e);
}

void TextEditBox::keyPressEvent(QKeyEvent* e) {
    const KeyRoute key = routeKey(this, e, onKeyDown, onKeyPress, {9, 19});
    if (key.outcome == KeyRoute::Default) return QTextEdit::keyPressEvent(e);
    // Gone and Done both end here; after Gone the box no longer exists, so no member may be
    // touched.
    if (key.outcome != KeyRoute::Typed) return;
    if (key.code != key.typed) {
        insertPlainText(key.code == 13 ? QStringLiteral("\n") : QString(win1252ToChar(static_cast<unsigned char>(key.code))));
        e->accept();
        return;
    }
    // An unchanged character takes the normal route, so Backspace and Ctrl combinations keep
    // working as editing keys.
    QTextEdit::keyPressEvent(e);
}

void TextEditBox::mousePressEvent(QMouseEvent* e) {
    // Code run by the base handler may delete the box, so the guard is tested before a handler
    // member is read; the other mouse and focus events do the same.
    QPointer<TextEditBox> self(this);
    QTextEdit::mousePressEvent(e);
    const QPoint p = e->position().toPoint();
    if (self && onMouseDown) onMouseDown(keymap::buttonCode(e->button()), keymap::shiftState(e->modifiers()), p.x(), p.y());
}

void TextEditBox::mouseMoveEvent(QMouseEvent* e) {
    QPointer<TextEditBox> self(this);
    QTextEdit::mouseMoveEvent(e);
    const QPoint p = e->position().toPoint();
    if (self && onMouseMove) onMouseMove(keymap::buttonsHeld(e->buttons()), keymap::shiftState(e->modifiers()), p.x(), p.y());
}

void TextEditBox::mouseReleaseEvent(QMouseEvent* e) {
    QPointer<TextEditBox> self(this);
    QTextEdit::mouseReleaseEvent(e);
    const QPoint p = e->position().toPoint();
    if (self && onMouseUp) onMouseUp(keymap::buttonCode(e->button()), keymap::shiftState(e->modifiers()), p.x(), p.y());
}

void TextEditBox::focusInEvent(QFocusEvent* e) {
    QPointer<TextEditBox> self(this);
    QTextEdit::focusInEvent(e);
    if (self && onGotFocus) onGotFocus();
}

void TextEditBox::focusOutEvent(QFocusEvent* e) {
    QPointer<TextEditBox> self(this);
    QTextEdit::focusOutEvent(e);
    if (self && onLostFocus) onLostFocus();
}

bool TextEditBox::focusNextPrevChild(bool) { return false; }  // Tab is the owner's key
