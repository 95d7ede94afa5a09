// The frame of a host screen's drawing: DisplayDataForm (the full drawing, or the
// in-place update when the slot is the one on show) and the spare-control pass.
#include "core/debuglog.h"
#include "core/emulmain.h"
#include "core/errors.h"
#include "core/ui.h"
#include "core/vb.h"
#include "dashboard/dashboard.h"
#include "dashboard/dashpanes.h"
#include "render/indexbook.h"
#include "render/render.h"
#include "render/render_p.h"
#include "screen/forms.h"
#include "shell/dataform.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QTimer>
#include <QAbstractItemView>

using namespace render;

namespace {

// Accepts null, which a pool's made(i) gives for a member not created yet. The test is isHidden()
// and not isVisible(): a child of a hidden window is not visible even when it was not hidden
// itself, and AppWind is hidden while a drawing runs.
void hideWhenShown(QWidget* w) {
    if (w && !w->isHidden()) w->hide();
}

// One pass over the slot being drawn: items, prompts, reverse items, spare controls,
// and the input field's placement.
bool drawPass(Drawing& d) {
    // The order matters: the item, prompt and reverse phases raise the slot's used counts, and
    // spareControls then reads those counts to tell members in use from leftovers. Each phase may
    // end the operation, so ended() is tested before the next one starts.
    drawDisplayItems(d);
    if (d.op.ended()) return false;
    drawPrompts(d);
    if (d.op.ended()) return false;
    drawReverseItems(d);
    if (d.op.ended()) return false;
    spareControls(d);
    if (d.op.ended()) return false;
    placeInputField(d);
    return !d.op.ended();
}

}  // namespace

namespace render {

// Works from the three used counts, read once at the start. Members above a count are left over
// from an earlier drawing: with reverseUsed 3 and an upper bound of 7, reverse members 4 to 7 are
// hidden. A middle sweep then settles each index across four pools, and a last one parks the
// unused labels.
void spareControls(Drawing& d) {
    EMULMAIN& e = emul();
    Dataform& f = d.form;
    IndexBook book(e);
    const int s = d.slot;
    const int reverseUsed = book.used(Pool::Reverse, s);
    const int dimUsed = book.used(Pool::Dim, s);
    const int normalUsed = book.used(Pool::Normal, s);

    d.setStep(6);
    for (int i = reverseUsed + 1; i <= f.reversedisplay.ubound(); ++i)
        if (!d.op.step([&] { hideWhenShown(f.reversedisplay.made(i)); })) return;
    d.setStep(7);
    for (int i = dimUsed + 1; i <= f.dimdisplay.ubound(); ++i)
        if (!d.op.step([&] { hideWhenShown(f.dimdisplay.made(i)); })) return;

    d.setStep(8);
    auto apply = [](QWidget* w, IndexBook::Spare action) {
        switch (action) {
        case IndexBook::Spare::Nothing: break;
        case IndexBook::Spare::Show: w->show(); break;
        case IndexBook::Spare::ShowRaise:
            w->show();
            w->raise();
            break;
        case IndexBook::Spare::Hide: w->hide(); break;
        case IndexBook::Spare::TopZeroHide:
            setCellTop(w, 0);
            hideWhenShown(w);
            break;
        // Parking moves the member to row 999 and leaves its hidden flag alone, so a later drawing
        // only has to place it again.
        case IndexBook::Spare::Park: setCellTop(w, 999); break;
        }
    };
    // maxcontrolindex is the highest index a full drawing has handed out in any pool, so one loop
    // covers members in use and members left from fuller screens. Index 0 is not touched.
    for (int i = 1; i <= e.maxcontrolindex; ++i) {
        const bool ok = d.op.step([&] {
            // Image buttons are judged by the normal count because they share the index of the
            // label they belong to.
            const std::pair<ControlPool*, std::pair<Pool, int>> pools[] = {
                {&f.reversedisplay, {Pool::Reverse, reverseUsed}},
                {&f.dimdisplay, {Pool::Dim, dimUsed}},
                {&f.normaldisplay, {Pool::Normal, normalUsed}},
                {&f.IMAGEBUTTON, {Pool::Image, normalUsed}},
            };
            for (const auto& [pool, kind] : pools) {
                // A member reserved but not made yet is hidden (a display label is parked
                // out of sight): it is made only when it is to be shown.
                if (QWidget* w = pool->made(i)) {
                    apply(w, IndexBook::spareAction(kind.first, i, kind.second, w->isHidden()));
                } else if (pool->exists(i)) {
                    // A reserved member is treated as hidden, so only the reverse and dim pools
                    // can answer with a show action here. For example, dim member 2 with dimUsed 5
                    // gives ShowRaise, and get(2) then creates it.
                    const IndexBook::Spare action = IndexBook::spareAction(kind.first, i, kind.second, true);
                    if (action == IndexBook::Spare::Show || action == IndexBook::Spare::ShowRaise) apply(pool->get(i), action);
                }
            }
        });
        if (!ok) return;
    }

    d.setStep(9);
    // Image and link buttons carry their label's index, so they are hidden along with the label
    // that is parked.
    for (int i = normalUsed + 1; i <= f.normaldisplay.ubound(); ++i) {
        const bool ok = d.op.step([&] {
            QWidget* label = f.normaldisplay.made(i);
            if (!label) return;
            setCellTop(label, 999);
            for (ControlPool* buttons : {&f.IMAGEBUTTON, &f.LINKBUTTON})
                if (QWidget* b = buttons->made(i)) b->hide();
        });
        if (!ok) return;
    }
}

}  // namespace render

