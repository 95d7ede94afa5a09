// The Find and History panes: what a click on a found or history entry sends, the
// pick guard, Findbar's "Search", and the lists' resize rules.
#include "dashtest.h"

#include "core/emulmain.h"
#include "core/ui.h"
#include "dashboard/dashpanes.h"
#include "dashboard/findpane.h"
#include "platform/commandbars/commandbars.h"
#include "platform/editbox/editbox.h"
#include "platform/reportlist/reportlist.h"
#include "shell/dataform.h"
#include "support/loopbackhost.h"

namespace {

// Gives each test a find list of three entries and a history list of two, both on show, on top of
// what MenuScreenTest sets up.
class FindPanes : public MenuScreenTest {
protected:
    void SetUp() override {
        MenuScreenTest::SetUp();
        // A fatal failure in the base SetUp returns from that function only. Without this line the
        // code below would go on with a dataform that may not be there.
        if (HasFatalFailure()) return;
        Dataform& d = dataform();
        // The host's find answer: the second entry came without a key.
        dashfindlistClear();
        // Item 0 holds the key that is sent, item 1 the text to click and item 2 an icon only.
        dashfindlistAdd({FindItem{"INV", {}, 0}, FindItem{"Invoices", "Invoices", 0}, FindItem{{}, "Help", 2}});
        dashfindlistAdd({FindItem{{}, {}, 0}, FindItem{"No Key", "No Key", 0}, FindItem{{}, "Help", 2}});
        // The key ends in a byte outside ASCII, which has to reach the host as that same single
        // byte.
        dashfindlistAdd({FindItem{"CUS\xe9", {}, 0}, FindItem{"Customers", "Customers", 0}, FindItem{{}, "Help", 2}});
        dashfindlistPopulate();
        ReportList* h = d.dashhistlist;
        h->clearRecords();
        for (const char* key : {"OE", "IM"}) {
            ReportRecord& r = h->addRecord();
            r.item(0).value = QString::fromLatin1(key);
            r.item(1).value = QString(QStringLiteral("Entry ") + QLatin1String(key));
            r.item(2).value = QStringLiteral("2024-03-01 09:15:00");
        }
        h->populate();
        // The find pane's id depends on the layout and is asked for, while the history pane has a
        // fixed one.
        showPane(emul().dockfindid);
        showPane(HistoryPaneId);
        // The click helper needs cell rectangles, and these are valid only once the shown lists
        // have been laid out.
        settle();
    }
    // Clicks a cell of list; the bytes the host received.
    QByteArray click(ReportList* l, int row, int item, Qt::MouseButton b = Qt::LeftButton) {
        host.clearSent();
        const QRect r = l->cellRect(row, item);
        EXPECT_TRUE(r.isValid()) << l->objectName().toStdString() << " " << row << " " << item;
        // This text equals none of the expected byte strings. An empty result would pass as
        // "nothing sent" in the cases that expect no bytes.
        if (!r.isValid()) return "<no cell>";
        // The list's own signal is raised at the centre of the cell, so the test covers what the
        // dashboard does with a click and not how the widget turns mouse events into one.
        Q_EMIT l->mouseUp(b, r.center());
        return host.sent();
    }
    ReportList* find() { return dataform().dashfindlist; }
    ReportList* hist() { return dataform().dashhistlist; }
};

TEST_F(FindPanes, OnlyTheTextRunsTheEntryAndHidesTheDashboard) {
    Dataform& d = dataform();
    ASSERT_EQ(find()->rowCount(), 3);
    EXPECT_EQ(find()->itemAt(0, 2)->icon, 2);
    // Empty bytes mean that the click must do nothing. The entry without a key still runs and
    // sends a bare carriage return, and the right button counts like the left.
    struct Case {
        ReportList* list;
        int row, item;
        Qt::MouseButton button;
        QByteArray bytes;
    } cases[] = {
        {find(), 0, 1, Qt::LeftButton, "INV\r"},   {find(), 2, 1, Qt::RightButton, "CUS\xe9\r"},
        {find(), 1, 1, Qt::LeftButton, "\r"},      {find(), 0, 2, Qt::LeftButton, ""},
        {hist(), 1, 1, Qt::RightButton, "IM\r"},   {hist(), 0, 2, Qt::LeftButton, ""},
    };
    for (const Case& c : cases) {
        // A run leaves dashinput disabled, so it is enabled again for each case; otherwise a case
        // that sends nothing would find the state of the case before it.
        d.dashinput->setEnabled(true);
        EXPECT_EQ(click(c.list, c.row, c.item, c.button), c.bytes) << c.list->objectName().toStdString() << " " << c.row;
        EXPECT_EQ(d.dashinput->isEnabled(), c.bytes.isEmpty()) << "a run hides the dashboard";
    }
}

TEST_F(FindPanes, PickGuardSwallowsOneFindClickOnlyAtAMenu) {
    EMULMAIN& e = emul();
    // The guard is armed once and followed through the whole test: a history click runs and leaves
    // it at 1, clicks without a menu send nothing and leave it at 1, the first find click at a
    // menu only clears it, and the next one sends "INV".
    e.skiplistclick = 1;
    EXPECT_EQ(click(hist(), 0, 1), "OE\r") << "history has no guard";
    EXPECT_EQ(e.skiplistclick, 1);
    e.MENUSON = false;
    EXPECT_EQ(click(find(), 0, 1), "");
    EXPECT_EQ(click(hist(), 0, 1), "");
    EXPECT_EQ(e.skiplistclick, 1) << "without a menu the guard stays";
    e.MENUSON = true;
    // Column 2 never sends anything, so the cleared guard is the only trace this click leaves.
    EXPECT_EQ(click(find(), 0, 2), "") << "any column clears the guard";
    EXPECT_EQ(e.skiplistclick, 0);
    EXPECT_EQ(click(find(), 0, 1), "INV\r");
}

TEST_F(FindPanes, SearchSendsFindMenuThenTheText) {
    Dataform& d = dataform();
    CommandBarControl* search = requireControl(*d.Findbar, 1021);
    emul().MENUSON = false;  // with or without a menu
    // Empty text sends the menu command alone; "inv" sends a second line after it. The input is
    // cleared in both cases.
    for (const auto& [text, bytes] : {std::pair<QString, QByteArray>{QString(), "FIND_MENU\r"},
                                      std::pair<QString, QByteArray>{QStringLiteral("inv"), "FIND_MENU\rinv\r"}}) {
        d.dashinput->setEnabled(true);
        d.findinput->setText(text);
        host.clearSent();
        search->execute();
        EXPECT_EQ(host.sent(), bytes);
        EXPECT_TRUE(d.findinput->text().isEmpty());
        EXPECT_FALSE(d.dashinput->isEnabled()) << "the dashboard is hidden first";
    }
    // The last search left bytes behind, so they are cleared before the unknown name is tried.
    host.clearSent();
    Findbar_Execute(QStringLiteral("Other"));
    EXPECT_EQ(host.sent(), "");
}

TEST_F(FindPanes, ResizeRules) {
    // Neither side of 777 can come out of the boxes below, so a 777 in a result means that the
    // list kept its own size on that side.
    const QSizeF list(777, 777);
    // The find list takes the box's width and, from 200 twips on, its height less 200: 1200 gives
    // 1000, and 200 gives 0, while 199 stays 199. The history list takes the width less 5 and,
    // above 650, the height less 650: 651 gives 1, while at 650 it keeps its own height.
    struct Row {
        bool find;
        QSizeF box, expected;
    } rows[] = {
        {true, {2000, 199}, {2000, 199}}, {true, {2000, 200}, {2000, 0}},  {true, {3000, 1200}, {3000, 1000}},
        {false, {1000, 650}, {995, 777}}, {false, {1000, 651}, {995, 1}},
    };
    for (const Row& r : rows)
        EXPECT_EQ(r.find ? findListResize(r.box, list) : histListResize(r.box, list), r.expected)
            << r.find << " " << r.box.width() << "x" << r.box.height();
    // The boxes' resize handlers apply them.
    Dataform& d = dataform();
    d.dashhist->resize(twipsToPixels(3000), twipsToPixels(1500));
    d.dashfind->resize(twipsToPixels(3000), twipsToPixels(1500));
    settle();
    // Computed from the box's real width and not from 3000, because the size in whole pixels, or
    // the docking layout, can differ from what was asked for.
    EXPECT_EQ(hist()->width(), twipsToPixels(widthTwips(d.dashhist) - 5));
    EXPECT_EQ(find()->width(), d.dashfind->width());
    // The height is checked only where the box ended up above the threshold, as the other branch
    // of the rule would give another result. The same goes for the find box below.
    if (heightTwips(d.dashhist) > 650) {
        EXPECT_EQ(hist()->height(), twipsToPixels(heightTwips(d.dashhist) - 650));
    }
    if (heightTwips(d.dashfind) >= 200) {
        EXPECT_EQ(find()->height(), twipsToPixels(heightTwips(d.dashfind) - 200));
    }
}

}  // namespace
