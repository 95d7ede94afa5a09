// Host dialogs and lists: I the query dialog, K the find list, L the pick lists, M the
// text input dialog.
#include "commands/commandtable.h"
#include "commands/hostcommand.h"

#include "commandbar/widgetcolors.h"
#include "commandbar/yarsettings.h"
#include "core/apperror.h"
#include "core/emulmain.h"
#include "core/errors.h"
#include "core/prompter.h"
#include "core/text8bit.h"
#include "core/ui.h"
#include "core/vb.h"
#include "dashboard/dashpanes.h"
#include "interaction/hostdialog.h"
#include "interaction/inqlist.h"
#include "interaction/query.h"
#include "interaction/textinput.h"
#include "interaction/yarlist.h"
#include "link/senddata.h"
#include "render/render.h"
#include "screen/screen.h"
#include "shell/dataform.h"
#include "shell/kez.h"

#include <QAction>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTextEdit>
#include <QTreeWidget>

namespace {
constexpr char DisplayKind[] = "DISPLAY";
// The query dialog's rows: 480 twips apart from Top 120.
constexpr double QueryRowTop = 120;
constexpr double QueryRowStep = 480;
constexpr int QueryDesignRows = 12;
// What the I command reads on from behind each separator.
constexpr int QueryCut = 999;
constexpr int FindCommandMax = 99;
constexpr char FindHelpTip[] = "Click for Help on this Menu Item";

// Text before the first sep (all of it when there is none... as the host's format
// promises one, a missing separator gives the empty text) and the text behind it,
// at most QueryCut characters.
QByteArray cutQueryPart(QByteArray& text, char sep) {
    // When sep is missing, p is -1 and mid(0, QueryCut) keeps the text, so the caller gets an
    // empty part and loses nothing short of the limit. After the first cut, all the remaining
    // entries together have to fit in 999 characters.
    const qsizetype p = text.indexOf(sep);
    const QByteArray part = p < 0 ? QByteArray() : text.left(p);
    text = text.mid(p + 1, QueryCut);
    return part;
}

int textWidthTwips(const QFont& font, const QString& text) {
    return int(RoundHalfEven(pixelsToTwips(QFontMetrics(font).horizontalAdvance(text))));
}

void setTop(QWidget* w, double top) {
    QRectF r = Query::twips(w);
    // moveTop shifts the rectangle and keeps its height; QRectF::setTop would stretch or shrink
    // it.
    r.moveTop(top);
    Query::setTwips(w, r);
}
}  // namespace

