// The host's field request (N and W). Positions in worktext count from 1: ESC, "H",
// EOT, the letter, then the arguments.
#include "commands/fieldrequest.h"

#include "core/apperror.h"
#include "core/emulmain.h"
#include "core/errors.h"
#include "core/text8bit.h"
#include "core/vb.h"
#include "dashboard/dashboard.h"
#include "interaction/inqlist.h"
#include "platform/editbox/editbox.h"
#include "render/render.h"
#include "screen/forms.h"
#include "shell/dataform.h"

#include <QTextEdit>

namespace {

// Takes a field's description and text out of two host commands and brings the field onto the
// screen. commandN parses length, width, option and the texts fielddisplay and fielddata into the
// shared EMULMAIN state; commandW reads them back, picks the input control by kind, fills it and
// has the forms drawn. An N therefore has to come before the W that uses its values. Both copy
// worktext first, since their steps overwrite it.
constexpr char EOT = 4;

// A length, width or grid number: the leading number of the text, 0 when none.
int lengthField(const QByteArray& text) { return CIntChecked(Val(text)); }

// An option number or flag digit that must be a number (else a type mismatch).
int wholeNumber(const QByteArray& text) { return CIntChecked(CDblChecked(QString::fromLatin1(text))); }

}  // namespace

// Offsets in the code count from 0: sub-letter at 4, length at 5 to 7, width at 8 to 10, text from
// 11. Sub-letter 0 brings display text, data and option, and what follows its EOT is left in
// worktext. The other sub-letters bring data and option only, and an EOT there leaves worktext
// empty.
void commandN(Operation& op) {
    EMULMAIN& e = emul();
    const QByteArray token = e.worktext;
    const QByteArray sub = token.mid(4, 1);
    QByteArray rest;
    if (!op.step([&] {
            e.fieldlength = lengthField(token.mid(5, 3));
            e.fieldwidth = lengthField(token.mid(8, 3));
            rest = token.mid(11);
        }))
        return;
    if (sub == "0") {
        op.steps({
            [&] {
                e.fielddisplay.clear();
                e.fielddata.clear();
            },
            [&] {
                // For example "AB", 03, "CD", 01, "6", EOT, "X" gives fielddisplay AB, fielddata
                // CD, fieldoption 6 and worktext X. Without a 01 both texts stay empty and rest
                // goes on uncut to the next step.
                const qsizetype one = rest.indexOf('\x01');
                if (one < 0) return;
                e.fielddisplay = rest.left(one);
                rest = rest.mid(one + 1);
                if (const qsizetype three = e.fielddisplay.indexOf('\x03'); three >= 0) {
                    e.fielddata = e.fielddisplay.mid(three + 1);
                    e.fielddisplay = e.fielddisplay.left(three);
                }
            },
            [&] {
                e.fieldoption = 0;
                const qsizetype eot = rest.indexOf(EOT);
                if (eot < 0) {
                    e.worktext = rest;
                    return;
                }
                // An EOT right at the front means that no option was sent: it stays 0, and no
                // empty text is read as a number.
                if (eot > 0) e.fieldoption = wholeNumber(rest.left(eot));
                e.worktext = rest.mid(eot + 1);
            },
        });
        return;
    }
    op.steps({
        [&] {
            e.fielddata = rest;
            e.fielddisplay.clear();
        },
        [&] {
            const qsizetype eot = e.fielddata.indexOf(EOT);
            if (eot < 0) {
                e.worktext = rest;
                return;
            }
            e.fielddata = e.fielddata.left(eot);
            e.worktext.clear();
        },
        [&] {
            // Runs after the cut at EOT, so the option text ends there. "A^B", 01, "2" gives
            // fieldoption 2 and data A^B, which the last step turns into two lines.
            e.fieldoption = 0;
            const qsizetype one = e.fielddata.indexOf('\x01');
            if (one < 0) return;
            e.fieldoption = wholeNumber(e.fielddata.mid(one + 1));
            e.fielddata = e.fielddata.left(one);
        },
        [&] { e.fielddata.replace('^', QByteArrayLiteral("\r\n")); },
    });
}

