#pragma once
// Helpers shared by the dashboard's own files.
#include <QPoint>
#include <QSizeF>
#include <QString>

class Operation;
class QCheckBox;
class QRadioButton;
class QWidget;
class ReportList;

namespace dash {
// A Show on Startup box: 0 unchecked, 1 checked, 2 grayed (missing: 0).
int boxValue(const QCheckBox* box);
bool radioOn(const QRadioButton* r);
// The parent of a pane box's list: its area below the command bars, else the box.
QWidget* listParent(QWidget* box);
// Where a click on a dashboard list lands: the row and item under pos; both -1 when the
// click is on no row of the list or, with atMenu, when the host is not at its menu.
struct ListClick {
    int row = -1;
    int itemIndex = -1;
    explicit operator bool() const { return row >= 0; }
};
ListClick listClick(const ReportList* list, QPoint pos, bool atMenu);
// The panes the Show on Startup boxes name (tasks, charts, find, keys, history,
// shortcuts): each opened and selected when its box is checked, else closed, one step of
// op each (AppError 91 for a pane not looked up). False when op has ended.
bool showStartupPanes(Operation& op);
// Fits a list into its pane box as the appearance set-up does (the menu, shortcut,
// find, task, history, key and session lists).
void fitList(ReportList* list);
enum class Fit { Menu, Shortcuts, Find, Tasks, History, Keys, Sessions };
// The list's size in twips for its box's size; what a rule leaves alone stays list's.
QSizeF fitTwips(Fit which, QSizeF box, QSizeF list);
// The first step of dashload (every call): the start line, the status text, a turn of
// the event loop.
void loadStart();
// The data load of dashload (every call, after the layout): the ODBC check, the
// operator code, the host version and the sections.
void loadData(int dashrefresh);
// Hands the browser its start page.
void browserStartPage(QWidget* browser, const QString& url);
}  // namespace dash
