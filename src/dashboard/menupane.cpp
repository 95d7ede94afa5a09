// The menu pane: DisplayMenuForm fills dashmenu from the host menu lines; a click on
// an entry or a button of Menubar answers the host's menu.
#include "dashboard/dashboard.h"
#include "dashboard/dashinternal.h"
#include "dashboard/menupane.h"

#include "commandbar/commandchecks.h"
#include "commandbar/widgetcolors.h"
#include "commandbar/yarsettings.h"
#include "commands/wordprocessor.h"
#include "core/configvalues.h"
#include "core/debuglog.h"
#include "core/emulmain.h"
#include "core/errors.h"
#include "core/hooks.h"
#include "core/prompter.h"
#include "core/text8bit.h"
#include "link/kezlogin.h"
#include "link/senddata.h"
#include "link/session.h"
#include "link/shortcuts.h"
#include "platform/commandbars/commandbars.h"
#include "platform/reportlist/reportlist.h"
#include "screen/forms.h"
#include "screen/screen.h"
#include "shell/dataform.h"
#include "shell/kez.h"
#include "terminal/terminal.h"

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTextEdit>
#include <QTimer>

namespace {

// Shows the host's menu as rows of dashmenu and turns clicks and Menubar buttons into answers to
// the host. DisplayMenuForm is the entry point: with the dashboard on it fills the list through
// fillMenuList, menuPaneEntry and addRow, then resets the input fields, caption and timers and
// shows the dashboard. dashmenu_MouseUp picks what to send from the clicked column, and from the
// help pointer that Menubar_Execute may have raised. connectMenuPane has to run once the list
// exists, or no click arrives.
constexpr int NumbersOnMenus = 1078;  // "Display Numbers on Menus"

// The column order is shared by addRow, which fills the cells, and dashmenu_MouseUp, which reads
// them and decides by column, so the two must change together.
enum MenuItem { KeyItem = 0, KindItem = 1, TextItem = 2, StarItem = 3, HelpItem = 4 };

// True exactly while this code has an override cursor pushed. Set and clear it together with the
// cursor.
bool helpPointer = false;

// Override cursors form a stack in Qt, so the guard keeps this from popping a cursor that
// something else pushed.
void endHelpMode() {
    if (!helpPointer) return;
    helpPointer = false;
    QApplication::restoreOverrideCursor();
}

QColor alternateColour() {
    yarsettings& ys = yarSettings();
    if (!ys.ActiveDashcoloralt) throw AppError(91);
    return backColor(ys.ActiveDashcoloralt);
}

void addRow(ReportList* list, const MenuPaneEntry& m) {
    ReportRecord& r = list->addRecord();
    r.item(KeyItem).value = m.key;
    ReportItem& kind = r.item(KindItem);
    if (m.kind == 1) {
        kind.value = QStringLiteral("P");
        kind.icon = 0;
        kind.tooltip = QStringLiteral("Print");
    } else if (m.kind == 2) {
        kind.value = QStringLiteral("M");
        kind.icon = 1;
        kind.tooltip = QStringLiteral("Open Menu");
    } else {
        // Other kinds show neither letter nor tooltip. A click on this cell then acts like one on
        // the text, since dashmenu_MouseUp looks only for "P" here.
        kind.value = QString();
    }
    kind.back = alternateColour();
    ReportItem& text = r.item(TextItem);
    text.value = m.text;
    text.tooltip = m.text;
    ReportItem& star = r.item(StarItem);
    star.value = QString();
    star.tooltip = QStringLiteral("Add to Shortcuts");
    star.icon = 3;
    star.back = alternateColour();
    ReportItem& help = r.item(HelpItem);
    help.value = QString();
    help.tooltip = QStringLiteral("Click for help on this Menu Item");
    help.icon = 2;
    help.back = alternateColour();
}

void fillMenuList(Operation& op, ReportList* list) {
    EMULMAIN& e = emul();
    if (!op.step([&] { list->clearRecords(); })) return;
    bool numbers = false;
    if (!op.step([&] { numbers = commandChecked(NumbersOnMenus); })) return;
    // The cap keeps the index n - 1 below MenuLineEntries whatever count the host gave; a count of
    // 0 or less leaves the list empty.
    const int count = std::min(e.menucount, MenuLineEntries);
    for (int n = 1; n <= count; ++n) {
        std::optional<MenuPaneEntry> m;
        if (!op.step([&] { m = menuPaneEntry(e.menulines[size_t(n - 1)], numbers); })) return;
        if (!m) continue;
        if (!op.step([&] { addRow(list, *m); })) return;
    }
}

// Joins five parts with dashes. An empty part keeps its place, so a screen number outside
// screennames leaves two dashes side by side.
QString menuCaption() {
    EMULMAIN& e = emul();
    const int s = e.screennumber;
    const QString slot = s >= 0 && s < int(e.screennames.size()) ? win1252ToString(e.screennames[size_t(s)]) : QString();
    return QStringList{getname(e.sessionnumber), win1252ToString(e.captiontext), e.account, slot, e.hostsession}
        .join(u'-');
}

// Saves the unattended set-up as a profile with a desktop entry that starts it.
void saveAutoProfile(Operation& op) {
    EMULMAIN& e = emul();
    const QString name = e.autoaccount + u'-' + e.autousername;
    if (cleanProfileName(name) != name) {
        // The name becomes a settings section, a file name and an Exec argument.
        DebugWrite("DisplayMenuForm: profile not saved, unclean name <<" + stringToWin1252(name) + ">>");
        return;
    }
    // The profile name and the ticked saveuser box are set before saveConfig runs, and the message
    // comes last, after the configuration and the shortcut steps.
    op.steps({
        [&] { e.profilename = name; },
        [&] {
            if (QCheckBox* box = kezLogin().saveuser) box->setChecked(true);
        },
        [&] { hook::saveConfig(); },
        [&] {
            const QString target = QCoreApplication::applicationFilePath();
            // The leading space separates the profile name from the program path in the start
            // command.
            CreateShortcut(sessionShortcutPath(name), target, QCoreApplication::applicationDirPath(),
                           QStringLiteral(" ") + name, target, 0, 5);
        },
        [&] { MsgBox(QStringLiteral("Configuration ") + name + QStringLiteral(" has been saved. "), vbOKOnly); },
    });
}

// Each answer to the host ends in a carriage return; callers pass the text without it.
void send(const QByteArray& text) { senddata(text + '\r'); }

}  // namespace

