// Dataform's load: pools, timing lines, settings into the settings form, scanner
// sources, button styling, the about box; the window refusing to close.
#include "commandbar/yarsettings.h"
#include "commands/loadtype.h"
#include "core/emulmain.h"
#include "core/settings.h"
#include "core/timinglog.h"
#include "dashboard/taskedit.h"
#include "interaction/oper.h"
#include "interaction/yarhelp.h"
#include "link/kezlogin.h"
#include "link/quicklogin.h"
#include "link/shortcuts.h"
#include "platform/commandbars/commandbars.h"
#include "platform/scanner/scanner.h"
#include "screen/forms.h"
#include "shell/dataform.h"
#include "shell/kez.h"
#include "shell/sqllogpane.h"
#include "shell/yarabout.h"
#include "support/shellfixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QThread>
#include <atomic>
#include <thread>
#include <QPushButton>
#include <QTableView>
#include <QTcpServer>
#include <QToolButton>

class DataformLoad : public ShellTest {};

namespace {
QList<QByteArray> logMessages(const QByteArray& text) {
    // Each line: time, message (with its own leading blank), CR LF.
    QList<QByteArray> out;
    for (const QByteArray& line : text.split('\n')) {
        const int blank = int(line.indexOf(' '));
        if (blank < 0) continue;
        QByteArray msg = line.mid(blank);
        if (msg.endsWith('\r')) msg.chop(1);
        out << msg;
    }
    return out;
}

QSet<int> range(int from, int to) {
    QSet<int> s;
    for (int i = from; i <= to; ++i) s.insert(i);
    return s;
}
}  // namespace

TEST_F(DataformLoad, PoolsHoldTheirMembersWithTheRightStartState) {
    Dataform& d = dataform();
    struct Pool {
        ControlPool* pool;
        int count;
        bool visible;
    } pools[] = {{&d.normaldisplay, 100, true}, {&d.dimdisplay, 100, false},  {&d.reversedisplay, 100, false},
                 {&d.IMAGEBUTTON, 50, false},   {&d.LINKBUTTON, 50, false},    {&d.scanimage, 100, false},
                 {&d.igrid, 3, false},          {&d.promptdisplay, 20, false}, {&d.box, 100, false}};
    for (const Pool& p : pools) {
        SCOPED_TRACE(p.pool->name().toStdString());
        EXPECT_EQ(p.pool->ubound(), p.count);
        EXPECT_EQ(p.pool->count(), p.count + 1);  // with the design member 0
        EXPECT_FALSE(p.pool->get(0)->isVisibleTo(&d));
        for (int i = 1; i <= p.count; ++i) {
            QWidget* w = p.pool->get(i);
            ASSERT_NE(w, nullptr);
            EXPECT_EQ(w->objectName(), p.pool->name() + u'_' + QString::number(i));
            EXPECT_EQ(w->isVisibleTo(w->parentWidget()), p.visible);
        }
    }
    EXPECT_NE(qobject_cast<QLabel*>(d.normaldisplay.get(7)), nullptr);
    EXPECT_NE(qobject_cast<QLineEdit*>(d.reversedisplay.get(7)), nullptr);
    EXPECT_NE(qobject_cast<QToolButton*>(d.IMAGEBUTTON.get(7)), nullptr);
    EXPECT_NE(qobject_cast<QTableView*>(d.igrid.get(3)), nullptr);
    const EMULMAIN& e = emul();
    EXPECT_EQ(e.normalloaded, range(1, 100));
    EXPECT_EQ(e.dimloaded, range(1, 100));
    EXPECT_EQ(e.reverseloaded, range(1, 100));
    EXPECT_EQ(e.imageloaded, range(1, 50));
    EXPECT_EQ(e.linkloaded, range(1, 50));
    EXPECT_EQ(e.gridloaded.mid(0, 5), (QVector<int>{0, 1, 1, 1, 0}));
    EXPECT_DOUBLE_EQ(e.rowheight, 0.9);
    for (int i : {1, 50, 100}) {
        EXPECT_DOUBLE_EQ(cellGeometry(d.normaldisplay.get(i)).height(), 0.9);
        EXPECT_DOUBLE_EQ(cellGeometry(d.dimdisplay.get(i)).height(), 0.9);
        EXPECT_DOUBLE_EQ(cellGeometry(d.reversedisplay.get(i)).height(), 0.9);
        EXPECT_TRUE(d.normaldisplay.get<QLabel>(i)->text().isEmpty());
    }
    EXPECT_EQ(e.selstartcol, -1);
    EXPECT_EQ(e.selendrow, -1);
    EXPECT_EQ(e.videomode, 1);
    // A pool grows on demand; the new member is hidden and takes the design's font.
    QWidget* grown = d.normaldisplay.load(140);
    EXPECT_FALSE(grown->isVisibleTo(d.AppWind));
    EXPECT_EQ(grown->font(), d.normaldisplay.get(0)->font());
    EXPECT_EQ(d.normaldisplay.ubound(), 140);
}

