// The Shortcuts pane's actions and the host table OPERATOR_SHORTCUTS: additions from a
// typed text, the menu pane's star and FKEYBAR's right click; runs, removals, moves and
// drags. Each action opens one connection with the dashboard's login, binds every value
// as text and closes it; the list changes first, the table after.
#include "dashboard/dashboard.h"
#include "dashboard/dashdata.h"
#include "dashboard/dashinternal.h"
#include "dashboard/dashpanes.h"
#include "dashboard/menupane.h"
#include "dashboard/shortcuts.h"

#include "core/emulmain.h"
#include "core/errors.h"
#include "core/prompter.h"
#include "core/text8bit.h"
#include "core/vb.h"
#include "hostdb/hostdb.h"
#include "link/senddata.h"
#include "platform/commandbars/commandbars.h"
#include "platform/docking/dockmanager.h"
#include "platform/odbc/odbcworker.h"
#include "platform/reportlist/reportlist.h"
#include "shell/dataform.h"

namespace {

// Positions of the items within a list record. They serve both to read a record's texts and to
// tell which column a click hit, so the order must match the records that addShortcutRecord
// builds.
enum CutItem { CommandItem = 0, DescriptionItem = 1, RemoveItem = 2, UpItem = 3, DownItem = 4 };

// Upper limit on the characters taken from a control's parameter after its kind letter; anything
// beyond is cut off.
constexpr int CommandBarParameterMax = 99;

const QString AlreadyListed = QStringLiteral("Item is already on your shortcut list");

// The selection test of the removal and the renumbering: an empty selection is a row
// whose MENU_SEL is empty or NULL.
QString selectionMatch(const QString& selection) {
    // Both forms hold exactly one placeholder, so callers bind the selection as the last value in
    // either case. The leading AND means the text can only follow an existing condition.
    return selection.isEmpty() ? QStringLiteral(" AND (MENU_SEL = ? OR MENU_SEL IS NULL)")
                               : QStringLiteral(" AND MENU_SEL = ?");
}

// A value bound as text: Qt binds a null string as NULL, so an empty one goes as "".
QString boundText(const QString& s) { return s.isNull() ? QStringLiteral("") : s; }

ReportList* cutList() { return dataform().dashcutlist; }

// An item the record lacks reads as an empty text, so callers need no null test.
QString itemText(const ReportRecord& r, int item) {
    const ReportItem* it = r.itemAt(item);
    return it ? it->value.toString() : QString();
}

// A false result means the step failed and the caller must leave at once, since the following
// steps build on this one.
bool execute(Operation& op, OdbcConnection& c, const ShortcutStatement& s) {
    return op.step([&] { c.exec(s.sql, s.params); });
}

bool openConnection(Operation& op, OdbcConnection& c) {
    return op.step([&] { c.open(DashConnectionString()); });
}

// Stores the list's order: SEQUENCE p for the entry at position p.
bool renumber(Operation& op, OdbcConnection& c) {
    // The order comes from the records themselves, so the list must already be in its new order.
    // With entries A, B and C the updates store 0, 1 and 2. The first failed update ends the loop,
    // and the caller then skips its closing steps.
    const std::vector<ReportRecord>& records = cutList()->records().records;
    const QString code = emul().operatorcode;
    for (size_t p = 0; p < records.size(); ++p)
        if (!execute(op, c, shortcutRenumber(code, itemText(records[p], CommandItem), int(p)))) return false;
    return true;
}

enum class AddFrom { Typed, MenuPane, CommandBar };

// Adds an entry to the list and the table: the duplicate check, the record, the row
// (its SEQUENCE is the new record's index), the message. A typed entry brings the
// Shortcuts pane forward.
void addShortcut(Operation& op, const QString& command, const QString& description, AddFrom from) {
    EMULMAIN& e = emul();
    if (command.isEmpty()) {
        // A row without a command would be dropped by the next load.
        op.step([&] {
            MsgBox(description + QStringLiteral(" cannot be added to your shortcut list: it has no menu command."),
                   vbOKOnly);
        });
        return;
    }
    // The check, the connection and the duplicate query all come before the list is touched, so a
    // failure or a refusal up to here leaves the pane as it was.
    if (!op.step([&] { Checkodbc(e.reportsfolder); })) return;
    OdbcConnection c;
    if (!openConnection(op, c)) return;
    bool listed = false;
    // The duplicate test asks the table rather than the pane, and any returned row counts. The
    // flag is set inside the step and tested outside, because a return in the lambda would leave
    // only the lambda.
    if (!op.step([&] {
            const ShortcutStatement s = shortcutDuplicateQuery(e.operatorcode, command);
            listed = !c.query(s.sql, s.params).rows.isEmpty();
        }))
        return;
    if (listed) {
        op.step([] { MsgBox(AlreadyListed, vbOKOnly); });
        return;
    }
    ReportList* list = cutList();
    int sequence = 0;
    if (!op.steps({
            [&] {
                addShortcutRecord(*list, command, description, false);
                // Read after the record was added, so the count includes it: a list that held 4
                // records now counts 5, and the new entry gets sequence 4, the same zero-based
                // numbering that renumber stores.
                sequence = list->records().recordCount() - 1;
            },
            [&] { list->populate(); },
        }))
        return;
    if (!execute(op, c, shortcutInsert(e.operatorcode, command, description, sequence))) return;
    if (!op.steps({
            [&] { MsgBox(description + QStringLiteral(" has been added to your shortcut list."), vbOKOnly); },
            [&] { c.close(); },
        }))
        return;
    if (from == AddFrom::Typed)
        op.step([] {
            DashPanes& v = dashPanes();
            v.dockshortcuts = findPane(ShortcutsPaneId);
            // Thrown inside the step, so a pane that cannot be found goes through the operation's
            // error handling instead of leading to a null dereference in the next line.
            if (!v.dockshortcuts) throw AppError(91);
            v.dockshortcuts->select();
        });
}

void addTyped(Operation& op) {
    QString text;
    if (!op.step([&] { text = InputBox(QStringLiteral("Enter Text")); })) return;
    // Cancelling and confirming an empty box look the same here, and both end without a message.
    if (text.isEmpty()) return;
    const qsizetype dot = text.indexOf(u'.');
    // Everything up to and including the first dot is dropped: "4. Orders" becomes " Orders". The
    // command is then trimmed to "Orders---", while the description keeps its blank as "
    // Orders---". Later dots stay in the text.
    if (dot >= 0) text = text.mid(dot + 1);
    addShortcut(op, TrimBlanks(text) + QStringLiteral("---"), text + QStringLiteral("---"), AddFrom::Typed);
}

void runEntry(Operation& op, int row) {
    // The command goes out in Windows-1252 with a carriage return behind it. The focus moves to
    // the host fields only if sending succeeded.
    if (!op.step([&] { senddata(stringToWin1252(cutList()->text(row, CommandItem)) + '\r'); })) return;
    focusHostFields(op);
}

void removeEntry(Operation& op, int row) {
    ReportList* list = cutList();
    std::vector<ReportRecord>& records = list->records().records;
    // The clicked row is translated to a record index first, because the vector is addressed by
    // record and not by row.
    const int record = list->recordOfRow(row);
    QString description, command;
    // Both texts are copied before the erase, as the record is gone when the delete statement and
    // the message need them. The checked at() also throws on an index outside the vector, inside
    // the step and before anything is erased.
    if (!op.step([&] {
            description = itemText(records.at(size_t(record)), DescriptionItem);
            command = itemText(records.at(size_t(record)), CommandItem);
        }))
        return;
    if (!op.steps({[&] { records.erase(records.begin() + record); }, [&] { list->populate(); }})) return;
    if (!op.step([] { Checkodbc(emul().reportsfolder); })) return;
    OdbcConnection c;
    if (!openConnection(op, c)) return;
    if (!execute(op, c, shortcutDelete(emul().operatorcode, command))) return;
    // Closes the gap the removal left: taking out position 1 of 0 to 3 leaves three entries,
    // stored again as 0, 1 and 2.
    if (!renumber(op, c)) return;
    op.steps({
        [&] { c.close(); },
        [&] { list->populate(); },
        [&] { MsgBox(description + QStringLiteral(" has been removed from your Shortcut list."), vbOKOnly); },
        [] { dashSetup(); },
    });
}

// Moves the entry at row one place up (-1) or down (+1) and stores the order.
void moveEntry(Operation& op, int row, int step) {
    ReportList* list = cutList();
    // One-based position, so it can be compared with 1 for the top and with the row count for the
    // bottom. Either limit ends with a message before a connection is opened.
    const int n = row + 1;
    if (step < 0 && n == 1) {
        op.step([] { MsgBox(QStringLiteral("This item is at the top."), vbOKOnly); });
        return;
    }
    if (step > 0 && n == list->rowCount()) {
        op.step([] { MsgBox(QStringLiteral("This item is at the bottom."), vbOKOnly); });
        return;
    }
    if (!op.steps({
            [&] {
                std::vector<ReportRecord>& records = list->records().records;
                const int record = list->recordOfRow(row);
                // The record is moved out before its slot is erased, and the insert position
                // applies to the shortened vector. Moving C down in A, B, C, D erases index 2,
                // leaving A, B, D, and inserts at 3, giving A, B, D, C. Moving it up inserts at 1,
                // giving A, C, B, D.
                ReportRecord moved = std::move(records.at(size_t(record)));
                records.erase(records.begin() + record);
                records.insert(records.begin() + (row + step), std::move(moved));
            },
            [&] { list->populate(); },
        }))
        return;
    OdbcConnection c;
    if (!openConnection(op, c) || !renumber(op, c)) return;
    op.steps({[&] { c.close(); }, [&] { list->populate(); }});
}

}  // namespace

