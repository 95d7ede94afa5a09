#pragma once
// What the lookup grids and bars share: the grid's mouse and key gestures, and the
// labelling of a bar's seven search boxes from the layout record.
#include <functional>

class CommandBars;
class ReportList;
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
// Installs the gestures on the grid for as long as it lives. Nothing a handler throws
// leaves through the event loop.
void installGridGestures(ReportList* grid, GridGestureHandlers handlers);

// Box k (1 to 7) of the bar: the label at position 2k takes value k of the caption
// attribute as caption and tooltip, the edit at 2k+1 "Filter " and the caption; both
// hidden when the caption is empty, else shown with the edit editWidth wide.
void labelLookupSearchBoxes(CommandBars* bars, const UniDynArray& layout, int captionAttr, int editWidth);