// Reserved members count as members but are made only when asked for: from the design
// member as it is then, prepared, in the stacking place they were reserved at, and
// hidden when the pool was hidden before they were made.
TEST_F(DataformLoad, ReservedMembersAreMadeWhenFirstAskedFor) {
    QWidget parent;
    int hooked = 0;
    ControlPool pool(QStringLiteral("p"), &parent, [](QWidget* p) { return new QLabel(p); });
    pool.onCreated([&](QWidget*, int) { ++hooked; });
    QWidget* before = pool.load(1);
    pool.reserve(1, 4, [](QWidget* w) {
        w->show();
        static_cast<QLabel*>(w)->setText(QStringLiteral("ready"));
    });
    QWidget* after = pool.load(7);
    EXPECT_EQ(pool.ubound(), 7);
    EXPECT_EQ(pool.count(), 6);  // 0, 1, the reserved 2..4, 7
    EXPECT_TRUE(pool.exists(3));
    EXPECT_EQ(pool.made(3), nullptr);
    EXPECT_EQ(pool.get(5), nullptr);
    EXPECT_EQ(hooked, 2);

    QFont big = pool.get(0)->font();
    big.setPointSize(31);
    pool.get(0)->setFont(big);
    auto* three = pool.get<QLabel>(3);
    ASSERT_NE(three, nullptr);
    EXPECT_EQ(pool.made(3), three);
    EXPECT_EQ(three->objectName(), QStringLiteral("p_3"));
    EXPECT_EQ(three->font().pointSize(), 31);
    EXPECT_EQ(three->text(), QStringLiteral("ready"));
    EXPECT_TRUE(three->isVisibleTo(&parent));
    EXPECT_EQ(hooked, 3);
    EXPECT_EQ(pool.load(3), three);
    // Stacked where it was reserved: above member 1, below member 7 (made after it).
    auto stackOf = [&](QWidget* w) { return parent.children().indexOf(w); };
    EXPECT_LT(stackOf(before), stackOf(three));
    EXPECT_LT(stackOf(three), stackOf(after));
    pool.get(2);
    EXPECT_LT(stackOf(pool.made(2)), stackOf(three));

    pool.hideAll();
    EXPECT_EQ(pool.made(4), nullptr);
    EXPECT_FALSE(pool.get(4)->isVisibleTo(&parent));
    EXPECT_EQ(pool.count(), 6);
    // Only the members and nothing else are left under the parent.
    EXPECT_EQ(parent.findChildren<QWidget*>().size(), 6);
}

TEST_F(DataformLoad, TimingLogHoldsTheStartupLogThenTheSevenLinesInOrder) {
    emul().startuplog = "10:00:00 KEZ-VO Load started. \r\n";
    Dataform& d = dataform();
    const QByteArray text = d.sqllog->text();
    EXPECT_TRUE(text.startsWith(emul().startuplog));
    QList<QByteArray> expected{" KEZ-VO Load started. "};
    for (const QString& m : Dataform::loadTimingMessages()) {
        // The dashboard's load (dashload, with the panes and lists) writes its start line.
        if (m.startsWith(QLatin1String(" Dataform Loaded Controls"))) expected << " Dashboard Load started. ";
        expected << m.toLatin1();
    }
    EXPECT_EQ(logMessages(text), expected);
    EXPECT_TRUE(text.endsWith("\r\n"));
    EXPECT_EQ(kez().message(), QStringLiteral("Dataform Load Completed."));
    EXPECT_EQ(emul().dataformloading, 1);  // until the first activation
    d.Form_Activate();
    EXPECT_EQ(emul().dataformloading, 0);
}

