/*
 * Paints a TermScreen cell by cell, turns Qt key and mouse events into signals, and keeps the font
 * matched to the widget's size. The model holds the text, cursor and colours and calls back after
 * a change, which schedules a repaint that reads the cells afresh. The cell size taken by
 * measure() is shared by painting, size hints and the pixel-to-cell arithmetic of the mouse
 * handlers, so it has to follow every font change. When there are font steps, a new widget size,
 * row count or column count runs fit(), which may replace the font.
 */
#include "platform/termctl/termwind.h"

#include "core/text8bit.h"
#include "platform/termctl/keymap.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>

namespace {

using keymap::shiftState;

// Keys the terminal sends by their code; they never arrive as characters as well.
bool sentByCode(int vk) {
    if (vk >= 112 && vk <= 135) return true;  // F1..F24
    switch (vk) {
    case 9: case 19: case 33: case 34: case 36: case 37: case 38: case 39: case 40: case 45: case 46:
        return true;
    default:
        return false;
    }
}

}  // namespace

TermWind::TermWind(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("termwind"));
    setFocusPolicy(Qt::StrongFocus);
    // Qt no longer clears the background before a paint, so paintEvent has to fill the whole
    // exposed area itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_InputMethodEnabled, false);
    QFont f(QStringLiteral("DejaVu Sans Mono"));
    f.setStyleHint(QFont::TypeWriter);
    f.setFixedPitch(true);
    f.setPointSize(10);
    setTermFont(f);
    model.setChangeHandler([this] { update(); });
}

// The handler captures this. It is taken off while the widget is still whole, so the model cannot
// call update() during destruction.
TermWind::~TermWind() { model.setChangeHandler({}); }

void TermWind::setRows(int rows) {
    model.setRows(rows);
    // More rows may need a smaller font and fewer may allow a larger one, so the steps are tried
    // again at the same widget size.
    fit();
    updateGeometry();
    update();
}

void TermWind::setColumns(int columns) {
    model.setColumns(columns);
    fit();
    updateGeometry();
    update();
}

namespace {
// Gives a font the settings the grid relies on. fit() compares fonts after this same treatment, so
// a step that is already in use is recognised as such.
QFont cellFontOf(const QFont& f) {
    QFont cellFont = f;
    cellFont.setFixedPitch(true);
    cellFont.setStyleHint(QFont::TypeWriter);
    cellFont.setKerning(false);
    return cellFont;
}
}  // namespace

void TermWind::setTermFont(const QFont& f) {
    // setFont() sends no FontChange event when the font stays equal, hence the explicit measure()
    // after it.
    setFont(cellFontOf(f));
    measure();
}

QSize TermWind::cellOf(const QFont& f) {
    const QFontMetrics fm(cellFontOf(f));
    return QSize(std::max(1, fm.horizontalAdvance(QLatin1Char('W'))), std::max(1, fm.height()));
}

QList<QFont> TermWind::fontStepsFrom(const QFont& large, const QFont& small) {
    QList<QFont> out{large};
    // Sizes 14 and 10 give 14, 10, 9, 8, 7, 6. With 10 and 10 the small font is left out as a
    // duplicate, but the loop still starts below it: 10, 9, 8, 7, 6.
    if (small.pointSizeF() < large.pointSizeF()) out << small;
    for (double points = small.pointSizeF() - 1; points >= SmallestPoints; points -= 1) {
        QFont f = small;
        f.setPointSizeF(points);
        out << f;
    }
    return out;
}

void TermWind::setFontSteps(const QList<QFont>& fonts) {
    steps = fonts;
    updateGeometry();
    fit();
}

void TermWind::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    fit();
}

void TermWind::fit() {
    // Setting the font updates the geometry, and a slot on fontFitted may resize the terminal,
    // both of which can lead back here; the flag stops that recursion.
    if (steps.isEmpty() || fitting || width() <= 0 || height() <= 0) return;
    fitting = true;
    QFont chosen = steps.last();
    for (const QFont& f : steps) {
        const QSize c = cellOf(f);
        // A grid of 80 by 26 with a 10x20 cell needs 800x520 pixels. In a widget of 700x500 that
        // step is passed over, and one with an 8x16 cell (640x416) is taken.
        if (c.width() * Columns() <= width() && c.height() * Rows() <= height()) {
            chosen = f;
            break;
        }
    }
    // Without this test each resize would set the same font again and emit fontFitted for no
    // change.
    if (cellFontOf(chosen) != font()) {
        setTermFont(chosen);
        Q_EMIT fontFitted(font());
    }
    fitting = false;
}

void TermWind::changeEvent(QEvent* e) {
    // Catches fonts that arrive by another way than setTermFont(), such as setFont() or a parent's
    // font, so the cell never lags behind the font.
    if (e->type() == QEvent::FontChange) measure();
    QWidget::changeEvent(e);
}

