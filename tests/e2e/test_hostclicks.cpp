// Clicks and dialogs against the test host: kezhost plays gui_clicks.txt and
// gui_dialogs.txt over Telnet and checks every byte the program answers; the test
// releases the mouse on the drawn items and answers the host's windows as an operator.
//
// With QORBIN_DIALOG_SHOTS set to a folder (the Xvfb run of the screenshot test) the
// host's windows and the application window with the image panel are photographed there.
#include "commands/loadtype.h"
#include "core/debuglog.h"
#include "core/emulmain.h"
#include "core/settings.h"
#include "interaction/clickreports.h"
#include "interaction/oper.h"
#include "interaction/query.h"
#include "interaction/textinput.h"
#include "interaction/yarhelp.h"
#include "interaction/yarlist.h"
#include "link/receiveroad.h"
#include "link/senddata.h"
#include "link/session.h"
#include "platform/editbox/editbox.h"
#include "screen/forms.h"
#include "shell/dataform.h"
#include "shell/kez.h"
#include "support/hostscenario.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include "qorbin_sourcedir.h"

namespace {

// Saves a window's picture into the folder QORBIN_DIALOG_SHOTS names.
void shoot(QWidget* w, const char* name) {
    const QString folder = qEnvironmentVariable("QORBIN_DIALOG_SHOTS");
    // Without the variable nothing is photographed, so the calls can stay in the steps of an
    // ordinary run.
    if (folder.isEmpty()) return;
    EXPECT_TRUE(QTest::qWaitForWindowExposed(w)) << name;
    QTest::qWait(150);
    QDir().mkpath(folder);
    // The name becomes the file name, "oper" giving oper.png, and the screenshot test looks for
    // exactly these names: rename a picture here and its list has to follow.
    EXPECT_TRUE(w->grab().save(folder + u'/' + QLatin1String(name) + QStringLiteral(".png"))) << name;
}

}  // namespace