ShortcutCommand splitShortcutCommand(const QString& command) {
    const qsizetype semi = command.indexOf(u';');
    if (semi < 0) return {command, QString()};
    // Only the first semicolon cuts, so "A;B;C" gives menu "A" and selection "B;C".
    return {command.left(semi), command.mid(semi + 1)};
}

ShortcutStatement shortcutDuplicateQuery(const QString& operatorCode, const QString& command) {
    return {QStringLiteral("SELECT * FROM  OPERATOR_SHORTCUTS WHERE OPERATOR = ? AND MENU = ?"), {boundText(operatorCode), boundText(command)}};
}

ShortcutStatement shortcutInsert(const QString& operatorCode, const QString& command, const QString& description,
                                 int sequence) {
    // Operator "X1" and command "ORD;5" give the key "X1*ORD;5". The star keeps the joined text
    // from ever being null, so it needs no boundText. The sequence is bound as text like the other
    // values.
    return {QStringLiteral("INSERT INTO  OPERATOR_SHORTCUTS (Z_ID, DESCRIPTION, SEQUENCE) VALUES (?, ?, ?)"),
            {QString(operatorCode + u'*' + command), boundText(description), QString::number(sequence)}};
}

ShortcutStatement shortcutDelete(const QString& operatorCode, const QString& command) {
    const ShortcutCommand c = splitShortcutCommand(command);
    // The values must follow the placeholders from left to right; the selection comes last because
    // selectionMatch appends its condition at the end.
    return {QStringLiteral("DELETE FROM  OPERATOR_SHORTCUTS WHERE OPERATOR = ? AND MENU = ?") + selectionMatch(c.selection),
            {boundText(operatorCode), boundText(c.menu), boundText(c.selection)}};
}

