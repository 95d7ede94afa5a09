/*
 * Fills the command bars from a layout text and an action list. LoadMenuBars picks the record
 * names from the settings form and the operator record, asks the host for each text and falls back
 * to a file in the program's folder. Actions are registered before the layout is built, because
 * addControls takes captions and tooltips from them. loadBuiltinFkeyLayout follows the same order
 * with the compiled-in texts.
 */
#include "commandbar/loadmenubars.h"

#include "commandbar/barlayout.h"
#include "commandbar/fkeybar.h"
#include "commandbar/yarsettings.h"
#include "core/apperror.h"
#include "core/debuglog.h"
#include "core/emulmain.h"
#include "core/text8bit.h"
#include "hostdb/hostdb.h"
#include "platform/commandbars/commandbars.h"
#include "platform/uniobjects/uniobjects.h"
#include "shell/dataform.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>

// Q_INIT_RESOURCE declares an external function and so must be used outside any namespace, which
// is why this stands before the unnamed one.
static void initLayoutResources() { Q_INIT_RESOURCE(commandbar_layout); }

namespace {

const QString MenuFile = QStringLiteral("SCREEN.MENU.XML");

QByteArray resource(const QString& path) {
    initLayoutResources();
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

BarControlType controlType(LayoutControl::Kind k) {
    switch (k) {
    case LayoutControl::Kind::Check: return BarControlType::CheckBox;
    case LayoutControl::Kind::Popup: return BarControlType::Popup;
    case LayoutControl::Kind::Button: break;
    }
    return BarControlType::Button;
}

// Adds the controls in list order and calls itself for the children of a control that has a bar of
// its own. Children listed under a control without one are not added.
void addControls(CommandBars& bars, CommandBar* bar, const QVector<LayoutControl>& controls) {
    for (const LayoutControl& lc : controls) {
        CommandBarControl* c = bar->addControl(controlType(lc.kind), lc.id, lc.caption);
        c->setParameter(lc.parameter);
        // A registered action wins over the layout's own caption and tooltip. Without one, the
        // caption also serves as the tooltip when the layout gives none.
        if (const CommandBars::ActionInfo* a = bars.action(lc.id)) {
            c->setCaption(a->caption);
            c->setTooltip(a->tooltip);
        } else {
            c->setCaption(lc.caption);
            c->setTooltip(lc.tooltip.isEmpty() ? lc.caption : lc.tooltip);
        }
        if (!lc.visible) c->setVisible(false);
        if (c->commandBar()) addControls(bars, c->commandBar(), lc.children);
    }
}

// The local file of the program's folder.
QByteArray localFile(const QString& name) {
    try {
        return ReadFileText(QDir(QCoreApplication::applicationDirPath()).filePath(name));
    } catch (const AppError&) {
        return {};  // a missing file leaves the text empty
    }
}

// A host record, or "" when the host cannot give it (its own message says why).
QByteArray hostRecord(const QString& record) {
    try {
        return readuvseqrecord(record, MenuFile);
    } catch (const AppError&) {
        return {};
    }
}

}  // namespace

QByteArray ReadFileText(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) throw AppError(53, QStringLiteral("File not found"));
    return f.readAll();
}

MenuRecordNames menuRecordNames(bool showTopMenu, const QString& menuSet) {
    // The menu set counts only with the top menu on: set "ABC" then gives "ABC.MENU.XML" and
    // "ABC.ACTLIST", while with the box off both names are the fixed old ones.
    if (!showTopMenu) return {QStringLiteral("OLDMENU.XML"), QStringLiteral("ACTLIST.OLD")};
    if (menuSet.isEmpty()) return {QStringLiteral("MENU.XML"), QStringLiteral("ACTLIST")};
    return {menuSet + QStringLiteral(".MENU.XML"), menuSet + QStringLiteral(".ACTLIST")};
}

QByteArray builtinLayoutText() { return resource(QStringLiteral(":/commandbar/DEFAULTMENU.XML")); }
QByteArray builtinActionListText() { return resource(QStringLiteral(":/commandbar/ACTLIST.DEFAULT")); }

void addActions(CommandBars& bars, const QVector<ActionListEntry>& actions) {
    for (const ActionListEntry& a : actions) bars.addAction({a.id, a.caption, a.tooltip, a.tooltip, a.category, a.key});
}

void buildLayout(CommandBars& bars, const BarLayout& layout) {
    for (const LayoutBar& lb : layout.bars) {
        CommandBar* bar = bars.add(lb.title, BarTop);
        bar->setBarId(lb.id);
        bar->setMenuBar(lb.menuBar);
        addControls(bars, bar, lb.controls);
    }
    bars.recalcLayout();
}

void loadBuiltinFkeyLayout(CommandBars& bars) {
    // The text is parsed before the reset, so a refusal throws while the bars still hold what they
    // had.
    const LayoutReadResult built = readBarLayout(builtinLayoutText());
    // The built-in files are part of the program: a refusal is a fault of the build.
    if (!built.layout) throw AppError(5, QStringLiteral("Built-in command bar layout: ") + built.error);
    bars.reset();
    addActions(bars, readActionList(builtinActionListText()));
    buildLayout(bars, *built.layout);
}

void LoadMenuBars() {
    EMULMAIN& e = emul();
    CommandBars& bars = *dataform().FKEYBAR;
    wireFkeybar(bars);
    // yarSettings() creates the settings form when there is none yet, so this call can build the
    // whole form.
    const QCheckBox* top = yarSettings().showtopmenu;
    const MenuRecordNames names = menuRecordNames(
        top && top->isChecked(), win1252ToString(UniDynArray(e.operatorrecord).Field(4)));

    // 1.-2. the layout text: the host's record, else the program's file
    QByteArray layoutText = hostRecord(names.layout);
    // An empty record is treated like a missing one. If the file gives nothing either, read.layout
    // stays unset and the bars are not reset.
    if (layoutText.isEmpty()) layoutText = localFile(QStringLiteral("DEFAULTMENU.XML"));
    // Checked before anything is reset: a layout that is refused leaves the bar as it is.
    LayoutReadResult read;
    if (!layoutText.isEmpty()) {
        read = readBarLayout(layoutText);
        if (!read.layout) DebugWrite("Command bar layout " + names.layout.toLatin1() + " not loaded: " + read.error.toUtf8());
    }
    // 3. reset
    if (read.layout) {
        bars.reset();
        bars.recalcLayout();
    }
    // 4.-5. the action list: the host's record, else the program's file
    QByteArray actionText = hostRecord(names.actions);
    if (actionText.isEmpty()) actionText = localFile(QStringLiteral("ACTLIST.DEFAULT"));
    // The actions are added even when the layout was refused; they then join what the bars already
    // hold.
    addActions(bars, readActionList(actionText));
    // 6. the layout
    if (read.layout) buildLayout(bars, *read.layout);
}
