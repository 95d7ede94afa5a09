#pragma once
// The Shortcuts pane: the operator's own list of host menu commands (dashcutlist) and
// the host table OPERATOR_SHORTCUTS behind it. A click runs an entry, the icon columns
// remove it or move it, a drag reorders the list, a right click on a description adds
// a typed command and a right click on one of FKEYBAR's host menu commands adds that.
// Every change goes to the table at once.
#include <QPoint>
#include <QString>
#include <QVariantList>
#include <Qt>

class CommandBarControl;
class Dataform;

// A command text split at its first ";": the menu part and the selection part ("" when
// the text holds no ";").
struct ShortcutCommand {
    QString menu;
    QString selection;
};
ShortcutCommand splitShortcutCommand(const QString& command);

// The statements on OPERATOR_SHORTCUTS, with their values in binding order.
struct ShortcutStatement {
    QString sql;
    QVariantList params;
};
// The rows of the operator whose MENU is the whole command text.
ShortcutStatement shortcutDuplicateQuery(const QString& operatorCode, const QString& command);
// A new row: Z_ID operator*command, the description and the sequence text; the host
// fills OPERATOR, MENU and SORTSEQUENCE from Z_ID.
ShortcutStatement shortcutInsert(const QString& operatorCode, const QString& command, const QString& description,
                                 int sequence);
// The rows of one entry: menu part and selection (an empty selection also matches NULL).
ShortcutStatement shortcutDelete(const QString& operatorCode, const QString& command);
ShortcutStatement shortcutRenumber(const QString& operatorCode, const QString& command, int sequence);

// First ids of FKEYBAR's host menu commands: lower ids are the bar's own commands.
inline constexpr int FirstHostMenuControlId = 1109;

// A mouse button released over dashcutlist at pos (viewport coordinates).
void dashcutlist_MouseUp(Qt::MouseButton button, QPoint pos);
// The list has moved dragged entries: stores the new order.
void dashcutlist_dragdropcompleted();
// The right mouse button on a control of FKEYBAR.
void FKEYBAR_CONTROLRBUTTON(CommandBarControl* control);

// Wires dashcutlist's clicks and drags and FKEYBAR's right clicks.
void connectShortcutsPane(Dataform& d);
