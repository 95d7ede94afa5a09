// The input field the host's field request asks for: placed by kind, widened over a
// display label at its place, and the drawing's completion (caption, panes, error panel,
// grids, popup frame, the field of the kind enabled and focused, the others parked).
#include "core/emulmain.h"
#include "core/errors.h"
#include "core/text8bit.h"
#include "core/ui.h"
#include "core/vb.h"
#include "dashboard/dashpanes.h"
#include "link/session.h"
#include "platform/editbox/editbox.h"
#include "render/render.h"
#include "render/render_p.h"
#include "screen/forms.h"
#include "screen/screen.h"
#include "shell/dataform.h"

#include <QFontMetricsF>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>

namespace render {

namespace {

// The field kind as a number; an empty or non-numeric kind is a type mismatch.
int kindNumber() {
    const QString kind = QString::fromLatin1(emul().fieldkind);
    return int(CDblChecked(kind));
}

// The width of "_END_" in the application window's font, in its columns.
double endWidth(Dataform& f) {
    const double unit = f.AppWind->unitX();
    const double px = QFontMetricsF(f.AppWind->font()).horizontalAdvance(QStringLiteral("_END_"));
    return unit > 0 ? px / unit : 5;
}

// The data field's width: the width of "_END_", or the width the host asked for when
// that is more, and room for the right-edge button of style 3 (one column without it).
double dataFieldWidth(Dataform& f) {
    const double width = std::max(endWidth(f), double(emul().fieldwidth));
    return width + (f.datainput->fieldStyle() == 3 ? 3 : 1);
}

void park(QWidget* w) { parkInputField(w); }

void setWidth(QWidget* w, double width) {
    QRectF r = cellGeometry(w);
    r.setWidth(width);
    setCellGeometry(w, r);
}

// A full drawing takes a data value still waiting in fielddata as the field's original
// (and, for the date field and the word-processor panel, as its text). After a field
// request fielddata is empty: the request has already put the host's value into the
// control and into fieldoriginal, and the drawing keeps them.
bool takesWaitingValue() {
    EMULMAIN& e = emul();
    if (e.fielddata.isEmpty()) return false;
    e.fieldoriginal = e.fielddata;
    return true;
}

void placeByKind(Drawing& d, int kind) {
    EMULMAIN& e = emul();
    Dataform& f = d.form;
    const double top = e.fieldrow + e.rowoffset, left = e.fieldcol, height = e.rowheight + 0.2;
    if (kind == 3) {
        double width = endWidth(f);
        if (width < e.fieldlength) width = d.full() ? e.fieldlength + 3 : e.fieldlength;
        setCells(f.dateinput, left, top, width, height);
        if (d.full() && takesWaitingValue()) f.dateinput->setText(win1252ToString(e.fielddata));
    } else if (kind == 4) {
        const double okHeight = cellGeometry(f.wpok).height();
        const double areaRows = e.wprows > 0 ? e.wprows : cellGeometry(f.wpdatainput).height();
        const double panelHeight = areaRows * e.rowheight + okHeight;
        const double panelWidth = d.full() ? e.fieldlength : e.fieldwidth;
        setCells(f.wppanel, left, top, panelWidth, panelHeight);
        const QRectF area = cellGeometry(f.wpdatainput);
        const QRectF text(area.left(), area.top(), panelWidth, panelHeight - okHeight);
        setCellGeometry(f.wpdatainput, text);
        const QRectF ok = cellGeometry(f.wpok), cancel = cellGeometry(f.wpcancel), spell = cellGeometry(f.wpspell);
        setCells(f.wpok, text.left(), text.bottom(), ok.width(), ok.height());
        setCells(f.wpcancel, text.left() + ok.width(), text.bottom(), cancel.width(), cancel.height());
        setCells(f.wpspell, text.right() - spell.width(), text.bottom(), spell.width(), spell.height());
        if (d.full()) {
            e.docchanged = 0;
            if (takesWaitingValue()) f.wpdatainput->setPlainText(win1252ToString(e.fielddata));
        }
    } else if (kind == 5) {
        if (d.full()) {
            takesWaitingValue();
            e.fielddata.clear();
        }
    } else {
        setCells(f.datainput, left, top, dataFieldWidth(f), height);
        f.datainput->setMaxChars(d.full() && e.fieldlength < 3 ? 3 : e.fieldlength);
        if (d.full()) takesWaitingValue();
    }
}

// A display label at the field's rounded place gives the field its width; the highest
// index wins.
void widenOverLabel(Drawing& d, int kind) {
    EMULMAIN& e = emul();
    Dataform& f = d.form;
    if (kind == 4 || kind == 5) return;
    QWidget* field = kind == 3 ? static_cast<QWidget*>(f.dateinput) : f.datainput;
    const QRectF place = cellGeometry(field);
    const double fieldTop = RoundHalfEven(place.top()), fieldLeft = RoundHalfEven(place.left());
    const int count = e.normalused[size_t(d.slot)];
    for (int i = 1; i <= count; ++i) {
        const bool ok = d.op.step([&] {
            QWidget* label = f.normaldisplay.get(i);
            if (!label) throw AppError(340, QStringLiteral("Control array element '%1' doesn't exist").arg(i));
            double offTop = 0, offLeft = 0;
            if (label->parentWidget() == f.popupframe) {
                const QPointF corner = frameCorner(f);
                offTop = RoundHalfEven(corner.y());
                offLeft = RoundHalfEven(corner.x());
            }
            const QRectF cells = cellGeometry(label);
            if (RoundHalfEven(cells.top() + offTop) != fieldTop || RoundHalfEven(cells.left() + offLeft) != fieldLeft)
                return;
            if (kind == 3)
                setWidth(f.dateinput, cells.width() + 5);
            else
                setWidth(f.datainput, cells.width() + (f.datainput->fieldStyle() == 3 ? 3 : 1));
        });
        if (!ok) return;
    }
}

void setCaption(Dataform& f) {
    EMULMAIN& e = emul();
    if (e.sessionnumber < 0 || e.sessionnumber > 100) throw AppError(9, QStringLiteral("Subscript out of range"));
    const int s = e.screennumber;
    const QString name = s >= 0 && s < ScreenSlots ? win1252ToString(e.screennames[size_t(s)]) : QString();
    f.setWindowTitle(getname(e.sessionnumber) + u'-' + e.account + u'-' + name + u'-' + e.hostsession);
}

void raiseFrame(Dataform& f) {
    f.popuphead->raise();
    f.popupframe->raise();
}

void raisePanels(Dataform& f) {
    if (!f.ErrorPANEL->isHidden()) f.ErrorPANEL->raise();
    if (!f.YarContext->isHidden()) f.YarContext->raise();
}

void focusWhenUsable(QWidget* w) {
    if (w->isEnabled() && !w->isHidden()) w->setFocus();
}

}  // namespace

void placeInputField(Drawing& d) {
    EMULMAIN& e = emul();
    Dataform& f = d.form;
    d.setStep(10);
    int kind = 0;
    if (!d.full()) {
        const bool ok = d.op.step([&] {
            if (d.popupSlot()) {
                f.popupframe->show();
                f.popuphead->show();
                raiseFrame(f);
            } else {
                moveInto(f.datainput, f.AppWind);
                moveInto(f.dateinput, f.AppWind);
                moveInto(f.wpdatainput, f.wppanel);
            }
        });
        if (!ok) return;
    }
    if (!d.op.step([&] { kind = kindNumber(); })) return;
    // A field still enabled from the last request is parked before the new placement,
    // so the placement is not undone by the completion's hiding of the old field.
    if (d.full() && e.dashdefault != 1)
        if (!d.op.step([&] {
                for (QWidget* field : {static_cast<QWidget*>(f.datainput), static_cast<QWidget*>(f.dateinput)})
                    if (field->isEnabled()) park(field);
            }))
            return;
    if (!d.op.step([&] { placeByKind(d, kind); })) return;
    if (!d.full()) return;
    d.setStep(11);
    widenOverLabel(d, kind);
    d.setStep(12);
}

void completeFullDrawing(Drawing& d) {
    EMULMAIN& e = emul();
    Dataform& f = d.form;
    d.setStep(13);
    bool errorShown = false;
    if (!d.op.steps({
            [&] { setCaption(f); },
            [&] {
                e.dockterminal = 12;
                hideTerminalPane();
            },
            [&] { errorShown = !f.ErrorPANEL->isHidden(); },
            [&] { HideInputFields(); },
            [&] {
                if (errorShown) f.ErrorPANEL->show();
            },
        }))
        return;
    d.setStep(14);
    if (!d.op.step([] { fitHostScreenFont(); })) return;
    // A grid of an earlier screen that this screen does not show goes; the others are
    // repainted.
    for (e.loopcounter = 1; e.loopcounter <= f.igrid.ubound(); ++e.loopcounter)
        if (!d.op.step([&] {
                QWidget* g = f.igrid.get(e.loopcounter);
                if (!g || g->isHidden()) return;
                g->hide();
                if (d.grids.contains(e.loopcounter)) g->show();
            }))
            return;
    if (!d.op.steps({
            [&] {
                if (e.popupscreen != e.screennumber) return;
                f.popupframe->show();
                f.popuphead->show();
                raiseFrame(f);
            },
            [&] { f.AppWind->show(); },
            [&] { e.fieldpending = 1; },
        }))
        return;
    d.setStep(16);
    int kind = 0;
    if (!d.op.step([&] { kind = kindNumber(); })) return;
    bool ok = true;
    if (kind == 3) {
        ok = d.op.steps({
            [&] { f.wpdatainput->setEnabled(false); },
            [&] {
                f.dateinput->setEnabled(true);
                f.dateinput->raise();
                f.dateinput->setFocus();
            },
            [&] { DoEvents(); },
            [&] { f.datainput->setEnabled(false); },
            [&] { f.wppanel->hide(); },
            [&] { park(f.datainput); },
        });
    } else if (kind == 4) {
        ok = d.op.steps({
            [&] {
                park(f.dateinput);
                park(f.datainput);
            },
            [&] { f.wpdatainput->setEnabled(true); },
            [&] { f.wppanel->show(); },
            [&] {
                f.wpcancel->hide();
                f.wpcancel->show();
                f.wpok->hide();
                f.wpok->show();
            },
            [&] { f.wppanel->raise(); },
            [&] { f.wpdatainput->setFocus(); },
        });
    } else if (kind == 5) {
        ok = d.op.steps({
            [&] {
                park(f.datainput);
                park(f.dateinput);
            },
            [&] { f.wpdatainput->setEnabled(false); },
            [&] { f.wppanel->hide(); },
        });
    } else {
        ok = d.op.steps({
            [&] {
                f.datainput->setEnabled(true);
                f.datainput->raise();
            },
            [&] { d.setStep(165); },
            [&] { DoEvents(); },
            [&] { focusWhenUsable(f.datainput); },
            [&] { d.setStep(166); },
            [&] { f.dateinput->setEnabled(false); },
            [&] { f.wpdatainput->setEnabled(false); },
            [&] { f.wppanel->hide(); },
            [&] { park(f.dateinput); },
        });
    }
    if (!ok) return;
    d.setStep(17);
    d.op.steps({
        [&] { f.unsetCursor(); },
        [&] { raisePanels(f); },
    });
}

void completeUpdate(Drawing& d) {
    EMULMAIN& e = emul();
    Dataform& f = d.form;
    int kind = 0;
    if (!d.op.steps({
            [&] { f.AppWind->show(); },
            [&] { setCaption(f); },
            [&] {
                if (d.popupSlot()) raiseFrame(f);
            },
            [&] { raisePanels(f); },
            [&] { e.fieldpending = 1; },
            [&] { kind = kindNumber(); },
        }))
        return;
    bool ok = true;
    if (kind == 3) {
        ok = d.op.steps({
            [&] { f.dateinput->setEnabled(true); },
            [&] { DoEvents(); },
            [&] {
                f.dateinput->raise();
                setWidth(f.dateinput, e.fieldwidth + 5);
                if (f.dateinput->isEnabled()) f.dateinput->setFocus();
            },
            [&] { park(f.datainput); },
            [&] { f.wppanel->hide(); },
            [&] { f.wpdatainput->setEnabled(false); },
        });
    } else if (kind == 4) {
        ok = d.op.steps({
            [&] {
                f.dateinput->setEnabled(false);
                f.datainput->setEnabled(false);
                park(f.dateinput);
                park(f.datainput);
            },
            [&] { f.wpdatainput->setEnabled(true); },
            [&] { f.wppanel->show(); },
            [&] {
                f.wpok->hide();
                f.wpcancel->hide();
                f.wpok->show();
                f.wpcancel->show();
            },
            [&] { f.wppanel->raise(); },
            [&] {
                if (f.wpdatainput->isEnabled()) f.wpdatainput->setFocus();
            },
        });
    } else if (kind != 5) {
        ok = d.op.steps({
            [&] {
                f.datainput->setEnabled(true);
                f.datainput->raise();
            },
            [&] { DoEvents(); },
            [&] {
                // As wide as a full drawing makes it: a field of one or two columns
                // would shrink to a square.
                setWidth(f.datainput, dataFieldWidth(f));
                focusWhenUsable(f.datainput);
            },
            [&] { f.dateinput->setEnabled(false); },
            [&] { f.wpdatainput->setEnabled(false); },
            [&] { f.wppanel->hide(); },
            [&] { park(f.dateinput); },
        });
    }
    if (!ok) return;
    d.op.step([&] { f.unsetCursor(); });
}

}  // namespace render
