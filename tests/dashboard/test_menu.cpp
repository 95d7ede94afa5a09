// The menu pane: host menu lines as rows, and the bytes each click and bar button sends.
#include "dashtest.h"

#include "commandbar/commandchecks.h"
#include "core/emulmain.h"
#include "dashboard/dashboard.h"
#include "dashboard/menupane.h"
#include "link/kezlogin.h"
#include "platform/reportlist/reportlist.h"
#include "screen/screen.h"
#include "shell/dataform.h"
#include "shell/kez.h"
#include "support/loopbackhost.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextEdit>

namespace {
// Field separator of a host menu line: text, key and flag, then a kind that may be left out. The
// first tests hand such lines to menuPaneEntry and MenuLine::parse directly. The fixture tests put
// them into emul().menulines, let DisplayMenuForm build the list from them, and then compare what
// clicks and bar buttons send to the loopback host.
const QByteArray EOT("\x04");

// A null kind leaves the fourth field out altogether, so line("A", "K", "1") has two separators.
// An empty but non-null kind would still add the third one.
QByteArray line(const QByteArray& text, const QByteArray& key, const QByteArray& flag, const QByteArray& kind = {}) {
    QByteArray l = text + EOT + key + EOT + flag;
    if (!kind.isNull()) l += EOT + kind;
    return l;
}
}  // namespace

// Flag 0, or a flag without leading digits, keeps a line off the list. Flag 1 leaves the number in
// the text if numbers are wanted, and flag 2 drops it either way: "12. Orders" with numbers on
// gives "12. Orders" for flag 1 and "Orders" for flag 2. A kind that is no number counts as 0,
// while 3 is passed on as it is.
TEST(MenuPaneEntry, LinesToRows) {
    struct Case {
        QByteArray line;
        bool numbers;
        bool listed;
        QString key, text;
        int kind;
    };
    const Case cases[] = {
        {"12. Customer Maintenance", true, false, {}, {}, 0},  // no EOT: flag 0
        {"12. Orders" + EOT + "ORD", true, false, {}, {}, 0},  // two fields: no flag
        {line("12. Orders", "ORD", "1"), true, true, "ORD", "12. Orders", 0},
        {line("12. Orders", "ORD", "1"), false, true, "ORD", "Orders", 0},
        {line("12. Orders", "ORD", "2"), true, true, "ORD", "Orders", 0},
        {line("12. Orders", "ORD", "0", "1"), true, false, {}, {}, 0},
        {line("12. Orders", "ORD", "x"), true, false, {}, {}, 0},  // no leading digits
        {line(" 3.  Print run ", "PR", "2", "1"), false, true, "PR", "Print run", 1},
        {line(" 4. Sub", "SUB", "2", "2"), false, true, "SUB", "Sub", 2},
        {line(" 5. Other", "O", "2", "3"), false, true, "O", "Other", 3},
        {line(" 6. Kind x", "K", "2", "x"), false, true, "K", "Kind x", 0},
        {"   ", true, false, {}, {}, 0},
        {"", true, false, {}, {}, 0},
    };
    for (const Case& c : cases) {
        const auto m = menuPaneEntry(c.line, c.numbers);
        // This has to be an ASSERT: the lines below dereference m, so a wrong listed value must
        // end the test first.
        ASSERT_EQ(m.has_value(), c.listed) << c.line.toStdString();
        if (!m) continue;
        EXPECT_EQ(m->key, c.key) << c.line.toStdString();
        EXPECT_EQ(m->text, c.text) << c.line.toStdString();
        EXPECT_EQ(m->kind, c.kind) << c.line.toStdString();
    }
}

// The cut applies to the key alone. With 120 K's the key keeps 99, yet flag 1 and kind 2, which
// lie beyond the cut, are still found.
TEST(MenuPaneEntry, KeyIsCutAtTheNinetyNineCharactersAfterTheFirstEot) {
    const QByteArray longKey(120, 'K');
    EXPECT_EQ(MenuLine::parse(line(" 1. Long", longKey, "1", "2")).key, QByteArray(99, 'K'));
    const MenuLine m = MenuLine::parse(line(" 1. Long", longKey, "1", "2"));
    EXPECT_EQ(m.flag, 1) << "the later fields are read from the whole line";
    EXPECT_EQ(m.kind, 2);
    // The boundary case: 98 key characters and the separator after them exactly fill the 99, and
    // the separator must not end up in the key.
    const QByteArray key98(98, 'k');
    EXPECT_EQ(MenuLine::parse(line(" 1. Short", key98, "1")).key, key98);
}