// Redraws only what has arrived for the slot on show. Counts are not reset and spareControls is
// not run, because members of the earlier drawing are still in use.
void UpdateDataForm() {
    if (!dataformLoaded()) return;
    EMULMAIN& e = emul();
    Dataform& f = dataform();
    Operation op(QStringLiteral("UpdateDataForm"));
    Drawing d{Mode::Update, op, f, e.screennumber, {}};
    if (!e.DATAON) return;
    if (!op.step([&] {
            // The range check must come before itemcount is indexed with the slot below.
            if (d.slot < 0 || d.slot >= ScreenSlots) throw AppError(9, QStringLiteral("Subscript out of range"));
            e.rowheight = 0.9;
            f.AppWind->hide();
        }))
        return;
    // With no new items the item phase is skipped. The count is cleared only after that phase has
    // finished, so an update that ends early keeps it for the next one.
    if (e.itemcount[size_t(d.slot)] != 0) {
        for (int n = 1; n <= f.igrid.ubound(); ++n)
            if (auto* grid = qobject_cast<QAbstractItemView*>(f.igrid.get(n))) grid->setProperty("autoRedraw", false);
        drawDisplayItems(d);
        if (op.ended()) return;
    }
    e.itemcount[size_t(d.slot)] = 0;
    drawPrompts(d);
    if (op.ended()) return;
    drawReverseItems(d);
    if (op.ended()) return;
    placeInputField(d);
    if (op.ended()) return;
    if (!op.step([] { fitHostScreenFont(); })) return;
    completeUpdate(d);
    if (op.ended()) return;
    e.basescreen = e.screennumber;
}