std::optional<MenuPaneEntry> menuPaneEntry(const QByteArray& line, bool numbersOn) {
    if (line.trimmed().isEmpty()) return std::nullopt;
    const MenuLine m = MenuLine::parse(line);
    if (m.flag == 0) return std::nullopt;
    // The first three bytes of the entry are its number part. With numbers off, "12.Orders"
    // becomes "Orders"; with numbers on it stays whole, but only for flag 1. An entry shorter than
    // three bytes gives an empty text, not an error.
    const QByteArray text = numbersOn && m.flag == 1 ? m.entry : m.entry.mid(3);
    return MenuPaneEntry{win1252ToString(m.key), m.kind, win1252ToString(text).trimmed()};
}

bool menuHelpMode() { return helpPointer; }

void DisplayMenuForm() {
    EMULMAIN& e = emul();
    // Set before the early return, so it takes effect even when no menu is shown.
    e.fieldpending = 1;
    if (!e.MENUSON || !dataformLoaded()) return;
    Dataform& d = dataform();
    Operation op(QStringLiteral("DisplayMenuForm"));
    const bool dashOn = e.dashdefault == 1;
    if (!op.step([&] { e.rowheight = 0.9; })) return;
    // With the dashboard off, the menu list is not refilled; the form's boxes and YarContext are
    // hidden instead.
    if (!dashOn) {
        for (int i = 1; i <= d.box.ubound(); ++i)
            if (!op.step([&] {
                    // made can give null for an index, so the pointer is tested before use.
                    if (QWidget* w = d.box.made(i); w && w->isVisible()) w->hide();
                }))
                return;
        if (!op.step([&] { d.YarContext->hide(); })) return;
        if (!op.step([&] {
                // Empties the entries past the current count, which may hold lines of an earlier,
                // longer menu. With a count of 3, indexes 3 and up are cleared; max keeps a
                // negative count from indexing before the start.
                for (int i = std::max(e.menucount, 0); i < MenuLineEntries; ++i) e.menulines[size_t(i)].clear();
            }))
            return;
    } else {
        fillMenuList(op, d.dashmenu);
        // fillMenuList returns nothing, so a failure inside it shows only in the operation's
        // state.
        if (op.ended()) return;
    }
    if (!op.steps({
            [&] { d.dashmenu->populate(); },
            [&] { e.fieldpending = 1; },
            [&] { d.setWindowTitle(menuCaption()); },
            [&] { parkInputField(d.datainput); },
            [&] { parkInputField(d.dateinput); },
            [&] { d.wpdatainput->setEnabled(false); },
            [&] {
                if (e.MENUSON && dashOn) Dashboardshow();
            },
            [&] { d.unsetCursor(); },
            [&] { e.shownscreen = e.screennumber; },
            [&] { d.dropdata->hide(); },
            [&] { d.droptimer->stop(); },
            [&] {
                if (!dashOn) return;
                // Dashboardshow enables this box only when the menu pane is the default or is set
                // to show; here it is enabled for every startup choice.
                d.dashinput->setEnabled(true);
                Dashboardshow();
            },
            [&] {
                if (kezLoaded()) kez().setMessage(QStringLiteral("Operator:") + e.operatorref + QStringLiteral(" Ready."));
            },
            [&] {
                if (kezLoaded()) kez().endBusy();
            },
        }))
        return;
    // Reached only when all the steps above succeeded, and only for an unattended set-up, which
    // has autoaccount filled.
    if (!e.autoaccount.isEmpty()) saveAutoProfile(op);
}