class MenuPane : public MenuScreenTest {
protected:
    // Help mode outlives a test, so it is ended here while the form and its list can still take a
    // click. One click in help mode uses it up, but not while MENUSON is false, so a test that
    // turns MENUSON off in help mode must turn it on again before it ends.
    void TearDown() override {
        while (menuHelpMode()) Menubar_Execute(QStringLiteral("Help")), clickCell(0, 2);
        MenuScreenTest::TearDown();
    }
    // Entries 1 to 5, entry 3 left out; kinds 1 (print), 2 (menu), none, 3.
    void hostMenu() {
        EMULMAIN& e = emul();
        // Lines from an earlier call, or changed by a test in between, must not show up in this
        // menu.
        e.menulines.fill({});
        e.menulines[0] = line(" 1. Invoices", "INV", "1", "1");
        e.menulines[1] = line(" 2. Stock", "STK", "1", "2");
        e.menulines[2] = line(" 3. Hidden", "HID", "0");
        e.menulines[3] = line(" 4. Cust. Maint.", "CM", "2");
        e.menulines[4] = line(" 5. Reports", "", "1", "3");
        // Lies past the five lines that menucount announces. It shows whether DisplayMenuForm
        // touches the lines after the menu.
        e.menulines[6] = "stale";
        // Counts the host's lines, not the rows: the hidden third line is included, so five lines
        // give four rows.
        e.menucount = 5;
        DisplayMenuForm();
    }
    ReportList* list() { return dataform().dashmenu; }
    // Calls the list's mouse handler directly with the centre of the cell, so no real mouse event
    // or visible window is needed. The list must already hold the row.
    void clickCell(int row, int item, Qt::MouseButton b = Qt::LeftButton) {
        dashmenu_MouseUp(b, list()->cellRect(row, item).center());
    }
};

TEST_F(MenuPane, ListsTheEntriesWithTheirCellsCaptionStatusAndFields) {
    EMULMAIN& e = emul();
    e.captiontext = "KEZ";
    e.account = QStringLiteral("ACME");
    e.hostsession = QStringLiteral("tty4");
    e.operatorref = QStringLiteral("JOE");
    e.screennames[size_t(e.screennumber)] = "MAIN";
    Dataform& d = dataform();
    // Enabled beforehand so that finding it disabled further down is the work of DisplayMenuForm.
    d.datainput->setEnabled(true);
    // Command 1078 decides whether flag 1 entries keep their numbers. The end of the test unchecks
    // it and builds the menu again, which turns "1. Invoices" into "Invoices".
    ASSERT_TRUE(setCommandChecked(1078, true));
    hostMenu();
    ReportList* l = list();
    ASSERT_EQ(l->rowCount(), 4);
    QStringList texts;
    for (int r = 0; r < 4; ++r) texts << l->text(r, 2);
    // Row 2 comes from the fourth line, as the third is hidden. Its flag 2 drops "4. " even with
    // numbers on, and the text is cut at the first full stop only, so "Cust. Maint." keeps its
    // own.
    EXPECT_EQ(texts, QStringList({"1. Invoices", "2. Stock", "Cust. Maint.", "5. Reports"}));
    EXPECT_EQ(l->text(2, 0), QStringLiteral("CM"));
    EXPECT_EQ(l->text(0, 1), QStringLiteral("P"));
    EXPECT_EQ(l->itemAt(0, 1)->icon, 0);
    EXPECT_EQ(l->itemAt(0, 1)->tooltip, QStringLiteral("Print"));
    EXPECT_EQ(l->text(1, 1), QStringLiteral("M"));
    EXPECT_EQ(l->itemAt(1, 1)->icon, 1);
    EXPECT_EQ(l->itemAt(1, 1)->tooltip, QStringLiteral("Open Menu"));
    EXPECT_EQ(l->text(3, 1), QString()) << "kind 3 is a plain entry";
    EXPECT_EQ(l->itemAt(3, 1)->icon, -1);
    EXPECT_TRUE(l->itemAt(3, 1)->back.isValid()) << "the kind cell keeps the alternate colour";
    EXPECT_EQ(l->itemAt(0, 2)->tooltip, QStringLiteral("1. Invoices"));
    EXPECT_EQ(l->itemAt(0, 3)->icon, 3);
    EXPECT_EQ(l->itemAt(0, 3)->tooltip, QStringLiteral("Add to Shortcuts"));
    EXPECT_EQ(l->itemAt(0, 4)->icon, 2);
    EXPECT_EQ(l->itemAt(0, 4)->tooltip, QStringLiteral("Click for help on this Menu Item"));
    EXPECT_EQ(e.menulines[6], QByteArray("stale")) << "with the dashboard on the lines stay";
    EXPECT_TRUE(d.windowTitle().endsWith(QStringLiteral("-KEZ-ACME-MAIN-tty4"))) << d.windowTitle().toStdString();
    EXPECT_EQ(kez().message(), QStringLiteral("Operator:JOE Ready."));
    EXPECT_FALSE(d.datainput->isEnabled());
    EXPECT_FALSE(d.wpdatainput->isEnabled());
    EXPECT_TRUE(d.dashinput->isEnabled());
    EXPECT_EQ(e.fieldpending, 1);
    EXPECT_DOUBLE_EQ(e.rowheight, 0.9);
    ASSERT_TRUE(setCommandChecked(1078, false));
    hostMenu();
    EXPECT_EQ(l->text(0, 2), QStringLiteral("Invoices"));
}

