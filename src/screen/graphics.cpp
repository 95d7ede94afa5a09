// Line-drawing capture: box-drawing characters of host text go to the graphics grid.
#include "screen/screen.h"

#include "core/emulmain.h"
#include "core/errors.h"

namespace {
bool isMarkup(char c) { return c == '{' || c == '|' || c == '}'; }
bool isBoxCode(char c) { return uchar(c) >= 179 && uchar(c) <= 218; }
}  // namespace

// Each captured character keeps its own column (its place in the text without markup),
// so one pass over the text records and blanks them all, in time linear in its length.
void DataformGraphics(int /*length*/, QByteArray& text) {
    Operation op(QStringLiteral("DataformGraphics"));
    op.step([&] {
        EMULMAIN& e = emul();
        const int row = e.cursorrow;
        const int slot = e.screennumber;
        int p = 0;
        bool any = false;
        for (const char c : std::as_const(text)) {
            if (isMarkup(c)) continue;
            ++p;
            if (!isBoxCode(c)) continue;
            any = true;
            if (row < 1 || row > GraphicsRows || slot < 0 || slot >= ScreenSlots || qint64(e.cursorcol) + p - 1 < 1)
                throw AppError(9);
        }
        if (!any) return;

        QByteArray& grid = e.graphicsgrid[slot][row];
        if (grid.size() != GraphicsColumns) grid = QByteArray(GraphicsColumns, ' ');
        p = 0;
        for (qsizetype i = 0; i < text.size(); ++i) {
            const char c = text.at(i);
            if (isMarkup(c)) continue;
            ++p;
            if (!isBoxCode(c)) continue;
            const qint64 column = qint64(e.cursorcol) + p - 1;
            if (column <= GraphicsColumns) grid[column - 1] = c;
            text[i] = ' ';
        }
    });
}