void commandI(Operation& op) {
    EMULMAIN& e = emul();
    // A QPointer turns null if the form is destroyed. It is filled in the first group of steps and
    // used only once that group has succeeded.
    QPointer<Query> q;
    // ESC, H, EOT, the letter and one argument character fill positions 0 to 4, so the entries
    // start at position 5.
    if (!op.steps({
            [&] { e.worktext = e.worktext.mid(5); },
            [&] {
                q = queryForm();
                // Hidden while its rows are rebuilt, and shown again only by the last step; an
                // empty command therefore just takes the dialog off the screen.
                q->hide();
            },
        }))
        return;
    if (e.worktext.isEmpty()) return;
    int n = 0;
    int w = 0;
    // An entry is a caption up to VM, a kind up to SVM and a third part up to FM, which is cut off
    // and dropped. Each pass removes at least one separator, even from a malformed entry, so the
    // loop ends.
    while (e.worktext.contains(char(SVM))) {
        ++n;
        QByteArray label;
        QByteArray kind;
        if (!op.steps({
                [&] { label = cutQueryPart(e.worktext, VM); },
                [&] { kind = cutQueryPart(e.worktext, SVM); },
                [&] { cutQueryPart(e.worktext, FM); },
                [&] {
                    // The row must exist before the next step asks for flabel(n).
                    if (n > q->upperIndex()) q->growTo(n);
                },
                [&] {
                    const QFont sample = yarSettings().ActiveAppcolor->font();
                    // Only size, weight and slant come from the settings; the family stays that of
                    // the first caption.
                    QFont f = q->flabel(1)->font();
                    f.setPointSizeF(sample.pointSizeF());
                    f.setBold(sample.bold());
                    f.setItalic(sample.italic());
                    q->fonttest->setFont(f);
                    QLabel* l = q->flabel(n);
                    l->setText(win1252ToString(label));
                    l->setFont(f);
                    setForeColor(l, foreColor(yarSettings().ActiveAppcolor));
                    setBackColor(l, backColor(yarSettings().ActiveAppcolor));
                    setBackColor(q, backColor(yarSettings().ActiveAppcolor));
                    // Keeps the widest caption so far. The widths are set after the loop because
                    // the last row may be the widest.
                    w = std::max(w, textWidthTwips(f, l->text()));
                },
                [&] {
                    q->flabel(n)->show();
                    // The match is exact and case-sensitive. A DISPLAY row keeps its caption but
                    // has no box to type in.
                    q->querybox(n)->setVisible(kind != DisplayKind);
                },
                [&] { q->flabel(1)->setProperty("Tag", QString::number(n)); },
            }))
            return;
    }
    w += 300;
    if (!op.step([&] {
            for (int i = 1; i <= n; ++i) {
                QLabel* l = q->flabel(i);
                QLineEdit* b = q->querybox(i);
                // Row 13, the first beyond the design, gets top 120 + 480 * 12 = 5880 twips; the
                // first twelve keep the places they have.
                if (i > QueryDesignRows) {
                    // Rows beyond the design's twelve go on down the same grid.
                    setTop(l, QueryRowTop + QueryRowStep * (i - 1));
                    setTop(b, QueryRowTop + QueryRowStep * (i - 1));
                }
                QRectF lr = Query::twips(l);
                lr.setWidth(w);
                Query::setTwips(l, lr);
                QRectF br = Query::twips(b);
                // The common caption width lines the boxes up: with a left edge of 100 and w at
                // 1500, the box starts at 1602 twips.
                br.moveLeft(lr.left() + w + 2);
                Query::setTwips(b, br);
            }
        }))
        return;
    op.steps({
        [&] {
            // Text that isn't empty but has no SVM leaves n at 0; the error stops this step before
            // row 0 is asked for.
            if (n < 1) throw AppError(340, QStringLiteral("Control array element '0' doesn't exist"));
            const QRectF b1 = Query::twips(q->querybox(1));
            const QRectF bn = Query::twips(q->querybox(n));
            // Reaches from the caption's left edge over caption and box, plus 400 twips of margin.
            // A box 3000 wide, a left edge of 120 and w at 1500 give 5020.
            q->formTwips.setWidth(b1.width() + Query::twips(q->flabel(1)).left() + w + 400);
            q->formTwips.setHeight(bn.height() + bn.top() + 1500);
        },
        [&] {
            // The design place counts from the main frame's corner.
            const QPointF design = q->property("designPlace").isValid() ? q->property("designPlace").toPointF()
                                                                        : q->formTwips.topLeft();
            // Stored so that repeated commands start from the same place. With the design at 1000
            // and the frame at 600 twips the dialog goes to 1600 each time; adding to the current
            // place would give 2200 the second time.
            q->setProperty("designPlace", design);
            q->formTwips.moveTopLeft(design + QPointF(pixelsToTwips(kez().x()), pixelsToTwips(kez().y())));
        },
        [&] { q->applyFormTwips(); },
        [&] { q->show(); },
    });
}

void commandK(Operation& op) {
    EMULMAIN& e = emul();
    QList<QByteArray> rows;
    if (!op.steps({
            [&] {
                // The rows run from position 5 to the command's closing EOT (or the end
                // of the token); the command consumes them and its EOT, and leaves only
                // the host text behind that EOT, so the rows never reach the screen.
                const qsizetype eot = e.worktext.indexOf(EOTChar, 4);
                // The search starts at position 4 because the head has an EOT of its own at
                // position 2. With no closing EOT, the length -1 takes everything to the end.
                const QByteArray text = e.worktext.mid(4, eot < 0 ? -1 : eot - 4);
                e.worktext = eot < 0 ? QByteArray() : e.worktext.mid(eot + 1);
                // Splitting an empty array gives one empty element, which would put a blank row in
                // the list.
                if (!text.isEmpty()) rows = text.split(',');
            },
            [] { dashfindlistClear(); },
        }))
        return;
    for (const QByteArray& row : std::as_const(rows)) {
        if (!op.step([&] {
                QByteArray caption;
                QByteArray command;
                const qsizetype bar = row.indexOf('|');
                // A row without a bar is still added, with both its caption and its command empty.
                if (bar >= 0) {
                    caption = row.left(bar);
                    command = row.mid(bar + 1, FindCommandMax);
                }
                dashfindlistAdd({FindItem{command, {}, 0}, FindItem{caption, TrimBlanks(caption), 0},
                                 FindItem{{}, QByteArray(FindHelpTip), 2}});
            }))
            return;
    }
    // Called once, after the old entries have been cleared and the new ones added.
    op.step([] { dashfindlistPopulate(); });
}