TEST_F(MenuPane, DashboardOffKeepsTheListAndEmptiesTheLinesAfterTheMenu) {
    hostMenu();
    EMULMAIN& e = emul();
    e.dashdefault = 0;
    e.menulines[6] = "stale";
    e.menucount = 2;
    // Shown first, so that finding it hidden afterwards proves that DisplayMenuForm hid it.
    dataform().YarContext->show();
    DisplayMenuForm();
    EXPECT_EQ(list()->rowCount(), 4);
    EXPECT_TRUE(e.menulines[2].isEmpty() && e.menulines[6].isEmpty());
    EXPECT_FALSE(e.menulines[1].isEmpty());
    EXPECT_TRUE(dataform().YarContext->isHidden());
}

TEST_F(MenuPane, WithoutAMenuOnlyTheFieldIsMarkedPending) {
    hostMenu();
    EMULMAIN& e = emul();
    e.MENUSON = false;
    e.fieldpending = 0;
    // A changed line that must not reach the list: without MENUSON the row built earlier still
    // reads "Invoices".
    e.menulines[0] = line(" 1. Changed", "X", "1");
    DisplayMenuForm();
    EXPECT_EQ(e.fieldpending, 1);
    EXPECT_EQ(list()->text(0, 2), QStringLiteral("Invoices"));
}

TEST_F(MenuPane, AnUnattendedRunSavesItsProfileWithADesktopEntry) {
    // A private home, so the entry never lands on a real desktop.
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QByteArray oldHome = qgetenv("HOME");
    qputenv("HOME", home.path().toLocal8Bit());
    // Runs on every way out of the test, including a failed ASSERT and the skip below, so later
    // tests get the old home back.
    const auto restore = qScopeGuard([&] { qputenv("HOME", oldHome); });
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    // The desktop folder can be configured to lie elsewhere than under HOME. In that case the test
    // is skipped rather than writing outside its temporary folder.
    if (!desktop.startsWith(home.path()))
        GTEST_SKIP() << "no private home folder for the desktop: " << desktop.toStdString();
    QDir().mkpath(desktop);
    EMULMAIN& e = emul();
    e.autoaccount = QStringLiteral("ACME");
    e.autousername = QStringLiteral("joe");
    // No secrets to save: the keyring is not what this test is about.
    e.hostpassword.clear();
    kezLogin().txtoperatorpassword->clear();
    kezLogin().odbcpassword->clear();
    // Must be registered before hostMenu, because the message comes up while DisplayMenuForm runs.
    prompts.expectMsg(QStringLiteral("Configuration ACME-joe has been saved. "));
    hostMenu();
    EXPECT_TRUE(prompts.allAnswered());
    EXPECT_EQ(prompts.shown().back().text, QStringLiteral("Configuration ACME-joe has been saved. "));
    EXPECT_EQ(e.profilename, QStringLiteral("ACME-joe"));
    QFile entry(QDir(desktop).filePath("ACME-joe.desktop"));
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(entry.readAll());
    // The entry starts one program path without spaces, with the profile name as its sole
    // argument.
    EXPECT_TRUE(text.contains(QRegularExpression("\nExec=\\S+ ACME-joe\n"))) << text.toStdString();

    // A name that is no clean file name saves nothing and asks nothing.
    e.autoaccount = QStringLiteral("AC/ME");
    // A marker value: the profile name would be replaced if "AC/ME" were saved.
    e.profilename = QStringLiteral("before");
    hostMenu();
    EXPECT_EQ(e.profilename, QStringLiteral("before"));
    EXPECT_TRUE(prompts.unexpected().isEmpty()) << prompts.unexpected().join(u'|').toStdString();
}

