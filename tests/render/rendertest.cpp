/*
 * Puts the shared form and screen model into a known state for each render test and gives short
 * ways to fill and draw a slot. A test stores records with display(), dim() and reverse(), may ask
 * for an input with field(), then calls draw() or drawFull() and looks at the resulting widgets.
 * The helpers write straight to the model that emul() returns, so nothing shows until a draw.
 */
#include "render/rendertest.h"

#include "link/reconnect.h"
#include "render/render.h"
#include "screen/forms.h"
#include "screen/screen.h"
#include "shell/dataform.h"

#include <QLabel>
#include <QLineEdit>

void RenderTest::SetUp() {
    ShellTest::SetUp();
    // The base fixture may skip the test; the form is then left untouched.
    if (IsSkipped()) return;
    EMULMAIN& e = emul();
    Dataform& d = dataform();
    e.screencolumns = 84;
    d.AppWind->setGeometry(0, 0, 840, 520);
    d.AppWind->setFixedSize(840, 520);  // the pane layout leaves the cells alone
    d.AppWind->setUserScale(84, 26);
    e.rowheight = 0.9;
    e.DATAON = true;
    e.screennumber = 1;
    // No slot has this number, so the first draw() is a full one.
    e.shownscreen = 999;
    e.hostversion = 6;
    e.fieldkind = "1";
    e.fieldrow = 20;
    e.fieldcol = 60;
    e.fieldwidth = 5;
    e.fieldlength = 5;
    e.screennames[1] = "ORDER$ENTRY";
    e.screennames[2] = "POP$UP";
    reconnectOverride() = [] {};
}

void RenderTest::TearDown() {
    // The override outlives the test object, so it is cleared here for the tests that follow.
    reconnectOverride() = nullptr;
    ShellTest::TearDown();
}

Dataform& RenderTest::form() { return dataform(); }

// The record is parsed only for its name and stored unparsed under slot and name. The counters
// rise before use, so the numbers in both lists start at 1.
void RenderTest::display(int slot, const QByteArray& record) {
    EMULMAIN& e = emul();
    ScreenItem item;
    ScreenItem::parse(record, item);
    const QByteArray name = item.name();
    e.displayitems.insert(nameKey(slot, name), record);
    e.displaylist.insert(numberKey(slot, ++e.displaycount[size_t(slot)]), name);
    e.itemlist.insert(numberKey(slot, ++e.itemcount[size_t(slot)]), name);
}

void RenderTest::dim(int slot, const QByteArray& record) {
    EMULMAIN& e = emul();
    ScreenItem item;
    ScreenItem::parse(record, item);
    const QByteArray name = item.name();
    e.dimitems.insert(nameKey(slot, name), record);
    e.dimnames[size_t(slot)] += name + '|';
    e.newdimnames[size_t(slot)] += name + '|';
}

// Reverse items are keyed by number instead of name. Two calls on an empty slot leave " 1| 2|" in
// reverselist.
void RenderTest::reverse(int slot, const QByteArray& record) {
    EMULMAIN& e = emul();
    const int n = ++e.reversecount[size_t(slot)];
    e.reverseitems.insert(numberKey(slot, n), record);
    e.reverselist[size_t(slot)] += ' ' + QByteArray::number(n) + '|';
}

void RenderTest::field(const QByteArray& kind, int row, int col, int length, int width) {
    EMULMAIN& e = emul();
    e.fieldkind = kind;
    e.fieldrow = row;
    e.fieldcol = col;
    e.fieldlength = length;
    e.fieldwidth = width;
}

void RenderTest::draw(int slot) {
    emul().screennumber = slot;
    DisplayDataForm(0);
}

void RenderTest::drawFull(int slot) {
    // Slots count from 1, so 0 makes the wanted slot differ from the one on show.
    emul().shownscreen = 0;
    draw(slot);
}

QLabel* RenderTest::label(int i) { return form().normaldisplay.get<QLabel>(i); }
QLabel* RenderTest::prompt(int i) { return form().dimdisplay.get<QLabel>(i); }
QLineEdit* RenderTest::reverseBox(int i) { return form().reversedisplay.get<QLineEdit>(i); }
QRectF RenderTest::cells(const QWidget* w) { return cellGeometry(w); }
