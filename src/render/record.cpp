// Cutting ScreenItem records for drawing, and the helpers the phases share.
#include "render/render_p.h"

#include "commandbar/widgetcolors.h"
#include "core/apperror.h"
#include "core/emulmain.h"
#include "core/errors.h"
#include "core/vb.h"
#include "screen/forms.h"
#include "shell/dataform.h"

#include <QWidget>

namespace render {

const QByteArray& ItemRecord::field(int i) const {
    // The range is checked first so that a record with too few fields raises an error the running
    // step can handle.
    if (i < 0 || i >= fields.size()) throw AppError(9, QStringLiteral("Subscript out of range"));
    return fields.at(i);
}

int ItemRecord::number(int i) const { return numberOf(field(i)); }

int numberOf(const QByteArray& text) { return CIntChecked(Val(text)); }

ItemRecord cutRecord(const QByteArray& record, int padding) {
    ItemRecord r;
    QByteArray attributes;
    if (const qsizetype bar = record.indexOf('|'); bar >= 0) {
        attributes = record.left(bar);
        r.text = record.mid(bar + 1);
    }
    // Each added comma yields one more empty field, so short records can still be indexed:
    // "4,12,0,7|Name" with padding 8 gives twelve fields, of which 4 to 11 are empty.
    attributes.append(QByteArray(padding, ','));
    r.fields = attributes.split(',');
    return r;
}

bool Drawing::popupSlot() const { return emul().popupscreen == slot; }

void Drawing::setStep(int step) {
    // An update leaves the operation's detail alone; in a full drawing the number goes into the
    // box text, never the log text.
    if (mode != Mode::Full) return;
    ErrorDetail detail;
    detail.boxTail = QStringLiteral(" in DisplayDataForm ") + QString::number(step);
    detail.logTail = QStringLiteral(" in DisplayDataForm");
    op.setDetail(detail);
}

void setCells(QWidget* w, double left, double top, double width, double height) {
    setCellGeometry(w, QRectF(left, top, width, height));
}

QPointF frameCorner(Dataform& d) { return cellGeometry(d.popupframe).topLeft(); }

void setLabelColours(QWidget* w, const QColor& back, const QColor& fore) {
    // A child widget fills its own background only with auto-fill on; otherwise its parent shows
    // through.
    w->setAutoFillBackground(true);
    setBackColor(w, back);
    setForeColor(w, fore);
}

}  // namespace render
