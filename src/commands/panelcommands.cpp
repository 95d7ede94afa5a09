// Help and error panels: C the context help box, E the error panel (or a message box
// for the host's last row), H the help window.
#include "commands/commandtable.h"
#include "commands/hostcommand.h"

#include "commandbar/widgetcolors.h"
#include "core/emulmain.h"
#include "core/errors.h"
#include "core/prompter.h"
#include "core/text8bit.h"
#include "core/vb.h"
#include "interaction/yarhelp.h"
#include "link/senddata.h"
#include "screen/forms.h"
#include "shell/dataform.h"
#include "shell/hostpanels.h"

#include <QListWidget>
#include <QPointer>
#include <QPushButton>

namespace {
// The host's last row: an error for it comes as a message box.
constexpr int MessageRow = 24;

QByteArray withoutClosingEot(QByteArray t) {
    if (t.endsWith(EOTChar)) t.chop(1);
    return TrimBlanks(t);
}
}  // namespace

void commandC(Operation& op) {
    EMULMAIN& e = emul();
    const QByteArray token = e.worktext;
    if (token.size() < 5 || token.at(4) != 'C') {
        PanelPlacement p;
        if (!op.steps({
                [&] { contextHelpList()->clear(); },
                [&] {
                    p = panelPlacement(token);
                    if (p.width == 0) p.width = 80;
                    if (p.height == 0) p.height = 20;
                },
                [&] { setCellGeometry(yarContextBox(), QRectF(p.column, p.row + e.rowoffset, p.width, p.height)); },
                [&] {
                    // The box counts in its own cells: the list fills it below the header row
                    // (its last row falls below the box and is cut off).
                    setCellGeometry(contextHelpList(), QRectF(0, 1, p.width, p.height));
                    QPushButton* head = contextHeadButton();
                    QRectF h = cellGeometry(head);
                    h.setWidth(p.width);
                    setCellGeometry(head, h);
                },
                [&] {
                    QListWidget* list = contextHelpList();
                    for (const QByteArray& line : contextHelpLines(helpText(token, 18)))
                        list->addItem(win1252ToString(line));
                },
                [&] { yarContextBox()->show(); },
                [&] { yarContextBox()->raise(); },
            }))
            return;
    } else if (!op.step([] { yarContextBox()->hide(); })) {
        return;
    }
    op.steps({
        [&] { e.worktext.clear(); },
        [&] { yarContextBox()->raise(); },
    });
}

void commandE(Operation& op) {
    EMULMAIN& e = emul();
    const QByteArray token = e.worktext;
    const char sub = token.size() >= 5 ? token.at(4) : '\0';
    if (sub == 'C') {
        op.steps({[] { errorPanel()->hide(); }, [&] { e.worktext.clear(); }});
        return;
    }
    PanelPlacement p;
    QByteArray message;
    if (!op.steps({
            [] { errorPanel()->setText(QString()); },
            [&] { setForeColor(errorPanel(), sub == 'H' ? QColor(255, 0, 0) : QColor(0, 0, 255)); },
            [&] {
                p = panelPlacement(token);  // the width field is read and not used
                message = token.mid(17);
            },
        }))
        return;
    if (p.row == MessageRow) {
        if (!op.steps({
                [&] { MsgBox(win1252ToString(withoutClosingEot(message))); },
                [] { senddata(QByteArrayLiteral("\r")); },
            }))
            return;
    } else if (!op.steps({
                   [&] {
                       // Slot 0 never holds a popup: popupscreen 0 means there is none.
                       const bool popup = e.popupscreen != 0 && e.popupscreen == e.screennumber;
                       placeOnHostScreen(dataform(), errorPanel(), popup, {p.column + 1.0, double(p.row + e.rowoffset)},
                                         QSizeF(double(message.size()) + 15, p.height));
                   },
                   [&] { errorPanel()->setText(win1252ToString(withoutClosingEot(message))); },
                   [] { errorPanel()->show(); },
                   [] { errorPanel()->raise(); },
               })) {
        return;
    }
    op.step([&] { e.worktext.clear(); });
}

void commandH(Operation& op) {
    EMULMAIN& e = emul();
    const QByteArray token = e.worktext;
    QPointer<YarHelp> help;
    if (!op.steps({
            [&] {
                help = yarHelpForm();
                help->HELPBOX->clearSelection();
            },
            [&] {
                QByteArray text = helpText(token, 6);
                text.replace('\0', QByteArray());
                for (const QByteArray& line : helpWindowLines(text)) help->HELPBOX->addItem(win1252ToString(line));
            },
            [&] {
                if (help) help->exec();
            },
        }))
        return;
    // Nothing of the command is left for the screen or the terminal.
    op.step([&] { e.worktext.clear(); });
}