TEST_F(DataformLoad, MissingSettingsSwitchPanesOnAndPutTheKeyBarsAtTheBottom) {
    Dataform& d = dataform();
    yarsettings& ys = yarSettings();
    for (QCheckBox* b : {ys.showtopmenu, ys.showmenupane, ys.taskpane, ys.chartpane, ys.keypane, ys.findpane,
                         ys.historypane, ys.shortpane})
        EXPECT_TRUE(b->isChecked()) << b->objectName().toStdString();
    EXPECT_FALSE(ys.toolbars->isChecked());
    EXPECT_EQ(d.FKEYBAR->bar(1)->position(), int(BarBottom));
    EXPECT_EQ(d.FKEYBAR->bar(2)->position(), int(BarBottom));
    // Without a profile the saved-session command is disabled.
    EXPECT_FALSE(requireControl(*d.FKEYBAR, 1037)->enabled());
    EXPECT_EQ(d.scanext->count(), 4);
    EXPECT_EQ(d.scanext->itemText(0), QStringLiteral(".pdf"));
    EXPECT_EQ(d.scanext->itemText(3), QStringLiteral(".bmp"));
    EXPECT_EQ(d.scanext->currentIndex(), 0);
}

TEST_F(DataformLoad, SavingASessionEnablesTheOpenCommand) {
    Dataform& d = dataform();
    ASSERT_FALSE(requireControl(*d.FKEYBAR, 1037)->enabled());
    // The shortcut goes to a desktop inside the test's own home.
    const QByteArray oldHome = qgetenv("HOME"), oldConfig = qgetenv("XDG_CONFIG_HOME");
    const QString home = QDir(tmp->path()).filePath(QStringLiteral("home"));
    QDir().mkpath(home + QStringLiteral("/Desktop"));
    qputenv("HOME", home.toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home + QStringLiteral("/.config")).toLocal8Bit());
    // No keyring here: nothing secret to keep.
    emul().hostpassword.clear();
    kezLogin().txtoperatorpassword->clear();
    kezLogin().odbcpassword->clear();
    prompts.expectInput(QStringLiteral("Enter Session Name"), QStringLiteral("branch2"));
    prompts.expectMsg(QStringLiteral("Configuration branch2 has been saved. "));
    menu_savesession();
    qputenv("HOME", oldHome);
    if (oldConfig.isEmpty()) qunsetenv("XDG_CONFIG_HOME");
    else qputenv("XDG_CONFIG_HOME", oldConfig);
    EXPECT_TRUE(prompts.allAnswered());
    EXPECT_TRUE(requireControl(*d.FKEYBAR, 1037)->enabled());
}

TEST_F(DataformLoad, ToolbarsOnTopAndAProfileKeepTheOpenCommand) {
    emul().profilename = QStringLiteral("branch");
    connectionSettings();
    setting(QStringLiteral("ToolBars"), 1);
    setting(QStringLiteral("ShowMenuPane"), QStringLiteral("abc"));  // no number counts 0, silently
    Dataform& d = dataform();
    EXPECT_EQ(d.FKEYBAR->bar(1)->position(), int(BarTop));
    EXPECT_EQ(d.FKEYBAR->bar(2)->position(), int(BarTop));
    EXPECT_TRUE(requireControl(*d.FKEYBAR, 1037)->enabled());
    EXPECT_FALSE(yarSettings().showmenupane->isChecked());
}

TEST_F(DataformLoad, TextThatIsNoNumberIsReportedAndIgnoreKeepsTheBox) {
    setting(QStringLiteral("ShowTopMenu"), QStringLiteral("abc"));
    prompts.expectMsg(QStringLiteral("ERROR 13 Type mismatch in Form_Load"), vbIgnore);
    yarSettings().showtopmenu->setChecked(true);
    dataform();
    EXPECT_TRUE(yarSettings().showtopmenu->isChecked());
    EXPECT_EQ(logMessages(dataform().sqllog->text()).last(), QByteArray(" Dataform Load completed. "));
}

