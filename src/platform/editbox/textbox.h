#pragma once
// The multi-line edit box (the word-processor editor and the document window's editor):
// a plain-text QTextEdit that reports keys the way the edit box does.
//
// Keys: onKeyDown(keyCode, shift) for every key with its Windows virtual-key code and
// shift state (keymap); then onKeyPress(code) for the character the key types, as a
// Windows-1252 code the handler may change: 0 drops the character, another code is
// inserted in its place. Tab and Pause belong to the box's owner: Tab reaches onKeyDown
// only and neither moves the focus nor inserts anything.
#include <QTextEdit>
#include <functional>

class TextEditBox : public QTextEdit {
    Q_OBJECT
public:
    explicit TextEditBox(QWidget* parent = nullptr);

    std::function<void(int keyCode, int shift)> onKeyDown;
    std::function<void(int& charCode)> onKeyPress;
    // Mouse: button 1 left, 2 right, 4 middle (held buttons for a move); x and y in
    // pixels from the text area's top-left corner.
    std::function<void(int button, int shift, int x, int y)> onMouseDown;
    std::function<void(int button, int shift, int x, int y)> onMouseMove;
    std::function<void(int button, int shift, int x, int y)> onMouseUp;
    std::function<void()> onGotFocus;
    std::function<void()> onLostFocus;

    // Selects start to end (cursor positions; the caret ends at end).
    void selectRange(int start, int end);
    // Marks start to end as a misspelled word (a red wavy underline) without moving the
    // caret; start is written back clipped to the text. A mark goes when its text is
    // edited or the whole text is replaced.
    void Selexttext(int& start, int end);
    // The marked ranges as start and end, in order of marking.
    QList<QPair<int, int>> marks() const;

protected:
    bool event(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    bool focusNextPrevChild(bool next) override;

private:
    void dropEditedMarks(int position, int removed, int added);
};