void TermWind::measure() {
    const QFontMetrics fm(font());
    // At least one pixel each way, because the painting and mouse code divide by these values.
    cell = QSize(std::max(1, fm.horizontalAdvance(QLatin1Char('W'))), std::max(1, fm.height()));
    ascent = fm.ascent();
    updateGeometry();
    update();
}

void TermWind::setDefaultColors(int foreColour, int backColour) {
    defaultFore = foreColour;
    defaultBack = backColour;
    // Default colours are looked up while painting and not stored in cells, so a repaint recolours
    // text that is already on the screen.
    update();
}

QSize TermWind::sizeHint() const { return QSize(cell.width() * Columns(), cell.height() * Rows()); }
QSize TermWind::minimumSizeHint() const {
    if (!steps.isEmpty()) {
        const QSize c = cellOf(steps.last());
        return QSize(c.width() * Columns(), c.height() * Rows());
    }
    // Without steps the font does not shrink with the widget, so only 10 columns by 2 rows are
    // insisted on and the rest may be cut off.
    return QSize(cell.width() * 10, cell.height() * 2);
}

QColor TermWind::paletteColor(int colour) {
    static const QRgb pc[16] = {0x000000, 0x000080, 0x008000, 0x008080, 0x800000, 0x800080, 0x808000, 0xC0C0C0,
                                0x808080, 0x0000FF, 0x00FF00, 0x00FFFF, 0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF};
    // Only the low four bits count, so any number yields a colour: 17 gives entry 1.
    return QColor(pc[colour & 0x0F]);
}

int TermWind::virtualKey(int qtKey) { return keymap::virtualKey(qtKey); }

bool TermWind::event(QEvent* e) {
    // The terminal takes its keys while it has the focus (no shortcut steals one);
    // Alt combinations stay with the window's menus.
    if (e->type() == QEvent::ShortcutOverride) {
        const auto* k = static_cast<QKeyEvent*>(e);
        // Accepting the override makes Qt deliver the key as an ordinary key press. Ctrl with Alt
        // is taken too, since Windows reports AltGr that way and it types characters.
        if (!(k->modifiers() & Qt::AltModifier) || (k->modifiers() & Qt::ControlModifier)) {
            e->accept();
            return true;
        }
    }
    return QWidget::event(e);
}

bool TermWind::focusNextPrevChild(bool) { return false; }  // Tab is a key for the host

void TermWind::keyPressEvent(QKeyEvent* e) {
    const int vk = virtualKey(e->key());
    const int shift = shiftState(e->modifiers());
    // keyDown comes before any keyPress of the same key. A key without a virtual-key code skips it
    // but can still type its characters below.
    if (vk != 0) Q_EMIT keyDown(vk, shift);
    if (sentByCode(vk)) return;
    QByteArray chars;
    // The mask asks for Ctrl without Alt, so AltGr combinations (2 + 4) fall through to the typed
    // text. Ctrl+C gives 3.
    if ((shift & 6) == 2 && e->key() >= Qt::Key_A && e->key() <= Qt::Key_Z)
        chars = QByteArray(1, char(e->key() - Qt::Key_A + 1));  // Ctrl+letter: its control code
    else if (!e->text().isEmpty())
        chars = stringToWin1252(e->text());
    // The cast keeps characters from 0x80 up as 128..255 where char is signed.
    for (char c : chars) Q_EMIT keyPress(static_cast<unsigned char>(c));
}

void TermWind::keyReleaseEvent(QKeyEvent* e) { e->accept(); }

void TermWind::mousePressEvent(QMouseEvent* e) {
    const QPoint p = e->position().toPoint();
    if (e->button() == Qt::LeftButton) {
        // Has to come first, as it also resets the selecting flag that is set below.
        clearSelection();
        selAnchorRow = selEndRow = std::clamp(p.y() / cell.height(), 0, Rows() - 1);
        // The widget can be larger than its grid: with 80 columns of 8 pixels, x = 645 gives 80
        // and is clamped to 79. The signal still carries the raw pixels.
        selAnchorCol = selEndCol = std::clamp(p.x() / cell.width(), 0, Columns() - 1);
        selecting = true;
    }
    Q_EMIT mouseDown(keymap::buttonCode(e->button()), shiftState(e->modifiers()), p.x(), p.y());
}

void TermWind::mouseMoveEvent(QMouseEvent* e) {
    const QPoint p = e->position().toPoint();
    if (selecting && (e->buttons() & Qt::LeftButton)) {
        // Qt keeps sending moves while the button is held outside the widget, so coordinates may
        // be negative or past the edge; the selection then stops at the border cell.
        selEndRow = std::clamp(p.y() / cell.height(), 0, Rows() - 1);
        selEndCol = std::clamp(p.x() / cell.width(), 0, Columns() - 1);
        update();
    }
    Q_EMIT mouseMove(keymap::buttonsHeld(e->buttons()), shiftState(e->modifiers()), p.x(), p.y());
}

