#pragma once
// The terminal control: a widget that paints a TermScreen in a fixed-pitch font, one
// character cell per screen cell, and reports keys and mouse actions as events.
//
// Keys: keyDown(keyCode, shift) for every key with its Windows virtual-key code and
// shift state (1 Shift, 2 Ctrl, 4 Alt, added together); keyPress(charCode) for the
// character a key types, except for the keys the terminal sends by code (function,
// cursor and editing keys, Tab, Pause, Insert), which never arrive as characters too.
// Nothing typed reaches the host from here.
//
// Mouse: mouseDown/mouseUp(button, shift, x, y) with button 1 left, 2 right, 4 middle;
// mouseMove with the buttons held, added together; x and y in pixels from the top-left
// corner. A drag with the left button marks the control's own selection.
#include "platform/termctl/termscreen.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QWidget>

class TermWind : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int Rows READ Rows WRITE setRows)
    Q_PROPERTY(int Columns READ Columns WRITE setColumns)
    Q_PROPERTY(int ScrollbackRows READ ScrollbackRows WRITE setScrollbackRows)
public:
    explicit TermWind(QWidget* parent = nullptr);
    ~TermWind() override;

    TermScreen& screen() { return model; }
    const TermScreen& screen() const { return model; }

    int Rows() const { return model.rows(); }
    void setRows(int rows);
    int Columns() const { return model.columns(); }
    // Rows kept of what scrolls off the top (the history).
    int ScrollbackRows() const { return model.scrollbackRows(); }
    void setScrollbackRows(int rows) { model.setScrollbackRows(rows); }
    void setColumns(int columns);

    int cursorColumn() const { return model.cursorColumn(); }
    int cursorRow() const { return model.cursorRow(); }
    void setCursorColumn(int column) { model.setCursorColumn(column); }
    void setCursorRow(int row) { model.setCursorRow(row); }

    int foreColor() const { return model.foreColor(); }
    int backColor() const { return model.backColor(); }
    void setForeColor(int colour) { model.setForeColor(colour); }
    void setBackColor(int colour) { model.setBackColor(colour); }

    // Writes host bytes with ANSI sequences at the cursor.
    void write(const QByteArray& bytes) { model.write(bytes); }
    // The screen text (rows padded to full width, CR LF between rows); setting it to
    // empty clears the screen.
    QByteArray screenText() const { return model.text(); }
    void clearScreen() { model.clear(); }

    // The control's own selection (left-button drag): its text, rows joined by CR LF.
    QByteArray selectedText() const;
    void clearSelection();
    void setSelection(int startRow, int startColumn, int endRow, int endColumn);

    // The terminal font (the widget's font); the character cell follows from it.
    void setTermFont(const QFont& font);
    QFont termFont() const { return font(); }
    QSize cellSize() const { return cell; }
    // The fonts the terminal may take, largest first. While there are any, the terminal
    // takes the first one at which every column and row fits its own size (the last one
    // when none does), whenever its size, columns or rows change; its minimum size is
    // its columns and rows at the last one.
    void setFontSteps(const QList<QFont>& steps);
    QList<QFont> fontSteps() const { return steps; }
    // The steps from a large and a small font: the large one, the small one, then the
    // small one a point smaller each time down to SmallestPoints.
    static QList<QFont> fontStepsFrom(const QFont& large, const QFont& small);
    static constexpr double SmallestPoints = 6;
    // The cell a font gives: the width of its W and its line height.
    static QSize cellOf(const QFont& font);
    // Colours used for cells that carry no colour of their own.
    void setDefaultColors(int foreColour, int backColour);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // The classic PC text palette.
    static QColor paletteColor(int colour);
    // Windows virtual-key code of a Qt key (0 when there is none).
    static int virtualKey(int qtKey);

Q_SIGNALS:
    // The font changed by a fit to the terminal's size.
    void fontFitted(const QFont& font);
    void keyDown(int keyCode, int shift);
    void keyPress(int charCode);
    void mouseDown(int button, int shift, int x, int y);
    void mouseMove(int button, int shift, int x, int y);
    void mouseUp(int button, int shift, int x, int y);

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    bool event(QEvent* event) override;

private:
    void measure();
    void fit();
    bool inSelection(int row, int column) const;

    TermScreen model;
    QSize cell{8, 16};
    int ascent = 12;
    int defaultFore = 7;
    int defaultBack = 0;
    // Own selection: anchor and end cells (-1 none).
    int selAnchorRow = -1, selAnchorCol = -1, selEndRow = -1, selEndCol = -1;
    bool selecting = false;
    QList<QFont> steps;
    bool fitting = false;
};