ShortcutStatement shortcutRenumber(const QString& operatorCode, const QString& command, int sequence) {
    const ShortcutCommand c = splitShortcutCommand(command);
    // The new sequence is bound first, since SET stands before WHERE; the other values keep the
    // order of the delete.
    return {QStringLiteral("UPDATE OPERATOR_SHORTCUTS SET SEQUENCE = ? WHERE OPERATOR = ? AND MENU = ?") +
                selectionMatch(c.selection),
            {QString::number(sequence), boundText(operatorCode), boundText(c.menu), boundText(c.selection)}};
}

void addMenuShortcut(const QString& key, const QString& description) {
    Operation op(QStringLiteral("dashmenu_MouseUp"));
    addShortcut(op, key, description, AddFrom::MenuPane);
}

void dashcutlist_MouseUp(Qt::MouseButton button, QPoint pos) {
    if (!dataformLoaded()) return;
    ReportList* list = cutList();
    const dash::ListClick hit = dash::listClick(list, pos, true);
    if (!hit) return;
    Operation op(QStringLiteral("dashcutlist_MouseUp"));
    // The Operation is created only after a real hit, so clicks beside the entries end without
    // one. The description column tells the buttons apart, while the remove and move columns react
    // to whichever button was released.
    switch (hit.itemIndex) {
    case DescriptionItem:
        if (button == Qt::RightButton) addTyped(op);
        else if (button == Qt::LeftButton) runEntry(op, hit.row);
        return;
    case RemoveItem: removeEntry(op, hit.row); return;
    case UpItem: moveEntry(op, hit.row, -1); return;
    case DownItem: moveEntry(op, hit.row, +1); return;
    default: return;
    }
}

void dashcutlist_dragdropcompleted() {
    if (!dataformLoaded()) return;
    Operation op(QStringLiteral("dashcutlist_dragdropcompleted"));
    OdbcConnection c;
    // The list already shows the dragged order, so only the table has to catch up. No record is
    // moved here.
    if (!openConnection(op, c) || !renumber(op, c)) return;
    op.steps({[&] { c.close(); }, [] { cutList()->populate(); }});
}

void FKEYBAR_CONTROLRBUTTON(CommandBarControl* control) {
    // The bar's own commands have lower ids and are passed over silently, as is a click that comes
    // while Dataform is not loaded.
    if (!control || control->id() < FirstHostMenuControlId || !dataformLoaded()) return;
    Operation op(QStringLiteral("FKEYBAR_CONTROLRBUTTON"));
    // The parameter's first character is the command's kind letter.
    addShortcut(op, control->parameter().mid(1, CommandBarParameterMax), control->caption(), AddFrom::CommandBar);
}

void connectShortcutsPane(Dataform& d) {
    // The receiving object is the widget itself, so the connection ends with it. Each call
    // connects anew: wiring the same Dataform twice would make every click run its action twice.
    QObject::connect(d.dashcutlist, &ReportList::mouseUp, d.dashcutlist,
                     [](Qt::MouseButton b, QPoint p) { dashcutlist_MouseUp(b, p); });
    d.dashcutlist->onRowsReordered = [](int, int) { dashcutlist_dragdropcompleted(); };
    // FKEYBAR may be null, in which case only the list is wired.
    if (d.FKEYBAR)
        QObject::connect(d.FKEYBAR, &CommandBars::controlRightClicked, d.FKEYBAR,
                         [](CommandBarControl* c) { FKEYBAR_CONTROLRBUTTON(c); });
}
