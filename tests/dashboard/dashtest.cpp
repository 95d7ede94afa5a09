/*
 * Brings up the frame and Dataform with a chosen set of panes and answers questions about the
 * docking layout by pane id. The settings must be stored before the first dataform() call, because
 * its load reads them. After that, events are pumped so that geometry can be tested. The menu
 * fixture builds on this and adds a linked loopback host.
 */
#include "dashtest.h"

#include "commandbar/yarsettings.h"
#include "core/emulmain.h"
#include "core/settings.h"
#include "platform/docking/dockmanager.h"
#include "shell/dataform.h"
#include "shell/kez.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QMdiSubWindow>
#include <QRadioButton>

void DashTest::SetUp() {
    ShellTest::SetUp();
}

void DashTest::setBoxes(const DashSettings& s) {
    yarsettings& ys = yarSettings();
    // 0 clears the box, 1 checks it and 2 shows it partially checked. Tristate goes off again for
    // 0 and 1, so a later click cannot reach the partial state.
    auto set = [](QCheckBox* b, int v) {
        b->setTristate(v == 2);
        b->setCheckState(v == 0 ? Qt::Unchecked : v == 1 ? Qt::Checked : Qt::PartiallyChecked);
    };
    set(ys.showmenupane, s.showmenupane);
    set(ys.taskpane, s.task);
    set(ys.chartpane, s.chart);
    set(ys.findpane, s.find);
    set(ys.keypane, s.key);
    set(ys.historypane, s.history);
    set(ys.shortpane, s.shortcuts);
    // The radios are matched by object name, one wanted name for each of the two choices.
    for (QRadioButton* r : {ys.menudefault, ys.finddefault, ys.histdefault, ys.chartdefault, ys.keydefault, ys.taskdefault})
        r->setChecked(r->objectName() == s.menuRadio || r->objectName() == s.kezRadio);
}

void DashTest::start(const DashSettings& s) {
    setting(QStringLiteral("ShowMenuPane"), s.showmenupane);
    setting(QStringLiteral("showtaskpane"), s.task);
    setting(QStringLiteral("showchartpane"), s.chart);
    setting(QStringLiteral("showfindpane"), s.find);
    setting(QStringLiteral("showkeypane"), s.key);
    setting(QStringLiteral("showhistorypane"), s.history);
    setting(QStringLiteral("showshortpane"), s.shortcuts);
    setBoxes(s);  // the radios; the load reads the boxes from the settings again
    kez().show();
    kez().resize(1600, 1000);
    Dataform& d = dataform();
    d.subWindow()->showMaximized();
    settle();
}

void DashTest::settle() {
    // One layout pass can post further layout requests, so a single round may not reach nested
    // widgets.
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    }
}

DockManager& DashTest::manager() { return *dataform().dockManager; }
DockPane* DashTest::pane(int id) { return manager().findPane(id); }

QList<int> DashTest::group(int id) {
    QList<int> out;
    for (DockPane* p : manager().tabGroup(pane(id))) out << p->id();
    return out;
}

int DashTest::current(int id) {
    DockPane* p = manager().currentTab(pane(id));
    return p ? p->id() : 0;
}

void MenuScreenTest::SetUp() {
    DashTest::SetUp();
    start();
    EMULMAIN& e = emul();
    e.loginstate = 5;
    e.guimode = 0;
    // The link is made with guimode 0. A failure returns from here, so GUI mode and MENUSON are
    // set only on a working link.
    ASSERT_TRUE(host.link());
    e.guimode = 1;
    e.dashdefault = 1;
    e.MENUSON = true;
}
