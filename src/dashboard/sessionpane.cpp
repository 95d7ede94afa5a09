/*
 * Finds the dock around dashsession by climbing its parents and, when there is none, builds one,
 * docked right and hidden. Later calls find that dock, since setWidget makes it an ancestor of
 * dashsession.
 */
#include "dashboard/sessionpane.h"

#include "shell/dataform.h"

#include <QDockWidget>
#include <QMainWindow>

QDockWidget* sessionManagerPane() {
    Dataform& d = dataform();
    for (QWidget* w = d.dashsession; w; w = w->parentWidget())
        if (auto* dock = qobject_cast<QDockWidget*>(w)) return dock;
    auto* dock = new QDockWidget(QStringLiteral("Kez Session Manager"), d.DockingPane1);
    dock->setObjectName(QStringLiteral("docksessions"));
    dock->setProperty("paneId", SessionManagerPaneId);
    dock->setWidget(d.dashsession);
    d.dashsession->show();
    d.DockingPane1->addDockWidget(Qt::RightDockWidgetArea, dock);
    dock->hide();
    return dock;
}
