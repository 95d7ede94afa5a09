#pragma once
// What the lookup grids and bars share: the grid's mouse and key gestures, and the
// labelling of a bar's seven search boxes from the layout record.
#include <functional>

class CommandBars;
class ReportList;
class QString;
class UniDynArray;

// The handlers a grid's gestures raise (row: the shown row; itemIndex: the item under
// the pointer or of the current cell).
struct GridGestureHandlers {
    // A left-button release that ends no double-click, and Enter. True when it picked.
    std::function<bool(int row, int itemIndex)> pick;
    // A double-click whose first click did not pick (the pick put the pane away).
    std::function<void(int row, int itemIndex)> doubleClick;
    // Every release over a cell, after the pick (the record under the pointer).
    std::function<void(int record, int itemIndex)> released;
};
// Positions of the seven search edits on the product, customer and vendor bars.
inline constexpr int SearchEdits[7] = {3, 5, 7, 9, 11, 13, 15};

// Has drop run while the application still runs (a post routine), once: hooked, kept
// in the lookup's state, says that it is set. A lookup's record sets live on the ODBC
// worker: they go with the window, and at the latest then.
void dropAtExit(bool& hooked, void (*drop)());

// A lookup's grid on Dataform; while the window has none, AppError 91.
ReportList* requireGrid(ReportList* grid);

// Wires a lookup grid once for as long as it lives: the gestures (nothing a handler
// throws leaves through the event loop), the widths the operator gives the columns
// kept as the columns' own (what a repopulate restores and the layout save reads),
// and whenGone run when the grid goes. A grid already wired is left as it is: its
// lookup may forget it and take it up again without a second set of handlers.
void wireLookupGrid(ReportList* grid, GridGestureHandlers handlers, std::function<void()> whenGone);
// Adds a lookup grid column; the operator can drag its width only when resizable.
void addLookupColumn(ReportList* grid, int itemIndex, const QString& caption, int width, bool resizable);

// Box k (1 to 7) of the bar: the label at position 2k takes value k of the caption
// attribute as caption and tooltip, the edit at 2k+1 "Filter " and the caption; both
// hidden when the caption is empty, else shown with the edit editWidth wide.
void labelLookupSearchBoxes(CommandBars* bars, const UniDynArray& layout, int captionAttr, int editWidth);
