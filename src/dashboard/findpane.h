#pragma once
// The Find and History panes: a click on a found entry or a history entry runs it on
// the host and hands the screen back to it; Findbar's "Search" asks the host to search
// its menus for the find box's text.
#include <QPoint>
#include <QSizeF>
#include <QString>
#include <Qt>

class Dataform;

// A mouse button released over dashfindlist or dashhistlist (viewport coordinates).
void dashfindlist_MouseUp(Qt::MouseButton button, QPoint pos);
void dashhistlist_MouseUp(Qt::MouseButton button, QPoint pos);
// A control of Findbar.
void Findbar_Execute(const QString& caption);

// The list sizes in twips when their boxes are resized; what a rule leaves alone stays
// list's.
QSizeF findListResize(QSizeF box, QSizeF list);
QSizeF histListResize(QSizeF box, QSizeF list);

// Makes dashfindlist and dashhistlist with their boxes' resize handlers and wires
// their clicks and Findbar's controls.
void buildFindPanes(Dataform& d);
