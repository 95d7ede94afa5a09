// Function-key labels on Dataform's command bars FKEYBAR.
#include "screen/screen.h"

#include "core/errors.h"
#include "core/text8bit.h"
#include "core/vb.h"
#include "platform/commandbars/commandbars.h"
#include "screen/forms.h"

namespace {
bool isWordSeparator(QChar c) {
    const ushort u = c.unicode();
    // Punctuation does not separate, so "SIGN-ON" becomes "Sign-on".
    return u == ' ' || u == '\t' || u == '\n' || u == '\v' || u == '\f' || u == '\r' || u == 0;
}

// Lower case, then a capital at the start of the text and after every separator.
QString properCase(const QString& s) {
    QString out = s.toLower();
    bool start = true;
    for (QChar& c : out) {
        if (start) c = c.toUpper();
        start = isWordSeparator(c);
    }
    return out;
}

// The first control with id in bar, looking into its drop-downs.
CommandBarControl* findInBar(CommandBar* bar, int id) {
    if (!bar) return nullptr;
    for (int i = 1; i <= bar->count(); ++i) {
        CommandBarControl* c = bar->control(i);
        if (c->id() == id) return c;
        // The control itself is tested before its drop-down, and a null bar ends the descent.
        if (CommandBarControl* inner = findInBar(c->commandBar(), id)) return inner;
    }
    return nullptr;
}

// Entry k of the drop-down (on the menu bar) whose entries carry id.
CommandBarControl* dropDownEntry(CommandBars* bars, int id, int k) {
    CommandBarControl* first = findInBar(bars->bar(3), id);
    if (!first) throw AppError(errnum::ObjectNotSet);
    // The match only leads to its bar; k counts from that bar's first control.
    return first->parentBar()->control(k);
}
}  // namespace

void Print_Func_Label(QByteArray& label, const QByteArray& key) {
    Operation op(QStringLiteral("Print_Func_Label"));
    op.step([&] {
        QString text = properCase(win1252ToString(label));
        // The caller's label is rewritten before the key is looked at, so its case changes even
        // when the key is empty or out of range.
        label = stringToWin1252(text);

        if (key.isEmpty()) return;
        // The key's first byte picks the label: '0' (48) gives 1 and ';' (59) gives 12. Shifted
        // keys lie 32 higher, so 'P' (80) gives 33, then 1. Values 13 to 20, and those outside 1
        // to 12 after the subtraction, are dropped.
        int k = uchar(key.at(0)) - 47;
        bool shifted = false;
        if (k > 20) {
            k -= 32;
            shifted = true;
        }
        if (k < 1 || k > 12) return;

        CommandBars* bars = fkeyBars();
        if (!bars) throw AppError(errnum::ObjectNotSet);

        QString tip;
        const bool tipOnly = text.startsWith(QLatin1Char('~'));
        if (tipOnly) {
            // "~HELP" arrives here as "~help" because the tilde took the capital, so the tip is
            // "help".
            tip = text.mid(1);
            text.clear();
        }

        if (!tipOnly) {
            const QString caption = QString::number(k) + QLatin1Char(' ') + text;
            CommandBarControl* entry = dropDownEntry(bars, shifted ? 1097 : 1095, k);
            entry->setCaption(caption);
            if (shifted && !text.isEmpty()) entry->setVisible(true);
        }

        // The drop-down entry already has the real text; only the button shows a blank for a bare
        // number.
        if (IsNumeric(text) || text.startsWith(QLatin1Char('\r')) || text.isEmpty()) text = QStringLiteral(" ");

        if (shifted) {
            CommandBarControl* button = bars->bar(2)->control(k);
            if (tipOnly) {
                button->setTooltip(tip);
            } else {
                button->setCaption(text);
                button->setTooltip(text);
                button->setStyle(ControlStyleIconAndCaption);
            }
        } else if (!tipOnly && k <= 10) {
            // Unshifted labels 11 and 12 reach only the drop-down entry.
            bars->bar(1)->control(k)->setCaption(text);
        }
    });
}
