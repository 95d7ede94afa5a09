#include "platform/termctl/termscreen.h"

#include "core/text8bit.h"

#include <QList>
#include <vterm.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace {

// UTF-8 of the CP437 glyph of every byte (controls are never looked up here).
struct Utf8Table {
    std::array<std::array<char, 4>, 256> bytes{};
    std::array<quint8, 256> length{};
    Utf8Table() {
        for (int b = 0; b < 256; ++b) {
            const char16_t u = cp437ToChar(static_cast<unsigned char>(b)).unicode();
            auto& o = bytes[b];
            if (u < 0x80) {
                o[0] = char(u);
                length[b] = 1;
            } else if (u < 0x800) {
                o[0] = char(0xC0 | (u >> 6));
                o[1] = char(0x80 | (u & 0x3F));
                length[b] = 2;
            } else {
                o[0] = char(0xE0 | (u >> 12));
                o[1] = char(0x80 | ((u >> 6) & 0x3F));
                o[2] = char(0x80 | (u & 0x3F));
                length[b] = 3;
            }
        }
    }
};

const Utf8Table& utf8Table() {
    static const Utf8Table t;
    return t;
}

// Unicode back to CP437; '?' where no byte has that glyph.
struct ReverseTable {
    std::vector<char> map = std::vector<char>(0x10000, '?');
    ReverseTable() {
        for (int b = 255; b >= 0; --b) map[cp437ToChar(static_cast<unsigned char>(b)).unicode()] = char(b);
        map[0] = ' ';
    }
};

const ReverseTable& reverseTable() {
    static const ReverseTable t;
    return t;
}

constexpr int MaxCsiLength = 64;
// Largest piece handed to libvterm in one call (see feed).
constexpr size_t MaxFeed = 4096;

// Building the sequences fed to libvterm (cheaper than snprintf for every move).
char* put(char* o, const char* text) {
    while (*text) *o++ = *text++;
    return o;
}
char* put(char* o, int v) {  // v >= 0, at most 10 digits
    char digits[12];
    int n = 0;
    do {
        digits[n++] = char('0' + v % 10);
        v /= 10;
    } while (v > 0);
    while (n > 0) *o++ = digits[--n];
    return o;
}

int colourOf(const VTermColor& c, bool isFore) {
    if (isFore ? VTERM_COLOR_IS_DEFAULT_FG(&c) : VTERM_COLOR_IS_DEFAULT_BG(&c)) return -1;
    if (VTERM_COLOR_IS_INDEXED(&c)) return c.indexed.idx & 0x0F;
    return -1;
}

}  // namespace

char16_t cp437Unicode(unsigned char b) { return cp437ToChar(b).unicode(); }
char cp437Byte(char16_t u) { return reverseTable().map[u]; }

struct TermScreenCallbacks {
    static int damage(VTermRect, void* user) {
        static_cast<TermScreen*>(user)->dirty = true;
        return 1;
    }
    static int moverect(VTermRect, VTermRect, void* user) {
        static_cast<TermScreen*>(user)->dirty = true;
        return 0;  // let libvterm turn it into damage
    }
    static int movecursor(VTermPos, VTermPos, int visible, void* user) {
        auto* s = static_cast<TermScreen*>(user);
        s->cursorShown = visible != 0;
        s->dirty = true;
        return 1;
    }
    static int settermprop(VTermProp prop, VTermValue* val, void* user) {
        auto* s = static_cast<TermScreen*>(user);
        if (prop == VTERM_PROP_CURSORVISIBLE) {
            s->cursorShown = val->boolean != 0;
            s->dirty = true;
        }
        return 1;
    }
    // A row scrolled off the top goes into the history (CP437 bytes, the screen's width).
    static int pushline(int cols, const VTermScreenCell* cells, void* user) {
        auto* s = static_cast<TermScreen*>(user);
        if (s->historyLimit <= 0) return 0;
        QByteArray row(s->nCols, ' ');
        const auto& rev = reverseTable().map;
        for (int c = 0; c < cols && c < row.size(); ++c) {
            const uint32_t ch = cells[c].chars[0];
            row[c] = ch == 0 ? ' ' : ch > 0xFFFF ? '?' : rev[ch];
        }
        s->history.push_back(row);
        while (qsizetype(s->history.size()) > s->historyLimit) s->history.pop_front();
        return 1;
    }
    static void output(const char*, size_t, void*) {}  // replies to the host are not ours to send
};