void commandL(Operation& op) {
    EMULMAIN& e = emul();
    // The copy is kept because worktext has lost its head by the time the list mode is read.
    const QByteArray token = e.worktext;
    if (!op.steps({
            [] { DisplayDataForm(0); },
            [] {
                Dataform& d = dataform();
                d.dateinput->setEnabled(false);
                d.datainput->setEnabled(false);
                d.wpdatainput->setEnabled(false);
                d.wppanel->hide();
            },
            [&] { e.listactive = -1; },
            [&] {
                e.worktext = e.worktext.mid(5);
                // Text that is already empty here is an error, unlike text that runs out in the
                // loop below, which leads to "No items found".
                if (e.worktext.isEmpty()) throw AppError(errnum::InvalidArgument);
                while (!e.worktext.isEmpty()) {
                    const uchar c = uchar(e.worktext.at(0));
                    // Codes 65 to 122 run from 'A' to 'z', including the six signs between the two
                    // cases. Leading digits and blanks are dropped, so "12 Name" becomes "Name".
                    if (c >= 65 && c <= 122) break;
                    e.worktext = e.worktext.mid(1);
                    if (e.worktext.size() < 2) break;
                }
            },
        }))
        return;
    bool closed = false;
    if (!op.step([&] {
            e.listmode = commandDigit(token, 5);
            if (e.listmode == 1 || e.listmode == 4) {
                YarList* y = yarList();
                // Bar controls 4 and 5 show in mode 4 and hide in mode 1; the other modes leave
                // them as they were.
                for (int id : {4, 5})
                    if (QAction* a = y->barControl(id)) a->setVisible(e.listmode == 4);
            } else if (e.listmode == 9) {
                e.listactive = 0;
                closeYarList();
                // A return inside the lambda would leave only the step, so the flag carries the
                // decision out to the handler.
                closed = true;
            }
        }))
        return;
    if (closed) return;
    const InquiryPanel inq = inquiryPanel();
    if (!op.steps({
            [&] { yarList()->ListHdr->clear(); },
            [&] {
                if (inq.header) inq.header->setText(QString());
            },
            [&] {
                if (inq.list) inq.list->clear();
            },
            [&] {
                yarList()->listbox->clearRecords();
                yarList()->listbox->populate();
            },
        }))
        return;
    QByteArray previous;
    // Heading lines come first, each ended by character 1; what follows the last of them is the
    // list's records.
    while (e.worktext.contains('\x01')) {
        if (!op.step([&] {
                const qsizetype p = e.worktext.indexOf('\x01');
                const QByteArray line = e.worktext.left(p);
                // Drops a line equal to the one just before it: Orders, Orders, Open gives Orders,
                // Open. The added line end also lets an empty first line differ from the empty
                // starting value.
                if (line + "\r\n" != previous) {
                    if (e.listmode == 5) {
                        if (inq.header) inq.header->setText(inq.header->text() + win1252ToString(line));
                    } else {
                        QPlainTextEdit* hdr = yarList()->ListHdr;
                        hdr->setPlainText(hdr->toPlainText() + QStringLiteral("   ") + win1252ToString(line) +
                                          QStringLiteral("\n"));
                    }
                }
                previous = line + "\r\n";
                e.worktext = e.worktext.mid(p + 1);
            }))
            return;
    }
    // A single leftover character counts as no records and falls through to the message below.
    if (e.worktext.size() > 1) {
        if (e.listmode == 5) {
            op.steps({
                [&] { FillInqList(e.worktext); },
                [&] {
                    if (!inq.panel) return;
                    inq.panel->hide();
                    inq.panel->show();
                    inq.panel->raise();
                    inq.list->raise();
                    inq.header->raise();
                    inq.list->setFocus();
                },
            });
        } else {
            op.step([&] { FillAList(e.worktext); });
        }
        return;
    }
    op.steps({
        [] { MsgBox(QStringLiteral("No items found")); },
        [] { senddata(reply::Cancel); },
        [] { closeYarList(); },
        [&] { e.listactive = 0; },
    });
}

void commandM(Operation& op) {
    EMULMAIN& e = emul();
    const QByteArray token = e.worktext;
    // Any other sub-letter ends here with worktext untouched.
    if (token.size() < 5 || token.at(4) != 'L') return;
    const char flag = token.size() >= 6 ? token.at(5) : '\0';
    QPointer<TextInput> dlg;
    QByteArray text;
    // The sixth character is a help flag only when it is 0 or 1; otherwise it already belongs to
    // the text. "1Title" shows the help button and leaves "Title", while "Title" is kept whole.
    // Text that itself begins with 0 or 1 needs a flag in front.
    if (!op.steps({
            [&] { dlg = textInputForm(); },
            [&] { text = token.mid(flag == '0' || flag == '1' ? 6 : 5); },
            [&] {
                const qsizetype p = text.indexOf('\x01');
                // Without the separator the window keeps the title it had.
                if (p >= 0) {
                    dlg->setWindowTitle(win1252ToString(text.left(p)));
                    text = text.mid(p + 1);
                }
            },
            [&] {
                if (text.endsWith(EOTChar)) text.chop(1);
            },
            [&] { text.replace(char(SVM), QByteArray("\r\n")); },
            [&] { dlg->HelpButton->setVisible(flag == '1'); },
            [&] { dlg->TextBox->setPlainText(win1252ToString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n"))); },
            [&] {
                // A command that finds the dialog open closes it instead. Otherwise exec runs its
                // own event loop and returns only when the dialog is closed, so worktext is
                // cleared after that.
                if (dlg->isVisible()) dlg->hide();
                else dlg->exec();
            },
        }))
        return;
    op.step([&] { e.worktext.clear(); });
}