// Chooses between an in-place update and a full drawing, and draws a popup in two passes: first
// the base slot beneath it, then the popup slot itself.
void DisplayDataForm(int) {
    // Host screens are drawn on the main window; before it exists there is nothing to
    // draw on (the program loads it before any host text arrives).
    if (!dataformLoaded()) return;
    EMULMAIN& e = emul();
    Dataform& f = dataform();
    Operation op(QStringLiteral("DisplayDataForm"));
    Drawing d{Mode::Full, op, f, e.screennumber, {}};
    // A drawing that ends early (an abort, DATAON off) never leaves rendering set, or
    // resizes would never redraw again.
    struct RenderingGuard {
        ~RenderingGuard() { emul().rendering = 0; }
    } guard;
    d.setStep(1);
    if (!op.steps({
            [&] {
                f.dropdata->hide();
                setTimerEnabled(f.droptimer, false);
            },
            [&] {
                // The range test protects the screennames lookup, which is needed for the log line
                // only.
                if (e.debugon != 0 && e.screennumber >= 0 && e.screennumber < ScreenSlots)
                    DebugWrite("DisplayScreen:<<" + QByteArray::number(e.screennumber) + ' ' +
                               e.screennames[size_t(e.screennumber)] + ">>");
            },
            [&] {
                // An earlier popup may have left the input fields in another parent, so they are
                // brought back before anything is placed.
                moveInto(f.datainput, f.AppWind);
                moveInto(f.dateinput, f.AppWind);
                moveInto(f.wpdatainput, f.wppanel);
            },
            [&] { e.rendering = 1; },
            [&] {
                // Labels already made are moved out of sight before the dashboard goes. DoEvents
                // then runs queued events in the middle of the drawing, which is why rendering has
                // to be 1 by this point.
                if (!applicationPaneHidden()) return;
                for (ControlPool* pool : {&f.normaldisplay, &f.dimdisplay})
                    for (int i = 0; i <= pool->ubound(); ++i)
                        if (QWidget* l = pool->made(i)) setCellTop(l, 999);
                DashboardHide();
                DoEvents();
            },
            [&] {
                const int columns = e.screencolumns;
                // Small differences are tolerated: for 80 columns, a scale width of 81.4 differs
                // by 1.4, rounds to 1 and is kept, while 81.6 rounds to 2 and is reset.
                if (RoundHalfEven(std::abs(columns - f.AppWind->scaleWidth())) > 1) f.AppWind->setScaleWidth(columns);
            },
        }))
        return;
    // The update runs under its own Operation, and the guard clears rendering once it returns.
    if (e.shownscreen == e.screennumber) {
        UpdateDataForm();
        return;
    }
    if (!op.steps({
            [&] {
                f.popupframe->hide();
                f.popuphead->hide();
            },
        }))
        return;
    if (!e.DATAON) return;
    bool popupDrawing = false;
    IndexBook book(e);
    if (!op.steps({
            [&] { f.AppWind->hide(); },
            [&] {
                // For a popup, screennumber is switched to the base slot for the first pass, so
                // the counts reset here are the base slot's.
                if (e.popupscreen == e.screennumber) {
                    popupDrawing = true;
                    e.screennumber = e.basescreen;
                }
                book.resetCounts(e.screennumber);
            },
            [&] { drawtheboxes(); },
            [&] { e.rowheight = 0.9; },
        }))
        return;
    // Read again because the step above may have changed screennumber since d was built.
    d.slot = e.screennumber;
    d.setStep(2);
    if (!drawPass(d)) return;
    if (popupDrawing) {
        d.setStep(12);
        if (!op.step([&] {
                // screennumber must be the popup slot again before completion, which compares it
                // with popupscreen to decide whether to show the popup frame. Continuing the
                // counts keeps the base slot's members: if the base used 12 labels, the popup's
                // first new label is 13.
                e.screennumber = e.popupscreen;
                book.continueCounts(e.popupscreen, e.basescreen);
            }))
            return;
        d.slot = e.screennumber;
        if (!drawPass(d)) return;
    }
    completeFullDrawing(d);
    if (op.ended()) return;
    // Recorded only after a complete drawing. One that ended early leaves the old value, so the
    // next request for this slot draws in full again. fielddata is cleared last because both
    // passes may take the waiting value from it.
    e.shownscreen = e.screennumber;
    e.basescreen = e.screennumber;
    e.fielddata.clear();
}
