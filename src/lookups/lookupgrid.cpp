/*
 * Turns raw mouse and key events on a lookup grid into picks, double-clicks and release notices,
 * and sets up the grid's columns and the bar's search boxes. wireLookupGrid hangs one event filter
 * on the grid, which owns it, and also records column widths as they change. Because a
 * double-click arrives as several separate events, the filter carries two flags from one event to
 * the next to tell which release belongs to what.
 */
#include "lookups/lookupgrid.h"

#include "core/apperror.h"
#include "core/text8bit.h"
#include "platform/commandbars/commandbars.h"
#include "platform/reportlist/reportlist.h"
#include "platform/uniobjects/uniobjects.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>

namespace {

// Qt delivers a double-click as press, release, double-click, release. The first release may pick;
// the double-click then reports only if it did not, and the last release must not pick again.
class GridGestures : public QObject {
public:
    GridGestures(ReportList* grid, GridGestureHandlers h) : QObject(grid), g(grid), handlers(std::move(h)) {}

protected:
    bool eventFilter(QObject* o, QEvent* ev) override {
        try {
            return gesture(o, ev);
        } catch (...) {
            // After an exception the event goes on to the grid as if no gesture had been seen.
            return false;
        }
    }

private:
    bool gesture(QObject* o, QEvent* ev) {
        if (o == g->viewport() && ev->type() == QEvent::MouseButtonPress) {
            // A new click: whatever ended the last double-click is over.
            releaseEndsDoubleClick = false;
        } else if (o == g->viewport() && ev->type() == QEvent::MouseButtonDblClick) {
            auto* me = static_cast<QMouseEvent*>(ev);
            releaseEndsDoubleClick = true;
            if (!lastReleasePicked && handlers.doubleClick) {
                const ReportList::Hit h = g->hitTest(me->position().toPoint());
                // A double-click outside the cells has no row or item and is not reported.
                if (h.row >= 0 && h.itemIndex >= 0) handlers.doubleClick(h.row, h.itemIndex);
            }
            lastReleasePicked = false;
        } else if (o == g->viewport() && ev->type() == QEvent::MouseButtonRelease) {
            auto* me = static_cast<QMouseEvent*>(ev);
            const ReportList::Hit h = g->hitTest(me->position().toPoint());
            // Read and cleared before the return below, so a release outside the cells also ends
            // the double-click.
            const bool endsDouble = releaseEndsDoubleClick;
            releaseEndsDoubleClick = false;
            if (h.row < 0 || h.itemIndex < 0) return false;
            // Looked up before the pick runs, so whatever the pick does to the rows cannot change
            // which record is reported as released.
            const int record = g->recordOfRow(h.row);
            lastReleasePicked = false;
            if (!endsDouble && me->button() == Qt::LeftButton && handlers.pick)
                lastReleasePicked = handlers.pick(h.row, h.itemIndex);
            // Unlike the pick, this runs for any mouse button and also for the release that ends a
            // double-click.
            if (record >= 0 && handlers.released) handlers.released(record, h.itemIndex);
        } else if (o == g && ev->type() == QEvent::KeyPress) {
            auto* ke = static_cast<QKeyEvent*>(ev);
            if (ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter) {
                const QModelIndex cur = g->currentIndex();
                if (cur.isValid() && handlers.pick) {
                    // The current cell gives a column position; handlers expect the item index
                    // stored for that column.
                    const int item = g->reportModel()->columns[size_t(cur.column())].itemIndex;
                    handlers.pick(cur.row(), item);
                }
                // Enter is consumed even without a current cell, so the grid's own handling does
                // not see it.
                return true;
            }
        }
        return false;
    }

    ReportList* g;
    GridGestureHandlers handlers;
    // The click that ended a pick: its double-click raises nothing.
    bool lastReleasePicked = false;
    // Set by the double-click and cleared by the release after it, or by the next press if that
    // release never came.
    bool releaseEndsDoubleClick = false;
};

}  // namespace

void dropAtExit(bool& hooked, void (*drop)()) {
    if (hooked) return;
    hooked = true;
    // Qt runs post routines when the application object is destroyed. Registering drop twice would
    // run it twice, hence the flag.
    qAddPostRoutine(drop);
}

ReportList* requireGrid(ReportList* grid) {
    if (!grid) throw AppError(91, QStringLiteral("Object variable or With block variable not set"));
    return grid;
}

void wireLookupGrid(ReportList* grid, GridGestureHandlers handlers, std::function<void()> whenGone) {
    static const QString wiring = QStringLiteral("lookupGridWiring");
    // The named child is the mark of a wired grid; it goes with the grid, so a new grid is wired
    // afresh.
    if (grid->findChild<QObject*>(wiring, Qt::FindDirectChildrenOnly)) return;
    auto* gestures = new GridGestures(grid, std::move(handlers));
    gestures->setObjectName(wiring);
    // Mouse events reach the viewport and key presses the grid itself, so the filter sits on both.
    grid->viewport()->installEventFilter(gestures);
    grid->installEventFilter(gestures);
    // Hiding a column resizes its section to 0 (the header may not call it hidden yet):
    // the column keeps its width for when it shows again.
    QObject::connect(grid->header(), &QHeaderView::sectionResized, gestures, [grid](int pos, int, int size) {
        auto& cols = grid->reportModel()->columns;
        if (size > 0 && pos >= 0 && size_t(pos) < cols.size() && !grid->isColumnHidden(pos))
            cols[size_t(pos)].width = size;
    });
    // destroyed is emitted from the QObject destructor, when the ReportList part is already gone:
    // whenGone must not use the grid.
    if (whenGone) QObject::connect(grid, &QObject::destroyed, std::move(whenGone));
}

void addLookupColumn(ReportList* grid, int itemIndex, const QString& caption, int width, bool resizable) {
    // The column has to be added first, since its position is looked up on the next line.
    grid->addColumn(itemIndex, caption, width);
    grid->header()->setSectionResizeMode(grid->columnPosition(itemIndex),
                                         resizable ? QHeaderView::Interactive : QHeaderView::Fixed);
}

void labelLookupSearchBoxes(CommandBars* bars, const UniDynArray& l, int captionAttr, int editWidth) {
    CommandBar* bar = bars->activeMenuBar();
    // Box 1 has its label at 2 and its edit at 3, box 7 at 14 and 15; the edits are the positions
    // listed in SearchEdits.
    for (int k = 1; k <= 7; ++k) {
        const QString c = win1252ToString(l.Value(captionAttr, k));
        CommandBarControl* label = bar->control(2 * k);
        CommandBarControl* edit = bar->control(2 * k + 1);
        label->setCaption(c);
        label->setTooltip(c);
        edit->setCaption(QStringLiteral("Filter ") + c);
        label->setVisible(!c.isEmpty());
        edit->setVisible(!c.isEmpty());
        // A hidden edit keeps the width it had.
        if (!c.isEmpty()) edit->setWidth(editWidth);
    }
}