// A test calls play() first, then acts on the windows, and ends by waiting in hostPassed() for the
// host's verdict on the answers.
class HostClicksEndToEnd : public HostScenarioTest<ShellTest> {
protected:
    void TearDown() override {
        // The session ends first, while the log and the windows it may still use exist.
        endSession();
        CloseDebugLog();
        emul().debugon = 0;
        sessionTable().clear();
        // The lookups yield nullptr for a window that is not loaded, which delete ignores, so each
        // test can clean up all five whichever it opened.
        for (QWidget* w : std::initializer_list<QWidget*>{operFormIfLoaded(), yarList(false), queryForm(false),
                                                          textInputForm(false), yarHelpFormIfLoaded()})
            delete w;
        HostScenarioTest::TearDown();
    }
    // Starts kezhost with the scenario, logs in as the demo user and opens the debug log.
    ::testing::AssertionResult play(const char* scenario) {
        // A failed start is handed back as it is, so that the test's assertion prints the host's
        // own message.
        if (auto started = startHost(QLatin1String(scenario)); !started) return started;
        EMULMAIN& e = emul();
        // The log goes into the test's temporary folder. Folder, file name and the DebuggingMode
        // setting are all in place before the log is opened, and the log is open before the login,
        // so that the login is within its reach.
        e.debugfolder = QDir(tmp->path()).absolutePath() + u'/';
        e.debugfile = QStringLiteral("debug.txt");
        WriteConfigValue(QStringLiteral("DebuggingMode"), 1);
        OpenDebugLogAtStartup();
        Dataform& d = dataform();
        kez().show();
        d.subWindow()->showMaximized();
        kez().resize(1280, 900);
        e.keepalive = 0;
        e.screencolumns = 84;
        // A known starting value: the click test takes "2" as the sign that the host's field
        // request has arrived.
        e.fieldcounter = "1";
        return connectAndLogIn();
    }
    QByteArray debugLog() {
        QFile f(debugLogPath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

namespace {

// Finds the first visible label from member 1 on whose text matches exactly, blanks included.
// Hidden members are passed over, since they may still hold the text of an earlier screen.
QLabel* labelShowing(ControlPool& pool, const QString& text) {
    for (int i = 1; i <= pool.ubound(); ++i)
        if (auto* l = pool.get<QLabel>(i); l && !l->isHidden() && l->text() == text) return l;
    return nullptr;
}

// The index is the part of the object name after its last underscore: a name ending in "_7" gives
// 7. A part that is not a number gives 0.
int indexOf(const QWidget* w) { return w->objectName().section(QLatin1Char('_'), -1).toInt(); }

}  // namespace

TEST_F(HostClicksEndToEnd, ClicksOnAHostScreen) {
    ASSERT_TRUE(play("gui_clicks.txt"));
    EMULMAIN& e = emul();
    Dataform& d = dataform();
    // The counter alone is not enough, as it may change while the screen is still being drawn; the
    // labels are looked up only once rendering is back to 0.
    ASSERT_TRUE(waitUntil([&] { return e.fieldcounter == "2" && e.rendering == 0; }, 15000))
        << host.errorOutput().toStdString();
    EXPECT_EQ(d.datainput->text(), QStringLiteral("12"));
    QLabel* item = labelShowing(d.normaldisplay, QStringLiteral("Item1"));
    QLabel* linked = labelShowing(d.normaldisplay, QStringLiteral("Link2"));
    QLabel* photo = labelShowing(d.normaldisplay, QStringLiteral("Photo"));
    QLabel* dim = labelShowing(d.dimdisplay, QStringLiteral("Dim"));
    ASSERT_TRUE(item && linked && photo && dim);
    // A label and its link or image button have the same index in their separate pools, so the
    // label found by its text leads to the button.
    QWidget* link = d.LINKBUTTON.get(indexOf(linked));
    QWidget* image = d.IMAGEBUTTON.get(indexOf(photo));
    auto* grid = d.igrid.get<QTableView>(1);
    ASSERT_TRUE(link && image && grid);

    // The host compares the answers in the order of its scenario, so a click added, dropped or
    // moved here needs the same change in gui_clicks.txt.
    QTest::mouseClick(item, Qt::LeftButton);
    QTest::mouseClick(item, Qt::RightButton);
    QTest::mouseClick(link, Qt::LeftButton);
    QTest::mouseClick(linked, Qt::LeftButton);
    QTest::mouseClick(dim, Qt::LeftButton);
    // A table view takes its mouse events on the viewport, not on the view itself.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton);

    // The image button: "Load a File or Image from a Folder", then a file.
    const QString file = tmp->filePath(QStringLiteral("photo.jpg"));
    prompts.expectFile(false, file);
    // Queued before the click because the click does not return until the form has been answered;
    // the timer fires in the event loop that runs meanwhile. Row 1 is the second entry, as rows
    // count from 0.
    QTimer::singleShot(0, [] {
        loadtype* l = loadtypeForm();
        l->loadtypelist->setCurrentRow(1);
        l->loadtype_ok->click();
        emul().imagesource = 1;
        if (l->isVisible()) l->hide();
    });
    QTest::mouseClick(image, Qt::LeftButton);
    EXPECT_EQ(e.imagefile, file);

    QTest::mouseClick(dim, Qt::LeftButton);
    QTest::mouseClick(dim, Qt::LeftButton);
    QTest::mouseClick(photo, Qt::RightButton);
    QGroupBox* panel = imagePanel();
    ASSERT_FALSE(panel->isHidden());
    shoot(d.AppWind, "imagepanel");
    panel->findChild<QPushButton*>(QStringLiteral("ImageDisplay"))->click();
    EXPECT_TRUE(panel->isHidden());
    ASSERT_TRUE(hostPassed(60000));
}

TEST_F(HostClicksEndToEnd, AnswersToTheHostsDialogs) {
    ASSERT_TRUE(play("gui_dialogs.txt"));

    // Each step acts once its window is up (a window it has not acted on before).
    QList<QPointer<QObject>> done;
    // QPointer turns null when its window is deleted, so a new window that happens to get the same
    // address is not taken for one already dealt with.
    auto fresh = [&](QWidget* w) { return w && w->isVisible() && !done.contains(QPointer<QObject>(w)); };
    using Step = std::function<bool()>;
    // The driver below calls a step again and again until it returns true. A step must therefore
    // change nothing before its checks have passed, and their order is that of the host's
    // requests.
    QList<Step> steps = {
        [&] {
            oper* o = operFormIfLoaded();
            if (!fresh(o)) return false;
            shoot(o, "oper");
            o->operbox->setText(QStringLiteral("JS"));
            o->passbox->setText(QStringLiteral("js123"));
            // Noted before the click, since the window may be gone once it is answered.
            done << o;
            o->ok_button->click();
            return true;
        },
        [&] {
            oper* o = operFormIfLoaded();
            if (!fresh(o)) return false;
            EXPECT_FALSE(o->operbox->isEnabled());
            done << o;
            QTest::keyClick(o->passbox, Qt::Key_Return);
            return true;
        },
        [&] {
            oper* o = operFormIfLoaded();
            if (!fresh(o)) return false;
            o->passbox->setText(QStringLiteral("END"));
            done << o;
            QTest::keyClick(o->passbox, Qt::Key_Return);
            return true;
        },
        [&] {
            YarList* y = yarList(false);
            // The window can be up before its rows are; the step waits until all three are there.
            // Index 1 picks the second.
            if (!fresh(y) || y->listbox->rowCount() != 3) return false;
            shoot(y, "yarlist");
            done << y;
            y->listbox->setCurrentIndex(y->listbox->model()->index(1, 0));
            QTest::keyClick(y->listbox, Qt::Key_Return);
            return true;
        },
        [&] {
            YarList* y = yarList(false);
            if (!fresh(y) || y->listbox->rowCount() != 3) return false;
            // Emptied here, so that the host's page shows when it comes.
            y->listbox->clearRecords();
            y->listbox->populate();
            QTest::keyClick(y->listbox, Qt::Key_F5);
            // The window is left out of done on purpose, because the next step works on the same
            // one.
            return true;
        },
        [&] {
            YarList* y = yarList(false);
            // Three rows can only be the host's new page here, as the step before emptied the
            // list.
            if (!y || y->listbox->rowCount() != 3) return false;
            done << y;
            y->close();
            return true;
        },
        [&] {
            Query* q = queryForm(false);
            if (!fresh(q) || q->fieldCount() != 3) return false;
            shoot(q, "query");
            done << q;
            // Boxes count from 1. The second is left alone, so the answer has a field in the
            // middle that the operator did not fill.
            q->querybox(1)->setText(QStringLiteral("A"));
            q->querybox(3)->setText(QStringLiteral("C"));
            q->QueryBar->actions().at(0)->trigger();
            return true;
        },
        [&] {
            Query* q = queryForm(false);
            // The field count tells this query from the earlier one with three fields.
            if (!fresh(q) || q->fieldCount() != 1) return false;
            done << q;
            QTest::keyClick(q->querybox(1), Qt::Key_F8);
            return true;
        },
        [&] {
            TextInput* t = textInputForm(false);
            if (!fresh(t)) return false;
            EXPECT_EQ(t->windowTitle(), QStringLiteral("Notes"));
            EXPECT_EQ(t->TextBox->toPlainText(), QStringLiteral("first\nsecond"));
            shoot(t, "textinput");
            done << t;
            // Help is asked for while the window is still open, and only then is the text replaced
            // and sent.
            t->HelpButton->click();
            t->TextBox->setPlainText(QStringLiteral("AB\nCD"));
            t->OkButton->click();
            return true;
        },
        [&] {
            YarHelp* h = yarHelpFormIfLoaded();
            if (!fresh(h) || h->HELPBOX->count() != 2) return false;
            EXPECT_EQ(h->HELPBOX->item(0)->text(), QStringLiteral("First help"));
            shoot(h, "yarhelp");
            done << h;
            QTest::keyClick(h->endhelp, Qt::Key_F3);
            return true;
        },
        [&] {
            YarHelp* h = yarHelpFormIfLoaded();
            if (!fresh(h) || h->HELPBOX->count() != 1) return false;
            done << h;
            h->close();
            return true;
        },
    };
    int next = 0;
    QTimer driver;
    QObject::connect(&driver, &QTimer::timeout, [&] {
        // At most one step is completed per tick, and a step that is not ready is tried again 20
        // ms later.
        if (next < steps.size() && steps[next]()) ++next;
    });
    driver.start(20);
    // Waiting here runs the event loop that drives the timer. Steps count from 0: "stopped before
    // step 3" means the three operator windows were answered and the first pick list was not.
    ASSERT_TRUE(hostPassed(60000)) << "stopped before step " << next;
    // The host can be satisfied while a step is still waiting, so the steps are counted as well.
    EXPECT_EQ(next, steps.size());

    // The code and the password went out masked.
    const QByteArray log = debugLog();
    EXPECT_FALSE(log.contains("js123"));
    EXPECT_FALSE(log.contains("JS\r"));
    // An unreadable log comes back empty and would pass the two checks above; this one fails on
    // it.
    EXPECT_TRUE(log.contains("SENT:<<******>>")) << log.right(2000).toStdString();
}