static const VTermScreenCallbacks screenCallbacks = {
    &TermScreenCallbacks::damage,
    &TermScreenCallbacks::moverect,
    &TermScreenCallbacks::movecursor,
    &TermScreenCallbacks::settermprop,
    nullptr,  // bell
    nullptr,  // resize
    &TermScreenCallbacks::pushline,
    nullptr,  // sb_popline
};
// Without a history: libvterm then does not make up the cells of every row that
// scrolls off the top (the greater part of a scroll's cost).
static const VTermScreenCallbacks screenCallbacksNoHistory = {
    &TermScreenCallbacks::damage,
    &TermScreenCallbacks::moverect,
    &TermScreenCallbacks::movecursor,
    &TermScreenCallbacks::settermprop,
    nullptr,  // bell
    nullptr,  // resize
    nullptr,  // sb_pushline
    nullptr,  // sb_popline
};

TermScreen::TermScreen(int rows, int columns) {
    nRows = std::max(1, rows);
    nCols = std::max(1, columns);
    vt = vterm_new(nRows, nCols);
    vterm_set_utf8(vt, 1);
    vterm_output_set_callback(vt, &TermScreenCallbacks::output, this);
    vscreen = vterm_obtain_screen(vt);
    vstate = vterm_obtain_state(vt);
    vterm_screen_set_callbacks(vscreen, &screenCallbacksNoHistory, this);
    vterm_screen_reset(vscreen, 1);
    run.reserve(512);
}

TermScreen::~TermScreen() { vterm_free(vt); }

void TermScreen::setRows(int rows) { setSize(rows, nCols); }
void TermScreen::setColumns(int columns) { setSize(nRows, columns); }

void TermScreen::setSize(int rows, int columns) {
    rows = std::max(1, rows);
    columns = std::max(1, columns);
    if (rows == nRows && columns == nCols) return;
    flushText();
    vterm_set_size(vt, rows, columns);
    nRows = rows;
    nCols = columns;
    deferredWrap = syntheticWrap = false;
    dirty = true;
    changed();
}

void TermScreen::rawCursor(int& row, int& col) const {
    VTermPos p;
    vterm_state_get_cursorpos(vstate, &p);
    row = p.row;
    col = p.col;
}

int TermScreen::cursorColumn() const {
    if (deferredWrap) return nCols;
    int r, c;
    rawCursor(r, c);
    return c;
}

int TermScreen::cursorRow() const {
    int r, c;
    rawCursor(r, c);
    return r;
}

void TermScreen::setCursor(int row, int column) {
    flushText();
    row = std::clamp(row, 0, nRows - 1);
    const bool wrap = column >= nCols;
    column = std::clamp(column, 0, nCols - 1);
    char buf[32];
    char* o = buf;
    o = put(put(put(put(o, "\x1b["), row + 1), ";"), column + 1);
    o = put(o, "H");
    feed(buf, size_t(o - buf));
    deferredWrap = syntheticWrap = wrap;
    dirty = true;
    changed();
}

void TermScreen::setCursorColumn(int column) { setCursor(cursorRow(), column); }

void TermScreen::setCursorRow(int row) {
    // Keeps a deferred wrap's reading of the column.
    const bool wrap = deferredWrap;
    int r, c;
    rawCursor(r, c);
    setCursor(row, wrap ? nCols : c);
}

void TermScreen::setForeColor(int colour) {
    flushText();
    fore = colour;
    char buf[24];
    char* o = put(put(put(buf, "\x1b[38;5;"), colour & 0xFF), "m");
    feed(buf, size_t(o - buf));
}

void TermScreen::setBackColor(int colour) {
    flushText();
    back = colour;
    char buf[24];
    char* o = put(put(put(buf, "\x1b[48;5;"), colour & 0xFF), "m");
    feed(buf, size_t(o - buf));
}

void TermScreen::clear() {
    flushText();
    parse = Parse::Ground;
    csi.clear();
    static const char seq[] = "\x1b[2J\x1b[H";
    feed(seq, sizeof seq - 1);
    deferredWrap = syntheticWrap = false;
    dirty = true;
    changed();
}

void TermScreen::feed(const char* bytes, size_t len) {
    // libvterm keeps room on the stack for the whole of one write, so a long run goes in
    // pieces, each cut before the first byte of a character.
    while (len > MaxFeed) {
        size_t cut = MaxFeed;
        while (cut > 0 && (static_cast<unsigned char>(bytes[cut]) & 0xC0) == 0x80) --cut;
        vterm_input_write(vt, bytes, cut);
        bytes += cut;
        len -= cut;
    }
    vterm_input_write(vt, bytes, len);
}

void TermScreen::flushText() {
    if (runLength == 0) return;
    int r, c;
    rawCursor(r, c);
    if (syntheticWrap) {
        // The column was set past the last one: wrap as libvterm would have.
        feed("\r\n", 2);
        c = 0;
    } else if (deferredWrap) {
        c = 0;  // libvterm wraps before the first character
    }
    feed(run.constData(), size_t(run.size()));
    deferredWrap = ((c + runLength - 1) % nCols) == nCols - 1;
    syntheticWrap = false;
    run.clear();
    runLength = 0;
}