// A choice is sent as the row position counted from 1, then a carriage return: row 1 gives "2\r".
// A prefix tells the host what is wanted: "?" from the help cell with either button, "^" in help
// mode, "%" from a right click on a print cell. Other right clicks, and the middle one, send
// nothing.
TEST_F(MenuPane, ClicksSendTheEntryWithItsPrefix) {
    hostMenu();
    struct Case {
        Qt::MouseButton button;
        int row, item;
        bool help;
        QByteArray bytes;
    };
    // The print case stays last because it hides the dashboard, which is checked after the loop.
    const Case cases[] = {
        {Qt::LeftButton, 0, 2, false, "1\r"},
        {Qt::RightButton, 0, 2, false, ""},
        {Qt::MiddleButton, 1, 2, false, ""},
        {Qt::LeftButton, 1, 1, false, "2\r"},   // "M" kind cell: a plain choice
        {Qt::LeftButton, 3, 1, false, "4\r"},   // no kind letter
        {Qt::RightButton, 1, 1, false, ""},
        {Qt::LeftButton, 2, 2, false, "3\r"},   // the row position, though it shows entry 4
        {Qt::RightButton, 1, 4, false, "?2\r"},
        {Qt::LeftButton, 3, 4, false, "?4\r"},
        {Qt::RightButton, 2, 2, true, "^3\r"},
        {Qt::LeftButton, 1, 3, true, "^2\r"},   // help mode wins over the star
        {Qt::LeftButton, 0, 1, true, "^1\r"},
        {Qt::RightButton, 0, 1, false, "%1\r"},
    };
    for (const Case& c : cases) {
        // Switched on anew for each help case, since every click that sends something in help mode
        // also ends it.
        if (c.help) Menubar_Execute(QStringLiteral("Help"));
        host.clearSent();
        clickCell(c.row, c.item, c.button);
        EXPECT_EQ(host.sent(), c.bytes) << "row " << c.row << " item " << c.item << " button " << int(c.button);
        EXPECT_FALSE(menuHelpMode());
    }
    EXPECT_FALSE(dataform().dashinput->isEnabled()) << "printing hides the dashboard";
}

// Help is chosen twice on purpose. Qt stacks override cursors, so if each call pushed one, the
// single click that ends help mode would leave a cursor behind and the last check would fail.
TEST_F(MenuPane, WithoutAMenuClicksDoNothingAndHelpModeStays) {
    hostMenu();
    Menubar_Execute(QStringLiteral("Help"));
    Menubar_Execute(QStringLiteral("Help"));
    emul().MENUSON = false;
    host.clearSent();
    clickCell(0, 2);
    // A point outside the cells must leave help mode alone too.
    dashmenu_MouseUp(Qt::LeftButton, QPoint(-5, -5));
    EXPECT_EQ(host.sent(), QByteArray());
    EXPECT_TRUE(menuHelpMode());
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WhatsThisCursor);
    emul().MENUSON = true;
    clickCell(0, 2);
    EXPECT_EQ(host.sent(), QByteArray("^1\r"));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "a second Help does not stack the pointer";
}

TEST_F(MenuPane, HomeAndBack) {
    hostMenu();
    EMULMAIN& e = emul();
    const QByteArray f8 = e.fkeydefault[8];
    // With an empty F8 string the comparisons below would pass even if Back sent nothing.
    ASSERT_FALSE(f8.isEmpty());
    host.clearSent();
    Menubar_Execute(QStringLiteral("Home"));
    EXPECT_EQ(host.sent(), QByteArray("HOME\r"));
    Menubar_Execute(QStringLiteral("Back"));
    // Reading sent() also empties it: this expects F8 alone, although HOME went out before and
    // nothing was cleared in between.
    EXPECT_EQ(host.sent(), f8);
    Menubar_Execute(QStringLiteral("Search"));
    EXPECT_EQ(host.sent(), QByteArray());

    QTextEdit* wp = dataform().wpdatainput;
    wp->setEnabled(true);
    // Marks the text as changed, which makes Back ask first. No sends nothing, and Yes sends F8
    // without the text.
    e.docchanged = 1;
    prompts.expectMsg(QStringLiteral("Text Changes will be lost, are you sure?"), vbNo);
    Menubar_Execute(QStringLiteral("Back"));
    EXPECT_EQ(host.sent(), QByteArray()) << "No keeps the changed text";
    prompts.expectMsg(QStringLiteral("Text Changes will be lost, are you sure?"), vbYes);
    Menubar_Execute(QStringLiteral("Back"));
    EXPECT_EQ(host.sent(), f8) << "Yes steps back without the text";
    e.docchanged = 0;
    wp->setPlainText(QStringLiteral("note"));  // an empty text at a menu would send the menu choice
    host.clearSent();
    Menubar_Execute(QStringLiteral("Back"));
    // Kept in a variable because a second sent() for the failure message would come back empty.
    // With docchanged at 0 there is no question, and F8 has to be the last thing sent, whatever
    // goes before it.
    const QByteArray sent = host.sent();
    EXPECT_TRUE(sent.endsWith(f8)) << sent.toStdString();
    EXPECT_TRUE(prompts.allAnswered());
}
