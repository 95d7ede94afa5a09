#pragma once
// Fields of the shared state block that this subsystem owns, beyond the start-up
// values in core/state/appstate.h. Plain Qt Core types only: every subsystem includes this.
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <array>

class AxisChart;
class PieChart;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;

// The Tasks pane's entry row (made with the pane's box).
struct TaskPane {
    QPushButton* taskadd = nullptr;
    QDateEdit* taskcalendar = nullptr;
    QComboBox* tasktime = nullptr;
    QLineEdit* tasktext = nullptr;
};

// A record of the find list dashfindlist: three items; a click on a row sends item 0's
// text and CR to the host.
struct FindItem {
    QByteArray text;
    QByteArray tooltip;
    int icon = 0;  // 0: none
};
using FindRecord = std::array<FindItem, 3>;

struct DashboardState {
    // Pane ids of the find, tasks and charts panes: 3, 4, 5 with the menu pane's
    // layout, 4, 5, 3 without it; written only by the layout at start.
    int dockfindid = 0;
    int docktaskid = 0;
    int dockchartsid = 0;
    // The Tasks pane's entry row, and the row its editor shows (999: a new task).
    TaskPane taskpane;
    int taskrow = 0;
    // The chart each of the three chart frames shows, by kind.
    QPointer<AxisChart> chartaxis[3];
    QPointer<PieChart> chartpie[3];
    // The host's last find answer, byte for byte.
    QList<FindRecord> findrecords;
};
