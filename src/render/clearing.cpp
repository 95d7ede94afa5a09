// Taking a host screen off the application window: ClearDataform hides the controls,
// ClearDataScreen empties the current slot's lists and counts.
#include "core/emulmain.h"
#include "core/errors.h"
#include "render/render.h"
#include "screen/forms.h"
#include "screen/screen.h"
#include "shell/dataform.h"

#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

namespace {

// Hides those members from 1 to ubound that the predicate accepts and that have been made; member
// 0 is left alone. It stops at the first failed step and returns nothing, so a caller has to ask
// op.ended() before going on.
void hideLoaded(Operation& op, ControlPool& pool, const std::function<bool(int)>& loaded) {
    for (int i = 1; i <= pool.ubound(); ++i)
        if (!op.step([&] {
                if (!loaded(i)) return;
                if (QWidget* w = pool.made(i)) w->hide();
            }))
            return;
}

}  // namespace

void ClearDataform() {
    // Nothing is on the screen before the window exists.
    if (!dataformLoaded()) return;
    EMULMAIN& e = emul();
    Dataform& f = dataform();
    Operation op(QStringLiteral("ClearDataform"));
    hideLoaded(op, f.IMAGEBUTTON, [&](int i) { return e.imageloaded.contains(i); });
    if (op.ended()) return;
    hideLoaded(op, f.LINKBUTTON, [&](int i) { return e.linkloaded.contains(i); });
    if (op.ended()) return;
    // gridloaded can be shorter than the pool, so the index is checked before it is read.
    hideLoaded(op, f.igrid, [&](int i) { return i < e.gridloaded.size() && e.gridloaded[i] == 1; });
    if (op.ended()) return;
    hideLoaded(op, f.dimdisplay, [&](int i) { return e.dimloaded.contains(i); });
    if (op.ended()) return;
    hideLoaded(op, f.reversedisplay, [&](int i) { return e.reverseloaded.contains(i); });
    if (op.ended()) return;
    // No loaded record is consulted for the prompts or, further down, the boxes: each member made
    // is hidden.
    hideLoaded(op, f.promptdisplay, [](int) { return true; });
    if (op.ended()) return;
    if (!op.steps({[&] { f.ErrorPANEL->hide(); }, [&] { f.YarContext->hide(); }})) return;
    hideLoaded(op, f.box, [](int) { return true; });
    if (op.ended()) return;
    op.steps({
        [&] {
            // Here a field is parked only while enabled; ClearDataScreen parks both input fields
            // whatever their state.
            if (f.datainput->isEnabled()) parkInputField(f.datainput);
        },
        [&] {
            if (f.dateinput->isEnabled()) parkInputField(f.dateinput);
        },
        [&] {
            if (!f.wppanel->isHidden()) f.wppanel->hide();
        },
    });
}

void ClearDataScreen() {
    EMULMAIN& e = emul();
    Operation op(QStringLiteral("ClearDataScreen"));
    const int s = e.screennumber;
    if (!op.step([&] {
            // Checked before anything is cleared, because the slot indexes the arrays below; a
            // slot out of range ends the clearing with nothing changed.
            if (s < 0 || s >= ScreenSlots) throw AppError(9, QStringLiteral("Subscript out of range"));
            clearSlotLists(s);
            e.reverselist[size_t(s)].clear();
            e.reverseused[size_t(s)] = 0;
            e.reversecount[size_t(s)] = 0;
            e.newdimnames[size_t(s)].clear();
            e.dimnames[size_t(s)].clear();
            e.itemcount[size_t(s)] = 0;
            e.displaycount[size_t(s)] = 0;
            e.normalused[size_t(s)] = 0;
        }))
        return;
    // Without a window there are no shapes to hide, but the box counts still have to go to zero
    // with the slot's other counts.
    if (!dataformLoaded()) {
        e.boxcount[size_t(s)] = 0;
        e.boxused[size_t(s)] = 0;
        return;
    }
    Dataform& f = dataform();
    // The same 50 as ShownBoxes in boxes.cpp: if that number grows, this one must too, or the
    // extra shapes stay visible.
    for (int n = 1; n <= 50; ++n)
        if (!op.step([&] {
                QWidget* shape = f.box.made(n);
                if (shape && !shape->isHidden()) shape->hide();
            }))
            return;
    op.steps({
        [&] {
            // Reached only once the shapes are hidden; a failed hide returns above and leaves the
            // counts as they were.
            e.boxcount[size_t(s)] = 0;
            e.boxused[size_t(s)] = 0;
        },
        [&] {
            parkInputField(f.datainput);
            f.wppanel->hide();
            parkInputField(f.dateinput);
        },
        [&] { f.ErrorPANEL->hide(); },
        [&] { f.YarContext->hide(); },
        [&] { f.popupframe->hide(); },
        [&] { f.popuphead->hide(); },
    });
}