void commandW(Operation& op) {
    EMULMAIN& e = emul();
    const QByteArray token = e.worktext;
    const QByteArray kind = token.mid(4, 1);
    QByteArray flag = token.mid(5, 1);
    if (!op.steps({
            [&] {
                e.editgrid = lengthField(token.mid(6, 3));
                e.editcol = lengthField(token.mid(9, 3));
                e.editrow = lengthField(token.mid(12, 3));
            },
            [&] { e.fieldcounter = QByteArray::number(qint64(Val(e.fieldcounter)) + 1); },
            [&] {
                if (token.size() == 7)
                    e.worktext.clear();
                else
                    e.worktext = token.mid(7);
            },
            [&] {
                // A carriage return in the flag's place counts as 0. Flag 2 gives uppercaseinput
                // 1; flags 0 and 1 give 0.
                if (flag == "\r") flag = "0";
                e.uppercaseinput = wholeNumber(flag) > 1 ? 1 : 0;
            },
        }))
        return;
    // The input controls live on the main window (loaded before any host text arrives).
    Dataform* f = dataformLoaded() ? &dataform() : nullptr;
    // A 3 sent by the host ends here too; fieldkind becomes 3 only through the display text tested
    // below. Grid position, counter, worktext and uppercase flag have already been updated by now.
    if (kind != "1" && kind != "2" && kind != "4" && kind != "5") {
        op.step([&] {
            if (f && f->datainput->maskX()) f->datainput->setMaskX(false);
        });
        return;
    }
    if (!op.steps({
            [&] { e.fieldkind = e.fielddisplay == "MM/DD/YY" ? QByteArray("3") : kind; },
            [&] {
                if (QWidget* panel = inquiryPanel().panel) panel->hide();
                e.listactive = 0;
            },
            [&] {
                if (e.fieldkind == "4") {
                    // For kind 4 the option is a number of rows: 0 becomes 6, and the editor is
                    // then made 6 cells high.
                    if (e.fieldoption == 0) e.fieldoption = 6;
                    e.wprows = e.fieldoption;
                    if (!f) return;
                    QRectF area = cellGeometry(f->wpdatainput);
                    area.setHeight(e.fieldoption);
                    setCellGeometry(f->wpdatainput, area);
                    f->wpdatainput->raise();
                } else if (e.DATAON && f) {
                    // Option 1 selects style 3 with 99 as second argument, other options style 0
                    // with 0. A style already in force is not set again.
                    const int style = e.fieldoption == 1 ? 3 : 0;
                    if (f->datainput->fieldStyle() != style) f->datainput->setFieldStyle(style, style == 3 ? 99 : 0);
                }
            },
            [&] {
                e.fieldcol = e.textcol;
                e.fieldrow = e.textrow;
            },
            [&] {
                const QByteArray& k = e.fieldkind;
                // The copy has to be taken first: whichever branch follows, fielddata is empty
                // when this step ends.
                e.fieldoriginal = e.fielddata;
                if (k == "3") {
                    if (f) f->dateinput->setText(win1252ToString(e.fielddata));
                    e.fielddata.clear();
                } else if (k == "4") {
                    e.docchanged = 0;
                    // The display text is shown only when no data came. With both present the
                    // control gets the data.
                    if (!e.fielddisplay.isEmpty() && e.fielddata.isEmpty()) {
                        if (f) f->wpdatainput->setPlainText(win1252ToString(e.fielddisplay));
                    } else {
                        if (f) f->wpdatainput->setPlainText(win1252ToString(e.fielddata));
                        e.fielddata.clear();
                    }
                } else if (k == "5") {
                    e.fielddata.clear();
                } else {
                    if (f) f->datainput->setMaxChars(e.fieldlength);
                    if (!e.fielddisplay.isEmpty() && e.fielddata.isEmpty()) {
                        if (f) f->datainput->setText(win1252ToString(e.fielddisplay));
                    } else {
                        if (f) f->datainput->setText(win1252ToString(e.fielddata));
                        e.fielddata.clear();
                    }
                }
            },
            [&] {
                if (e.MENUSON && e.fieldrow == 23) e.fieldrow = 24;
            },
            [&] {
                if (e.DATAON) DisplayDataForm(0);
            },
            [&] {
                if (e.MENUSON) DisplayMenuForm();
            },
            [&] { e.basescreen = e.screennumber; },
        }))
        return;
    // Looked up again: the drawing lets the message loop run.
    op.step([&] {
        if (!dataformLoaded()) return;
        EditBox* box = dataform().datainput;
        // Uses the kind as sent, not fieldkind, so a date field requested with kind 2 also turns
        // the mask on.
        if (box->maskX() != (kind == "2")) box->setMaskX(kind == "2");
    });
}