void TermScreen::feedControl(char c) {
    int r0, c0, r1, c1;
    rawCursor(r0, c0);
    feed(&c, 1);
    rawCursor(r1, c1);
    if (r0 != r1 || c0 != c1) deferredWrap = syntheticWrap = false;
}

void TermScreen::feedCsi() {
    int r0, c0, r1, c1;
    rawCursor(r0, c0);
    feed(csi.constData(), size_t(csi.size()));
    rawCursor(r1, c1);
    noteCsi();
    const char final = csi.back();
    if (final == 'H' || final == 'f' || r0 != r1 || c0 != c1) deferredWrap = syntheticWrap = false;
    csi.clear();
}

void TermScreen::appendRun(const char* p, qsizetype n) {
    const Utf8Table& u8 = utf8Table();
    const qsizetype had = run.size();
    run.resize(had + 3 * n);
    char* out = run.data() + had;
    for (qsizetype k = 0; k < n; ++k) {
        const unsigned char c = static_cast<unsigned char>(p[k]);
        if (c < 0x80) {
            *out++ = char(c);
        } else {
            std::memcpy(out, u8.bytes[c].data(), 3);  // at most 3 bytes
            out += u8.length[c];
        }
    }
    run.truncate(out - run.constData());
    runLength += int(n);
}

// Keeps track of the sequences after which a line feed may not scroll the whole screen.
void TermScreen::noteCsi() {
    const char final = csi.back();
    if (final != 'r' && final != 'h' && final != 'l') return;
    const QByteArrayView params(csi.constData() + 2, csi.size() - 3);
    const bool dec = params.startsWith('?');
    QList<int> args;  // -1 for a missing one
    bool plain = true;
    int value = -1;
    for (const char c : params.sliced(dec ? 1 : 0)) {
        if (c >= '0' && c <= '9') {
            value = std::min(100000, (value < 0 ? 0 : value * 10) + (c - '0'));
        } else if (c == ';') {
            args << value;
            value = -1;
        } else {
            plain = false;
        }
    }
    args << value;
    if (final == 'r') {
        // The whole screen: no arguments, or from the top to the last row (or to 0, which
        // libvterm takes as no region).
        const int top = args.value(0, -1), bottom = args.value(1, -1);
        regionSet = !(plain && !dec && args.size() <= 2 && top <= 1 && (bottom < 0 || bottom == 0 || bottom == nRows));
        return;
    }
    const bool on = final == 'h';
    for (const int a : args) {
        if (!plain) {
            modes |= 1u << 5;  // not understood: taken as set for good
            continue;
        }
        int bit = -1;
        if (dec) {
            switch (a) {
            case 6: bit = 0; break;     // origin mode
            case 69: bit = 1; break;    // side margins
            case 47: case 1047: case 1049: bit = 2; break;  // alternate screen
            default: break;
            }
        } else if (a == 4 || a == 20) {
            bit = a == 4 ? 3 : 4;       // insert mode, new-line mode
        }
        if (bit < 0) continue;
        if (on)
            modes |= 1u << bit;
        else
            modes &= ~(1u << bit);
    }
    modeSet = modes != 0;
}

void TermScreen::write(const QByteArray& bytes) {
    const char* p = bytes.constData();
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n; ++i) {
        const unsigned char b = static_cast<unsigned char>(p[i]);
        switch (parse) {
        case Parse::Ground:
            if (b == 0x1B) {
                flushText();
                parse = Parse::Escape;
            } else if (b < 0x20) {
                flushText();
                switch (b) {
                case 7: case 8: case 9: case 10: case 11: case 12: case 13:
                    feedControl(char(b));
                    break;
                default:
                    break;  // other C0 controls are dropped
                }
            } else if (b == 0x7F) {
                // DEL shows nothing
            } else {
                // The whole printable run at once, each byte as the UTF-8 of its glyph.
                qsizetype j = i + 1;
                while (j < n) {
                    const unsigned char c = static_cast<unsigned char>(p[j]);
                    if (c < 0x20 || c == 0x7F) break;
                    ++j;
                }
                appendRun(p + i, j - i);
                i = j - 1;
            }
            break;
        case Parse::Escape:
            if (b == '[') {
                csi = QByteArrayLiteral("\x1b[");
                parse = Parse::Csi;
            } else {
                parse = Parse::Ground;  // any other ESC pair is swallowed
            }
            break;
        case Parse::Csi:
            if (b >= 0x20 && b <= 0x3F) {
                csi.append(char(b));
                if (csi.size() > MaxCsiLength) {
                    csi.clear();
                    parse = Parse::Ground;
                }
            } else if (b >= 0x40 && b <= 0x7E) {
                csi.append(char(b));
                parse = Parse::Ground;
                feedCsi();
            } else {
                // Not part of a CSI: the sequence is dropped and the byte read afresh.
                csi.clear();
                parse = Parse::Ground;
                --i;
            }
            break;
        }
    }
    flushText();
    changed();
}

