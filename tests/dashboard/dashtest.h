#pragma once
// The dashboard's fixture: settings written before Dataform loads (its load lays the
// panes out), the frame shown at a fixed size so Qt lays the panes out as well.
#include "support/loopbackhost.h"
#include "support/shellfixture.h"

#include <QMap>
#include <QString>

class DockPane;
class DockManager;

struct DashSettings {
    int showmenupane = 1;
    int task = 1, chart = 1, find = 1, key = 1, history = 1, shortcuts = 1;
    QString menuRadio = QStringLiteral("menudefault");  // menudefault, finddefault, histdefault or ""
    QString kezRadio = QStringLiteral("keydefault");    // keydefault, chartdefault, taskdefault or ""
};

class DashTest : public ShellTest {
protected:
    void SetUp() override;
    // Writes the settings, sets the radios and loads Dataform in a shown frame.
    void start(const DashSettings& s = {});
    // Sets the Show on Startup boxes and radios of the settings form (after the load).
    void setBoxes(const DashSettings& s);
    DockManager& manager();
    DockPane* pane(int id);
    // Ids of the pane's tab group, sorted.
    QList<int> group(int id);
    // Id of the shown tab of the pane's group (0 when closed).
    int current(int id);
    // Lets Qt lay the panes out.
    void settle();
};

// Dataform loaded with the dashboard on, session 1 linked to a loopback host in GUI mode,
// a host menu shown (MENUSON): what the panes send arrives at host.
class MenuScreenTest : public DashTest {
protected:
    void SetUp() override;
    LoopbackHost host;
};
