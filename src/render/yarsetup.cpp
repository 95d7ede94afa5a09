// The display set-up: terminal rows, the host screen's character cell, the colours and
// fonts of the host-screen controls from the settings form's samples, the terminal's
// attribute palette, font and size, and the pick lists' fonts.
#include "commandbar/widgetcolors.h"
#include "commandbar/yarsettings.h"
#include "core/emulmain.h"
#include "core/errors.h"
#include "core/ui.h"
#include "core/vb.h"
#include "interaction/inqlist.h"
#include "interaction/yarlist.h"
#include "platform/termctl/termwind.h"
#include "render/render.h"
#include "shell/dataform.h"

#include <QFontMetricsF>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QTreeWidget>

namespace {

void styleMember(QWidget* w, const QFont& font, const QColor& back, const QColor& fore) {
    w->setFont(font);
    w->setAutoFillBackground(true);
    setBackColor(w, back);
    setForeColor(w, fore);
}

}  // namespace

void YarSetup() {
    EMULMAIN& e = emul();
    Dataform& f = dataform();
    yarsettings& ys = yarSettings();
    Operation op(QStringLiteral("YarSetup"));
    auto* term = qobject_cast<TermWind*>(f.termwind);

    // 1. terminal rows (a text that is no number keeps the previous count; an empty box,
    // which start-up has not filled yet, keeps it without a report)
    if (!op.step([&] {
            if (!ys.txtrows->text().trimmed().isEmpty()) e.termrows = CIntChecked(CDblChecked(ys.txtrows->text()));
        }))
        return;
    if (!op.step([&] {
            if (term) term->setRows(e.termrows);
        }))
        return;
    // 3. the host screen's cells (the font step follows with the looks below)
    if (!op.steps({
            [&] {
                f.AppWind->setUserScale(e.screencolumns > 0 ? e.screencolumns : 84, 26);
                e.rowheight = 0.9;
            },
        }))
        return;
    const QColor appBack = backColor(ys.ActiveAppcolor), appFore = foreColor(ys.ActiveAppcolor);
    // 4. window colours
    if (!op.step([&] {
            for (QWidget* w : {static_cast<QWidget*>(&f), static_cast<QWidget*>(f.AppWind), f.popupframe}) {
                w->setAutoFillBackground(true);
                setBackColor(w, appBack);
                setForeColor(w, appFore);
            }
        }))
        return;
    // 5. the host-screen pools, member 0 included so later members take the look
    if (!op.step([&] {
            // At the samples' sizes; the font step is fitted after the input boxes.
            const QFont app = ys.ActiveAppcolor->font();
            const QFont alt = ys.ActiveDashcoloralt->font();
            const QColor altBack = backColor(ys.ActiveDashcoloralt), altFore = foreColor(ys.ActiveDashcoloralt);
            for (int i = 0; i <= f.normaldisplay.ubound(); ++i)
                if (QWidget* w = f.normaldisplay.made(i)) styleMember(w, app, Qt::white, appFore);
            for (int i = 0; i <= f.dimdisplay.ubound(); ++i)
                if (QWidget* w = f.dimdisplay.made(i)) styleMember(w, app, appBack, appFore);
            for (int i = 0; i <= f.promptdisplay.ubound(); ++i)
                if (QWidget* w = f.promptdisplay.made(i)) styleMember(w, app, appBack, appFore);
            for (int i = 0; i <= f.reversedisplay.ubound(); ++i)
                if (QWidget* w = f.reversedisplay.made(i)) styleMember(w, alt, altBack, altFore);
        }))
        return;
    // 6.-8. input boxes, the word-processor panel, context help and the error panel
    if (!op.steps({
            [&] {
                const QFont font = ys.yardatainput->font();
                const QColor back = backColor(ys.yardatainput), fore = foreColor(ys.yardatainput);
                for (QWidget* w : {static_cast<QWidget*>(f.datainput), static_cast<QWidget*>(f.wpdatainput),
                                   static_cast<QWidget*>(f.dropdata), static_cast<QWidget*>(f.dateinput)})
                    styleMember(w, font, back, fore);
            },
            [&] {
                QFont panel = f.wppanel->font();
                panel.setFamily(f.wpdatainput->font().family());
                panel.setPointSizeF(f.wpdatainput->font().pointSizeF());
                panel.setBold(f.wpdatainput->font().bold());
                f.wppanel->setFont(panel);
            },
            [&] { setForeColor(f.contexthead, foreColor(ys.yardatainput)); },
            [&] {
                QFont font = f.ErrorPANEL->font();
                font.setPointSizeF(ys.yardatainput->font().pointSizeF());
                f.ErrorPANEL->setFont(font);
            },
            // 2. the font step at which the host screen's texts fit the cells in force
            [&] { fitHostScreenFont(); },
        }))
        return;
    // 9. the terminal styles' palette indexes; the terminal starts in the normal style
    if (!op.steps({
            [&] { deriveAttrPalette(); },
            [&] {
                if (!term) return;
                term->setBackColor(e.attrpalette[0][1]);
                term->setForeColor(e.attrpalette[0][2]);
            },
        }))
        return;
    // 10.-13. terminal font, height and width
    const QFont large = fontOf(e.largefont);
    // In a pane the terminal takes the step that fits it there, as on any resize.
    bool inPane = false;
    if (!op.step([&] { inPane = f.fitTerminalToPane(); })) return;
    if (!inPane && !op.steps({
            [&] {
                f.takeTerminalFont(large);
            },
            [&] {
                const double form = heightTwips(&f);
                const double height = form > e.reservedheight ? form - e.reservedheight : form;
                f.termwind->resize(f.termwind->width(), twipsToPixels(height));
            },
            [&] {
                const double letter = RoundHalfEven(pixelsToTwips(int(std::lround(QFontMetricsF(f.fonttest->font()).height()))));
                if (heightTwips(f.termwind) < letter * 27) {
                    const QFont small = fontOf(e.smallfont);
                    f.takeTerminalFont(small);
                }
            },
            [&] {
                const double w = pixelsToTwips(int(std::lround(QFontMetricsF(f.fonttest->font()).horizontalAdvance(u'W'))));
                const int letters = e.screencolumns == 137 ? 137 : e.screencolumns == 105 ? 105 : 85;
                f.termwind->resize(twipsToPixels(w * letters), f.termwind->height());
            },
        }))
        return;
    // 14. the OEM character set, read back once more when refused
    if (!op.step([&] {
            f.termwind->setProperty("FontCharset", 255);
            if (f.termwind->property("FontCharset").toInt() != 255) f.termwind->setProperty("FontCharset", 255);
            f.termwind->setProperty("FontCharset", 255);
            f.update();
        }))
        return;
    // 15.-16. the pick list (created hidden when missing) and the inquiry list
    op.steps({
        [&] {
            YarList* list = yarList(true);
            list->applyListLook();
            QPalette pal = list->listbox->palette();
            pal.setColor(QPalette::AlternateBase, backColor(ys.ActiveDashcoloralt));
            list->listbox->setPalette(pal);
        },
        [&] {
            const InquiryPanel inq = inquiryPanel();
            for (QWidget* w : {static_cast<QWidget*>(inq.list), static_cast<QWidget*>(inq.header)})
                if (w) {
                    QFont font = w->font();
                    font.setFamily(QStringLiteral("Lucida Console"));
                    w->setFont(font);
                }
        },
    });
}
