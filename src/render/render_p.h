#pragma once
// What the drawing phases share: the running drawing, the record cutter and the small
// widget helpers. Internal to the render folder.
#include <QByteArray>
#include <QList>
#include <QPointF>
#include <QSet>

class Dataform;
class Operation;
class QColor;
class QWidget;

namespace render {

enum class Mode { Full, Update };

// A ScreenItem record cut for drawing: the attribute list padded with empty fields and
// split at ",", and the text behind the first "|".
struct ItemRecord {
    QList<QByteArray> fields;
    QByteArray text;
    // Field i; a field the record does not have is a subscript error (9).
    const QByteArray& field(int i) const;
    // Field i as its leading number, to the nearest 16-bit integer (halves to even).
    int number(int i) const;
};
// padding: the empty fields added before the split (7 in a full drawing's display
// items, 8 elsewhere). A record without "|" has no attributes and no text.
ItemRecord cutRecord(const QByteArray& record, int padding);
int numberOf(const QByteArray& text);

// The drawing that runs: full or update, its operation (failures are reported under
// its name), and the slot being drawn.
struct Drawing {
    Mode mode;
    Operation& op;
    Dataform& form;
    int slot = 0;
    // The host grids this drawing showed (a full drawing hides the others).
    QSet<int> grids;
    bool full() const { return mode == Mode::Full; }
    // The slot being drawn is the popup screen.
    bool popupSlot() const;
    // The full drawing's step, shown in its error box.
    void setStep(int step);
};

// Cell geometry helper (AppWind's cells; popupframe counts in the same cells).
void setCells(QWidget* w, double left, double top, double width, double height);
// The frame's top left corner in AppWind's cells.
QPointF frameCorner(Dataform& d);
// Host text at a label's edge.
void setLabelColours(QWidget* w, const QColor& back, const QColor& fore);

// The phases.
void drawDisplayItems(Drawing& d);
void drawButtons(Drawing& d, int index, const ItemRecord& item);
void drawPrompts(Drawing& d);
void drawReverseItems(Drawing& d);
void spareControls(Drawing& d);
void placeInputField(Drawing& d);
void completeFullDrawing(Drawing& d);
void completeUpdate(Drawing& d);
// Shows (creating when needed) grid n of the igrid pool and brings it to the front; the
// drawing notes it.
QWidget* showGrid(Drawing& d, int grid);

}  // namespace render