void TermWind::mouseReleaseEvent(QMouseEvent* e) {
    const QPoint p = e->position().toPoint();
    if (e->button() == Qt::LeftButton) {
        selecting = false;
        // A click without a drag marks nothing.
        if (selAnchorRow == selEndRow && selAnchorCol == selEndCol) clearSelection();
    }
    Q_EMIT mouseUp(keymap::buttonCode(e->button()), shiftState(e->modifiers()), p.x(), p.y());
}

// Takes the cells as given, in either order and without clamping. A negative start row means no
// selection.
void TermWind::setSelection(int startRow, int startColumn, int endRow, int endColumn) {
    selAnchorRow = startRow;
    selAnchorCol = startColumn;
    selEndRow = endRow;
    selEndCol = endColumn;
    update();
}

void TermWind::clearSelection() {
    selAnchorRow = selAnchorCol = selEndRow = selEndCol = -1;
    selecting = false;
    update();
}

bool TermWind::inSelection(int row, int column) const {
    if (selAnchorRow < 0) return false;
    // Reading order from the earlier cell to the later one, both included.
    int r0 = selAnchorRow, c0 = selAnchorCol, r1 = selEndRow, c1 = selEndCol;
    // A drag upwards from (5,10) to (3,2) is turned into (3,2)..(5,10): row 3 from column 2, all
    // of row 4, and row 5 up to column 10.
    if (r1 < r0 || (r1 == r0 && c1 < c0)) {
        std::swap(r0, r1);
        std::swap(c0, c1);
    }
    if (row < r0 || row > r1) return false;
    if (row == r0 && column < c0) return false;
    if (row == r1 && column > c1) return false;
    return true;
}

QByteArray TermWind::selectedText() const {
    if (selAnchorRow < 0) return {};
    QByteArray out;
    for (int r = 0; r < Rows(); ++r) {
        QByteArray line;
        bool any = false;
        // Relies on one byte per column, which CP437 text padded to the full width gives; a column
        // number is therefore also an index into the row.
        const QByteArray text = model.rowText(r);
        for (int c = 0; c < Columns(); ++c) {
            if (!inSelection(r, c)) continue;
            any = true;
            line.append(text[c]);
        }
        if (!any) continue;
        while (line.endsWith(' ')) line.chop(1);
        if (!out.isEmpty()) out.append("\r\n");
        out.append(line);
    }
    return out;
}

void TermWind::paintEvent(QPaintEvent* e) {
    QPainter p(this);
    p.setFont(font());
    const QRect area = e->rect();
    // Also covers the strip to the right of and below the grid, which no cell paints.
    p.fillRect(area, paletteColor(defaultBack));
    const int cw = cell.width(), ch = cell.height();
    const int r0 = std::max(0, area.top() / ch), r1 = std::min(Rows() - 1, area.bottom() / ch);
    const int c0 = std::max(0, area.left() / cw), c1 = std::min(Columns() - 1, area.right() / cw);
    const int curRow = model.cursorRow();
    // While a wrap is deferred the column reads one past the end, 80 on an 80-column screen, and
    // the cursor is drawn on the last cell, 79.
    const int curCol = std::min(model.cursorColumn(), Columns() - 1);
    const bool showCursor = model.cursorVisible();
    for (int r = r0; r <= r1; ++r) {
        for (int c = c0; c <= c1; ++c) {
            const TermScreen::Cell x = model.cell(r, c);
            int fg = x.fore < 0 ? defaultFore : x.fore;
            int bg = x.back < 0 ? defaultBack : x.back;
            // Reverse, selection and cursor each toggle the swap, so two of them cancel out: the
            // cursor inside a selection shows as a normal cell and stays visible.
            bool swap = x.reverse;
            if (inSelection(r, c)) swap = !swap;
            if (showCursor && r == curRow && c == curCol) swap = !swap;
            if (swap) std::swap(fg, bg);
            const QRect box(c * cw, r * ch, cw, ch);
            p.fillRect(box, paletteColor(bg));
            if (x.ch != u' ') {
                p.setPen(paletteColor(fg));
                // drawText() takes the baseline, not the top of the cell, hence the ascent.
                p.drawText(QPoint(box.left(), box.top() + ascent), QString(QChar(x.ch)));
            }
            if (x.underline) {
                p.setPen(paletteColor(fg));
                p.drawLine(box.left(), box.bottom() - 1, box.right(), box.bottom() - 1);
            }
        }
    }
}