TEST_F(DataformLoad, AbortInAnErrorReportEndsTheLoad) {
    setting(QStringLiteral("showkeypane"), QStringLiteral("x"));
    yarSettings().txtrows->setText(QStringLiteral("26"));  // the rows start-up reads, which reconnect's set-up uses
    prompts.expectMsg(QStringLiteral("in Form_Load"), vbAbort);
    const int session = emul().sessionnumber;
    Dataform& d = dataform();
    EXPECT_EQ(emul().sessionnumber, session + 1) << "Abort reconnected: the next session entry";
    EXPECT_EQ(d.normaldisplay.count(), 1);  // only the design member
    EXPECT_TRUE(d.sqllog->text().isEmpty());
}

TEST_F(DataformLoad, UnattendedUserGivesBothDatabaseValuesEvenWithAnEmptyPassword) {
    emul().autousername = QStringLiteral("auto");
    emul().autooperator = QStringLiteral("AOP");
    // The operator record's read asks for the missing password; cancelled, it reads nothing.
    prompts.expectInput(QStringLiteral("Kez ODBC Password:"), std::nullopt);
    // The command bar's layout and action list reads say once each that they could not connect.
    prompts.expectMsg(QStringLiteral("Unable to open connection"));
    prompts.expectMsg(QStringLiteral("Unable to open connection"));
    dataform();
    EXPECT_EQ(emul().odbcuser, QStringLiteral("auto"));
    EXPECT_EQ(emul().odbcpassword, QString());
    EXPECT_EQ(emul().operatorcode, QStringLiteral("AOP"));
}

TEST_F(DataformLoad, RegistryDatabaseValuesWithoutUnattendedUserAndTheOperatorRecord) {
    emul().odbcuser.clear();
    emul().odbcpassword.clear();
    dataform();
    EXPECT_EQ(emul().odbcuser, QStringLiteral("kez"));
    EXPECT_EQ(emul().odbcpassword, QStringLiteral("kezpw"));
    EXPECT_EQ(emul().operatorcode, QStringLiteral("OP1"));
    EXPECT_FALSE(emul().operatorrecord.isEmpty());  // OPERATOR OP1 of the test host
}

TEST_F(DataformLoad, ScannerListHoldsSaneSourcesInOrderWithTheFirstSelected) {
    Dataform& d = dataform();
    ASSERT_GE(d.scanSources()->count(), 1) << "SANE's test backend gave no device";
    EXPECT_EQ(d.scanselect->itemData(0).toString(), QStringLiteral("test:0"));
    if (d.scanselect->count() > 1) {
        EXPECT_EQ(d.scanselect->itemData(1).toString(), QStringLiteral("test:1"));
    }
    EXPECT_EQ(d.scanselect->currentIndex(), 0);
}

// The device search runs on a worker thread: the load does not wait for it, the list is
// filled when it comes, and a reader before then waits for it.
TEST_F(DataformLoad, ScannerListingRunsOffTheUiThread) {
    std::atomic<bool> release{false};
    enum { NotStarted, Worker, UiThread };
    std::atomic<int> ranOn{NotStarted};
    setScannerListing([&] {
        ranOn = QThread::currentThread() == QCoreApplication::instance()->thread() ? UiThread : Worker;
        for (int i = 0; i < 12000 && !release; ++i) QThread::msleep(5);  // until released
        return QVector<ScannerSource>{{QStringLiteral("fake:0"), QStringLiteral("Fake (fake:0)")}};
    });
    Dataform& d = dataform();  // returns although the listing has not ended
    // On a loaded machine the worker may not have begun yet when the load returns.
    ASSERT_TRUE(waitUntil([&] { return ranOn != NotStarted; }));
    EXPECT_EQ(ranOn, Worker);
    EXPECT_EQ(d.scanselect->count(), 0);
    release = true;
    ASSERT_TRUE(waitUntil([&] { return d.scanselect->count() == 1; }));
    EXPECT_EQ(d.scanSources()->itemData(0).toString(), QStringLiteral("fake:0"));

    // A reader that comes first waits for the listing.
    release = false;
    unloadAllWindows();
    Dataform& again = dataform();
    std::thread releaser([&] {
        QThread::msleep(100);
        release = true;
    });
    EXPECT_EQ(again.scanSources()->count(), 1);
    releaser.join();
    EXPECT_EQ(again.scanselect->currentIndex(), 0);
    setScannerListing(nullptr);
}