// The tests run in order of priority: help mode, print, star, help, then the plain answer. Only
// the last insists on the left button, so the others respond to any button listClick accepts.
void dashmenu_MouseUp(Qt::MouseButton button, QPoint pos) {
    if (!dataformLoaded()) return;
    Dataform& d = dataform();
    ReportList* list = d.dashmenu;
    const dash::ListClick hit = dash::listClick(list, pos, true);
    if (!hit) return;
    // List rows count from 0 and the numbers sent from 1, so row 4 is sent as 5.
    const int n = hit.row + 1;
    const QByteArray number = QByteArray::number(n);
    Operation op(QStringLiteral("dashmenu_MouseUp"));
    // In help mode a click on any column asks for help. The pointer is taken down before sending,
    // so one click uses the mode up.
    if (helpPointer) {
        op.steps({[] { endHelpMode(); }, [&] { send('^' + number); }});
        return;
    }
    // Only a print entry's kind cell gets here; row 2 sends "%3", and then the dashboard makes way
    // for the application pane.
    if (hit.itemIndex == KindItem && list->text(hit.row, KindItem) == QStringLiteral("P")) {
        op.steps({[&] { send('%' + number); }, [] { DashboardHide(); }});
        return;
    }
    if (hit.itemIndex == StarItem) {
        op.step([&] {
            QString description = list->text(hit.row, TextItem);
            // The text up to the first dot is dropped, so a number shown with the entry stays out
            // of the shortcut: "3.Orders" is stored as "Orders". Without a dot the text is used
            // whole.
            const qsizetype dot = description.indexOf(u'.');
            if (dot >= 0) description = description.mid(dot + 1);
            addMenuShortcut(list->text(hit.row, KeyItem), description);
        });
        return;
    }
    if (hit.itemIndex == HelpItem) {
        op.step([&] { send('?' + number); });
        return;
    }
    if (button != Qt::LeftButton) return;
    if (!op.step([&] { send(number); })) return;
    focusHostFields(op);
}

bool focusHostFields(Operation& op) {
    // Nothing to focus counts as success, so callers can go on.
    if (!emul().MENUSON || !dataformLoaded()) return true;
    Dataform& d = dataform();
    for (QWidget* w : {static_cast<QWidget*>(d.datainput), static_cast<QWidget*>(d.dateinput),
                       static_cast<QWidget*>(d.wpdatainput)})
        if (!op.step([&] {
                if (w->isEnabled()) w->setFocus();
            }))
            return false;
    return true;
}

void Menubar_Execute(const QString& caption) {
    if (caption == QStringLiteral("Home")) {
        send("HOME");
    } else if (caption == QStringLiteral("Back")) {
        // While the word processing field is enabled, wpBackRule gets the setting of key 8 and the
        // key press as a callback, in place of a direct press.
        QTextEdit* wp = dataformLoaded() ? dataform().wpdatainput : nullptr;
        if (wp && wp->isEnabled())
            wpBackRule(emul().fkeydefault[8], [] { FunctionKeyPressed(8); });
        else
            FunctionKeyPressed(8);
    } else if (caption == QStringLiteral("Help")) {
        // A second press must not push another cursor, because endHelpMode restores just one.
        if (helpPointer) return;
        helpPointer = true;
        QApplication::setOverrideCursor(Qt::WhatsThisCursor);
    }
}

void connectMenuPane(Dataform& d) {
    QObject::connect(d.dashmenu, &ReportList::mouseUp, d.dashmenu,
                     [](Qt::MouseButton b, QPoint p) { dashmenu_MouseUp(b, p); });
    // Menubar may be absent, and then only the list's clicks are wired.
    if (d.Menubar)
        QObject::connect(d.Menubar, &CommandBars::execute, d.Menubar,
                         [](CommandBarControl* c) { Menubar_Execute(c ? c->caption() : QString()); });
}
