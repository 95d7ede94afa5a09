#pragma once
// Loading FKEYBAR's layout and action list: from the host's SCREEN.MENU.XML for the
// operator's menu set, else from the files in the program's folder, else the built-in
// layout stays.
#include <QByteArray>
#include <QString>

class CommandBars;
struct BarLayout;
struct ActionListEntry;

void LoadMenuBars();

// The whole content of a local file as bytes; throws AppError 53 when it cannot be read.
QByteArray ReadFileText(const QString& path);

// The records of SCREEN.MENU.XML for the "Show Top Menu" box and the operator's menu set.
struct MenuRecordNames {
    QString layout;
    QString actions;
};
MenuRecordNames menuRecordNames(bool showTopMenu, const QString& menuSet);

// The built-in layout and action list, compiled into the program (the same bytes as
// DEFAULTMENU.XML and ACTLIST.DEFAULT beside it).
QByteArray builtinLayoutText();
QByteArray builtinActionListText();

// Resets FKEYBAR and gives it the built-in actions and layout: bar 1 the function keys
// (id 1), bar 2 the shifted keys (id 1030), bar 3 the menu (id 1038).
void loadBuiltinFkeyLayout(CommandBars& bars);
// Adds the actions of a list (a control with an action's id shows its caption and tooltip).
void addActions(CommandBars& bars, const QVector<ActionListEntry>& actions);
// Adds the layout's bars and controls after what the bars hold.
void buildLayout(CommandBars& bars, const BarLayout& layout);