TEST_F(DataformLoad, ButtonSetupStylesTheListedButtonsAndCreatesSixDialogsHidden) {
    Dataform& d = dataform();
    ASSERT_TRUE(yarAboutLoaded());
    ASSERT_NE(loadtypeFormIfLoaded(), nullptr);
    ASSERT_NE(operFormIfLoaded(), nullptr);
    ASSERT_TRUE(quickLoginLoaded());
    ASSERT_NE(taskeditFormIfLoaded(), nullptr);
    ASSERT_NE(yarHelpFormIfLoaded(), nullptr);
    for (QWidget* w : std::initializer_list<QWidget*>{&yarAbout(), loadtypeFormIfLoaded(), operFormIfLoaded(), &quickLogin(),
                                                      taskeditFormIfLoaded(), yarHelpFormIfLoaded()})
        EXPECT_FALSE(w->isVisible()) << w->objectName().toStdString();
    const QList<QPushButton*> styled{
        yarAbout().yaraboutok, d.wpok, d.sqllog->sqllogclose, d.sqllog->sqllogsend, d.wpspell, d.wpcancel,
        loadtypeFormIfLoaded()->loadtype_ok, loadtypeFormIfLoaded()->loadtype_cancel, operFormIfLoaded()->ok_button,
        operFormIfLoaded()->cancel_button, kezLogin().cmdok, kezLogin().cmdcancel, quickLogin().cmdcancel, quickLogin().cmdok,
        quickLogin().cmdadvanced, taskeditFormIfLoaded()->tasksave, taskeditFormIfLoaded()->taskcancel,
        yarHelpFormIfLoaded()->endhelp, yarHelpFormIfLoaded()->cancelbutton, yarHelpFormIfLoaded()->inquiry,
        yarSettings().yaroptok, yarSettings().yarcancelsetting};
    EXPECT_EQ(styled.size(), 22);
    for (QPushButton* b : styled) {
        EXPECT_EQ(b->property("buttonStyle").toInt(), 6) << b->objectName().toStdString();
        EXPECT_TRUE(b->property("buttonStyleSwitch").toBool()) << b->objectName().toStdString();
    }
    EXPECT_FALSE(d.sqllog->sqllogmail->property("buttonStyle").isValid());
}

TEST_F(DataformLoad, RefusesEveryClose) {
    kez().show();
    Dataform& d = dataform();
    d.subWindow()->showMaximized();
    EXPECT_FALSE(d.close());
    EXPECT_FALSE(d.subWindow()->close());
    EXPECT_TRUE(dataformLoaded());
    EXPECT_TRUE(d.isVisible());
}

TEST_F(DataformLoad, AboutBoxShowsAFailedTestConnectionInRedAndRefills) {
    // A port with nothing listening: the test connection fails at once.
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    const quint16 port = probe.serverPort();
    probe.close();
    Dataform& d = dataform();
    kezLogin().txthostname->setText(QStringLiteral("127.0.0.1:%1").arg(port));
    emul().odbcuser = QStringLiteral("kez");
    emul().account = QString();
    // The host release call asks for the missing account; cancelled, it gives no text.
    prompts.expectInput(QStringLiteral("Kez Account:"), std::nullopt);
    d.AboutFill();
    YARAbout& a = yarAbout();
    EXPECT_TRUE(a.isVisible());
    EXPECT_EQ(a.universe->text(), QStringLiteral("127.0.0.1:%1  kez").arg(port));  // empty account: two blanks
    EXPECT_FALSE(a.universe->property("connected").toBool());
    EXPECT_TRUE(a.universe->styleSheet().contains(QStringLiteral("255, 0, 0")));
    EXPECT_EQ(a.releaselabel->text(), QStringLiteral("Kez Release: "));
    EXPECT_TRUE(a.applabel->text().startsWith(QStringLiteral("Kez-Vo Version ")));
    const QPoint where = a.pos();
    a.yaraboutok_Click();
    EXPECT_FALSE(a.isVisible());
    emul().account = QStringLiteral("ACC");
    d.AboutFill();
    EXPECT_EQ(&yarAbout(), &a);
    EXPECT_EQ(a.pos(), where);
    EXPECT_EQ(a.universe->text(), QStringLiteral("127.0.0.1:%1 ACC kez").arg(port));
}