void TermScreen::scrollInLines(qsizetype count, const std::vector<QByteArrayView>& last) {
    flushText();
    if (count <= 0) return;
    char buf[32];
    auto scrollUp = [&](int n) {  // CSI n S: libvterm passes the rows it moves off to the history
        char* o = put(put(put(buf, "\x1b["), n), "S");
        feed(buf, size_t(o - buf));
    };
    // Line i (0-based) of count is last[i - lastFrom].
    const qsizetype lastFrom = count - qsizetype(last.size());
    auto line = [&](qsizetype i) { return i >= lastFrom ? last[size_t(i - lastFrom)] : QByteArrayView(); };
    // The lines before firstShown are scrolled off again by the lines after them.
    const qsizetype firstShown = std::max<qsizetype>(0, count - nRows);
    if (count < nRows) {
        scrollUp(int(count));
    } else {
        // Every row of the screen leaves it. libvterm clears a screen scrolled by its whole
        // height without passing the rows on, so with a history it scrolls in two steps.
        if (historyLimit > 0) {
            scrollUp(nRows - 1);
            scrollUp(1);
        } else {
            scrollUp(nRows);
        }
        // The lines that never show: to the history as scrolling would have put them there
        // (only as many as it keeps).
        if (historyLimit > 0) {
            const auto& rev = reverseTable().map;
            for (qsizetype i = std::max<qsizetype>(0, firstShown - historyLimit); i < firstShown; ++i) {
                QByteArray row(nCols, ' ');
                const QByteArrayView text = line(i);
                for (qsizetype c = 0; c < text.size() && c < nCols; ++c)
                    row[c] = rev[cp437Unicode(static_cast<unsigned char>(text[c]))];
                history.push_back(row);
            }
            while (qsizetype(history.size()) > historyLimit) history.pop_front();
        }
    }
    // The lines that show, the last on the bottom row.
    for (qsizetype i = firstShown; i < count; ++i) {
        char* o = put(put(put(buf, "\x1b["), int(nRows - (count - i) + 1)), ";1H");
        feed(buf, size_t(o - buf));
        const QByteArrayView text = line(i);
        appendRun(text.constData(), text.size());
        feed(run.constData(), size_t(run.size()));
        run.clear();
        runLength = 0;
    }
    deferredWrap = syntheticWrap = false;
    dirty = true;
    changed();
}

void TermScreen::changed() {
    if (!dirty) return;
    dirty = false;
    if (onChange) onChange();
}

TermScreen::Cell TermScreen::cell(int row, int column) const {
    Cell out;
    if (row < 0 || row >= nRows || column < 0 || column >= nCols) return out;
    VTermScreenCell c;
    vterm_screen_get_cell(vscreen, VTermPos{row, column}, &c);
    const uint32_t ch = c.chars[0];
    out.ch = ch == 0 ? u' ' : (ch > 0xFFFF ? u'?' : char16_t(ch));
    out.fore = colourOf(c.fg, true);
    out.back = colourOf(c.bg, false);
    out.reverse = c.attrs.reverse;
    out.underline = c.attrs.underline != 0;
    out.bold = c.attrs.bold;
    return out;
}

QByteArray TermScreen::rowText(int row) const {
    QByteArray out(nCols, ' ');
    if (row < 0 || row >= nRows) return out;
    const auto& rev = reverseTable().map;
    VTermScreenCell c;
    for (int col = 0; col < nCols; ++col) {
        vterm_screen_get_cell(vscreen, VTermPos{row, col}, &c);
        const uint32_t ch = c.chars[0];
        out[col] = ch > 0xFFFF ? '?' : rev[ch];
    }
    return out;
}

void TermScreen::setScrollbackRows(int rows) {
    flushText();
    historyLimit = std::max(0, rows);
    while (qsizetype(history.size()) > historyLimit) history.pop_front();
    vterm_screen_set_callbacks(vscreen, historyLimit > 0 ? &screenCallbacks : &screenCallbacksNoHistory, this);
}

QByteArray TermScreen::historyText() const {
    QByteArray out;
    out.reserve(qsizetype(history.size()) * (nCols + 2));
    for (const QByteArray& row : history) {
        out.append(row);
        out.append("\r\n", 2);
    }
    return out;
}

QByteArray TermScreen::text() const {
    QByteArray out;
    out.reserve(qsizetype(nRows) * (nCols + 2));
    for (int r = 0; r < nRows; ++r) {
        if (r > 0) out.append("\r\n", 2);
        out.append(rowText(r));
    }
    return out;
}
