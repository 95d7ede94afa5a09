/*
 * Finds option items on the menu bar and reads or sets their check marks. Lookups go from fkeybar
 * to menuCommand and on to findIn, which searches the bar and its popups. A missing bar or item is
 * an ordinary result for most callers, while requireMenuCommand turns it into an error.
 */
#include "commandbar/commandchecks.h"

#include "core/apperror.h"
#include "platform/commandbars/commandbars.h"
#include "shell/dataform.h"

#include <QApplication>
#include <QCheckBox>

namespace {

// The bar that holds the options: the menu, third in bar order.
constexpr int OptionBar = 3;

// Depth first, counting from 1: a popup's own id is tested before its items, and its items before
// the next control on the bar.
CommandBarControl* findIn(const CommandBar* bar, int id) {
    for (int i = 1; i <= bar->count(); ++i) {
        CommandBarControl* c = bar->control(i);
        if (c->id() == id) return c;
        if (c->commandBar())
            if (CommandBarControl* f = findIn(c->commandBar(), id)) return f;
    }
    return nullptr;
}

}  // namespace

CommandBars* fkeybar() {
    if (dataformLoaded()) return dataform().FKEYBAR;
    // Without a QApplication there are no widgets to search, as in a program that runs on
    // QCoreApplication alone.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return nullptr;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* bars = top->findChild<CommandBars*>(QStringLiteral("FKEYBAR"))) return bars;
    return nullptr;
}

CommandBarControl* menuCommand(const CommandBars& bars, int id) {
    // Bars count from 1, so fewer than three means that there is no menu to ask for.
    if (bars.count() < OptionBar) return nullptr;
    return findIn(bars.bar(OptionBar), id);
}

CommandBarControl* menuCommand(int id) {
    CommandBars* bars = fkeybar();
    return bars ? menuCommand(*bars, id) : nullptr;
}

CommandBarControl* requireMenuCommand(const CommandBars& bars, int id) {
    if (CommandBarControl* c = menuCommand(bars, id)) return c;
    throw AppError(91);
}

bool commandChecked(int id) {
    CommandBarControl* c = menuCommand(id);
    return c && c->checked();
}

bool setCommandChecked(int id, bool on) {
    CommandBarControl* c = menuCommand(id);
    if (c) c->setChecked(on);
    return c != nullptr;
}

void setCheckValue(QCheckBox* box, int value) {
    if (!box) throw AppError(91);
    if (value < 0 || value > 2) throw AppError(380, QStringLiteral("Invalid property value"));
    // Tristate is switched on when the grey state is first needed and is not switched off here
    // when 0 or 1 follows.
    if (value == 2) box->setTristate(true);
    box->setCheckState(value == 0 ? Qt::Unchecked : value == 1 ? Qt::Checked : Qt::PartiallyChecked);
}
