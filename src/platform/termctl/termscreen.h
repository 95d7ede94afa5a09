#pragma once
// The terminal's screen model: a grid of character cells with a cursor and a current
// pair of colours, kept by libvterm.
//
// Text arrives as host bytes (code page 437) with ANSI sequences. Only CSI sequences
// reach libvterm; any other ESC pair is swallowed whole (no string states, no reset).
// Every byte from 0x80 up is a character, never a C1 control: bytes are turned into the
// Unicode of their CP437 glyph before libvterm sees them. Of the C0 controls BS, HT, LF,
// VT, FF, CR and BEL pass; the others are dropped (SO/SI would switch character sets).
//
// Colours are the 16 numbers of the PC text palette (0 black, 1 blue, 2 green, 3 cyan,
// 4 red, 5 magenta, 6 yellow, 7 white, 8 grey, 9..14 the light forms of 1..6, 15 bright
// white), stored in the cells as they are given.
//
// After a row was written to its last column the wrap is deferred, and the cursor
// column reads as columns() until the cursor moves; a column set to columns() reads back
// the same way and wraps before the next character.
//
// libvterm's replies and keyboard encoder are not used.
#include <QByteArray>
#include <QString>
#include <deque>
#include <functional>
#include <vector>

struct VTerm;
struct VTermScreen;
struct VTermState;

class TermScreen {
public:
    struct Cell {
        char16_t ch = u' ';
        int fore = -1;  // PC palette number; -1 the default colour
        int back = -1;
        bool reverse = false;
        bool underline = false;
        bool bold = false;
    };

    explicit TermScreen(int rows = 26, int columns = 80);
    ~TermScreen();
    TermScreen(const TermScreen&) = delete;
    TermScreen& operator=(const TermScreen&) = delete;

    int rows() const { return nRows; }
    int columns() const { return nCols; }
    // Values below 1 are taken as 1. The cells keep their places; the cursor is clamped.
    void setRows(int rows);
    void setColumns(int columns);
    void setSize(int rows, int columns);

    // 0-based. The column reads columns() while a wrap is deferred.
    int cursorColumn() const;
    int cursorRow() const;
    // Clamped to the screen; a column of columns() or more defers a wrap (above).
    void setCursorColumn(int column);
    void setCursorRow(int row);
    void setCursor(int row, int column);
    bool cursorVisible() const { return cursorShown; }

    // PC palette numbers 0..15 for the text written afterwards (and for erased cells).
    int foreColor() const { return fore; }
    int backColor() const { return back; }
    void setForeColor(int colour);
    void setBackColor(int colour);

    // Writes host bytes at the cursor (see above).
    void write(const QByteArray& bytes);

    // Whether a line feed on the bottom row scrolls the whole screen: no scrolling
    // region, origin mode, side margins or alternate screen has been set by the host.
    bool scrollsWholeScreen() const { return !regionSet && !modeSet; }
    // The same screen, history and cursor as, for each of count lines in turn, a line
    // feed, the cursor to column 0 and the line written; for lines of printable bytes (no
    // control, no DEL) shorter than a row, written from the bottom row of a screen that
    // scrolls whole (scrollsWholeScreen) with at least two rows. last holds the last lines,
    // at least linesKept() of them (or all). The lines that pass off the top go to the
    // history without being drawn, so a long run of lines costs the screen one scroll.
    int linesKept() const { return nRows + historyLimit; }
    void scrollInLines(qsizetype count, const std::vector<QByteArrayView>& last);
    // Clears every cell and puts the cursor at row 0, column 0.
    void clear();

    // The whole screen: every row padded with blanks to the full width, CR LF between
    // rows, characters given back as CP437 bytes.
    QByteArray text() const;
    QByteArray rowText(int row) const;

    // The rows scrolled off the top, oldest first, at most scrollbackRows() of them (0,
    // the default, keeps none); each as rowText gives a row, followed by CR LF.
    int scrollbackRows() const { return historyLimit; }
    void setScrollbackRows(int rows);
    QByteArray historyText() const;
    Cell cell(int row, int column) const;

    // Called once after a write or a change that altered cells or the cursor.
    void setChangeHandler(std::function<void()> handler) { onChange = std::move(handler); }

private:
    friend struct TermScreenCallbacks;
    void feed(const char* bytes, size_t len);
    void flushText();
    void feedControl(char c);
    void feedCsi();
    void changed();
    void appendRun(const char* p, qsizetype n);
    void noteCsi();
    void rawCursor(int& row, int& col) const;

    VTerm* vt = nullptr;
    VTermScreen* vscreen = nullptr;
    VTermState* vstate = nullptr;
    int nRows = 0;
    int nCols = 0;
    int fore = 7;
    int back = 0;
    bool cursorShown = true;
    bool deferredWrap = false;   // the cursor column reads columns()
    bool syntheticWrap = false;  // set by setCursorColumn: libvterm itself does not know
    bool regionSet = false;      // a scrolling region other than the whole screen
    bool modeSet = false;        // origin mode, side margins or the alternate screen
    unsigned modes = 0;          // which of them (and insert and new-line mode)

    enum class Parse { Ground, Escape, Csi } parse = Parse::Ground;
    QByteArray csi;       // CSI being collected (ESC "[" included)
    QByteArray run;       // UTF-8 of the printable run being collected
    int runLength = 0;    // characters in run
    bool dirty = false;
    std::function<void()> onChange;
    std::deque<QByteArray> history;
    int historyLimit = 0;
};

// The Unicode character of a CP437 byte and back ('?' for characters outside CP437).
char16_t cp437Unicode(unsigned char b);
char cp437Byte(char16_t u);
