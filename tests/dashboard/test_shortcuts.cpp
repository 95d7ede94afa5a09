// The Shortcuts pane against the test host's table: additions (typed, the menu pane's
// star, FKEYBAR's right click), runs, removals, moves and drags, and what each leaves
// in OPERATOR_SHORTCUTS.
#include "dashdatatest.h"

#include "dashboard/dashpanes.h"
#include "dashboard/menupane.h"
#include "dashboard/shortcuts.h"
#include "platform/commandbars/commandbars.h"
#include "platform/docking/dockmanager.h"
#include "support/loopbackhost.h"

#include <QMimeData>

namespace {

// Drives the shortcut list through its own mouse handler and then compares two views of the
// result: the rows the list shows and the rows a fresh connection reads from the table. SetUp
// links a loopback host and loads operator OPS, whose five starting rows are 12;3, 12;4, AR, GL
// and IV with SEQUENCE 0 to 4. Tests queue the expected boxes in prompts before the click that
// raises them, because the click runs to its end before it returns. Cell columns decide the
// action: 1 runs or adds, 2 removes, 3 moves up and 4 moves down.
class Shortcuts : public DashData {
protected:
    void SetUp() override {
        DashData::SetUp();
        if (IsSkipped()) return;
        EMULMAIN& e = emul();
        e.loginstate = 5;
        e.guimode = 0;
        ASSERT_TRUE(session.link());
        e.guimode = 1;
        load(QStringLiteral("OPS"));
        e.MENUSON = true;
        settle();
        // The tests address rows by index and expect additions at row 5, so a different starting
        // count would make their results meaningless.
        ASSERT_EQ(list()->rowCount(), 5);
    }
    ReportList* list() { return dataform().dashcutlist; }
    void click(int row, int item, Qt::MouseButton b = Qt::LeftButton) {
        // The handler takes a point, not a cell, so the centre of the cell is passed. An invalid
        // rectangle stops the helper before it could click somewhere else.
        const QRect r = list()->cellRect(row, item);
        ASSERT_TRUE(r.isValid()) << row << " " << item;
        dashcutlist_MouseUp(b, r.center());
    }
    // The list's command texts in order.
    QStringList shown() { return column(list(), 0); }
    // The operator's stored rows as "command=SEQUENCE", in SEQUENCE order.
    QStringList stored(const QString& op = QStringLiteral("OPS")) {
        // A connection of its own shows what reached the database, independent of what the list
        // holds in memory.
        OdbcConnection c;
        c.open(DashConnectionString());
        // The cast sorts by number; as text, a SEQUENCE of 10 would come before 2. MENU settles
        // the order if two rows share a SEQUENCE.
        const OdbcRows r = c.query(
            QStringLiteral("SELECT MENU, MENU_SEL, SEQUENCE FROM OPERATOR_SHORTCUTS WHERE OPERATOR = ? "
                           "ORDER BY CAST(SEQUENCE AS INTEGER), MENU"),
            {op});
        QStringList out;
        for (const QVariantList& row : r.rows) {
            // A NULL selection and an empty one both become an empty string here, so either prints
            // as "GL=3" without a semicolon.
            const QString sel = row[1].toString();
            out << row[0].toString() + (sel.isEmpty() ? QString() : QLatin1Char(';') + sel) + QLatin1Char('=') +
                       row[2].toString();
        }
        return out;
    }
    LoopbackHost session;
};

TEST(ShortcutStatements, SplitAndSelectionMatch) {
    // Only the first semicolon splits: "12;3;x" gives menu 12 and selection "3;x". A command
    // without one gives an empty selection.
    EXPECT_EQ(splitShortcutCommand(QStringLiteral("12;3;x")).menu, QStringLiteral("12"));
    EXPECT_EQ(splitShortcutCommand(QStringLiteral("12;3;x")).selection, QStringLiteral("3;x"));
    EXPECT_EQ(splitShortcutCommand(QStringLiteral("AR")).selection, QString());
    // The values are bound, never pasted: a quote stays a value.
    const ShortcutStatement del = shortcutDelete(QStringLiteral("O'B"), QStringLiteral("12;3"));
    EXPECT_EQ(del.sql, QStringLiteral("DELETE FROM  OPERATOR_SHORTCUTS WHERE OPERATOR = ? AND MENU = ? AND MENU_SEL = ?"));
    EXPECT_EQ(del.params, QVariantList({QStringLiteral("O'B"), QStringLiteral("12"), QStringLiteral("3")}));
    const ShortcutStatement plain = shortcutRenumber(QStringLiteral("OP"), QStringLiteral("AR"), 2);
    // A command without a selection must match rows stored with "" as well as rows stored with
    // NULL, which "= ?" alone never matches in SQL.
    EXPECT_TRUE(plain.sql.endsWith(QLatin1String("AND (MENU_SEL = ? OR MENU_SEL IS NULL)")));
    EXPECT_FALSE(plain.params[3].toString().isNull()) << "an empty selection is bound as \"\", not NULL";
    // The first value joins operator and whole command with an asterisk, and the position is bound
    // as text, "4".
    EXPECT_EQ(shortcutInsert(QStringLiteral("OP"), QStringLiteral("12;3"), QStringLiteral(" Sales"), 4).params,
              QVariantList({QStringLiteral("OP*12;3"), QStringLiteral(" Sales"), QStringLiteral("4")}));
}

TEST_F(Shortcuts, TypedEntryIsAddedOnceAndBringsThePaneForward) {
    // Another pane is put in front first; otherwise the visibility check at the end could pass
    // without the addition doing anything.
    selectPane(emul().dockchartsid);
    prompts.expectInput(QStringLiteral("Enter Text"), QStringLiteral("12. Sales"));
    prompts.expectMsg(QStringLiteral(" Sales--- has been added to your shortcut list."));
    click(0, 1, Qt::RightButton);
    ASSERT_EQ(list()->rowCount(), 6);
    // From "12. Sales" the number and dot are dropped. The command column is trimmed, while the
    // caption keeps its leading space.
    EXPECT_EQ(list()->text(5, 0), QStringLiteral("Sales---"));
    EXPECT_EQ(list()->text(5, 1), QStringLiteral(" Sales---"));
    EXPECT_EQ(list()->itemAt(5, 1)->tooltip, QString()) << "the plainer form until the next load";
    EXPECT_EQ(list()->itemAt(5, 2)->icon, 4);
    // Positions count from 0, so the sixth entry is stored with SEQUENCE 5.
    EXPECT_EQ(stored().last(), QStringLiteral("Sales---=5")) << "the host filled MENU from Z_ID";
    EXPECT_EQ(dashPanes().dockshortcuts, findPane(ShortcutsPaneId));
    EXPECT_TRUE(findPane(ShortcutsPaneId)->isVisible());

    // The same text again; a cancelled box; an empty answer.
    prompts.expectInput(QStringLiteral("Enter Text"), QStringLiteral("Sales "));
    prompts.expectMsg(QStringLiteral("Item is already on your shortcut list"));
    prompts.expectInput(QStringLiteral("Enter Text"), std::nullopt);
    prompts.expectInput(QStringLiteral("Enter Text"), QString());
    // The three clicks use up the queued answers in order: the duplicate with its message, the
    // cancelled box, then the empty text. The last two end without a message.
    for (int i = 0; i < 3; ++i) click(1, 1, Qt::RightButton);
    EXPECT_TRUE(prompts.allAnswered());
    EXPECT_EQ(list()->rowCount(), 6);
    EXPECT_EQ(stored().size(), 6);

    // The next load shows the stored entry in its place.
    load(QStringLiteral("OPS"));
    // The entry comes last after a reload because its SEQUENCE, 5, is the highest.
    EXPECT_EQ(shown().last(), QStringLiteral("Sales---"));
}

TEST_F(Shortcuts, RunClickSendsTheCommandOnlyAtAMenu) {
    struct Case {
        int row, item;
        Qt::MouseButton button;
        bool menu;
        QByteArray bytes;
    } cases[] = {
        {0, 1, Qt::LeftButton, true, "12;3\r"}, {2, 1, Qt::LeftButton, true, "AR\r"},
        {0, 1, Qt::MiddleButton, true, ""},     {0, 1, Qt::LeftButton, false, ""},
        {0, 2, Qt::LeftButton, false, ""},
    };
    for (const Case& c : cases) {
        emul().MENUSON = c.menu;
        // Cleared for each case, so that bytes sent by an earlier click cannot satisfy or spoil
        // this one.
        session.clearSent();
        click(c.row, c.item, c.button);
        EXPECT_EQ(session.sent(), c.bytes) << c.row << " " << c.item << " " << int(c.button);
    }
    // The last case clicks the removal cell with MENUSON false, which must leave the row in place.
    EXPECT_EQ(list()->rowCount(), 5) << "nothing removed without a menu";
}

TEST_F(Shortcuts, RemovalMatchesTheSelectionAndRenumbers) {
    // "12;3" goes, "12;4" of the same menu stays.
    prompts.expectMsg(QStringLiteral("Sales Orders has been removed from your Shortcut list."));
    click(0, 2, Qt::RightButton);
    EXPECT_EQ(shown(), QStringList({"12;4", "AR", "GL", "IV"}));
    // The gap is closed at once: 12;4 moves from 1 to 0, and the others follow down by one.
    EXPECT_EQ(stored(), QStringList({"12;4=0", "AR=1", "GL=2", "IV=3"}));
    // The second of four: the three left hold 0, 1 and 2 (GL's selection is NULL).
    prompts.expectMsg(QStringLiteral("Receivables has been removed"));
    click(1, 2);
    EXPECT_EQ(stored(), QStringList({"12;4=0", "GL=1", "IV=2"}));
    // This operator's name contains a quote, so the check also needs the name to be bound as a
    // value.
    EXPECT_EQ(stored(QStringLiteral("O'B")).size(), 6) << "another operator's rows are untouched";
}

TEST_F(Shortcuts, MovesStoreTheNewOrder) {
    // AR at row 2 changes places with 12;4 at row 1, and both stored numbers change with it.
    click(2, 3);  // the third of five, up
    EXPECT_EQ(shown(), QStringList({"12;3", "AR", "12;4", "GL", "IV"}));
    EXPECT_EQ(stored(), QStringList({"12;3=0", "AR=1", "12;4=2", "GL=3", "IV=4"}));
    click(3, 4, Qt::RightButton);  // GL down, any button
    EXPECT_EQ(stored(), QStringList({"12;3=0", "AR=1", "12;4=2", "IV=3", "GL=4"}));

    prompts.expectMsg(QStringLiteral("This item is at the top."));
    prompts.expectMsg(QStringLiteral("This item is at the bottom."));
    // At either end there is no neighbour to swap with: a message appears and the stored order
    // stays as it was.
    click(0, 3);
    click(4, 4);
    EXPECT_TRUE(prompts.allAnswered());
    EXPECT_EQ(stored(), QStringList({"12;3=0", "AR=1", "12;4=2", "IV=3", "GL=4"}));
}

TEST_F(Shortcuts, DragStoresTheOrderTheListMovedTo) {
    ReportModel* m = list()->reportModel();
    // mimeData returns an object the caller owns, hence the unique_ptr.
    std::unique_ptr<QMimeData> drag(m->mimeData({m->index(4, 1)}));
    // Dropping at row 0 puts IV before the first row, so the other four each move down one and all
    // five stored numbers change.
    m->dropMimeData(drag.get(), Qt::MoveAction, 0, 0, {});
    EXPECT_EQ(shown(), QStringList({"IV", "12;3", "12;4", "AR", "GL"}));
    EXPECT_EQ(stored(), QStringList({"IV=0", "12;3=1", "12;4=2", "AR=3", "GL=4"}));
}

TEST_F(Shortcuts, CommandBarRightClickAddsHostMenuCommands) {
    CommandBar* bar = dataform().FKEYBAR->bar(1);
    auto control = [&](int id, const QString& caption, const QString& parameter) {
        CommandBarControl* c = bar->addControl(BarControlType::Button, id, caption, -1, true);
        c->setParameter(parameter);
        return c;
    };
    const QString longKey(120, u'K');
    emul().MENUSON = false;  // works with or without a menu
    // Id 1108 adds nothing although its parameter has a command after the first letter; the final
    // lists hold no "77".
    Q_EMIT dataform().FKEYBAR->controlRightClicked(control(1108, QStringLiteral("Own"), QStringLiteral("M77")));
    prompts.expectMsg(QStringLiteral("Stock Report has been added to your shortcut list."));
    // The first character of the parameter is not part of the command: "MSTK" is stored as "STK".
    Q_EMIT dataform().FKEYBAR->controlRightClicked(control(1109, QStringLiteral("Stock Report"), QStringLiteral("MSTK")));
    prompts.expectMsg(QStringLiteral("Long has been added"));
    // Of the 120 characters after the leading M, 99 are kept, both in the list and in the table.
    Q_EMIT dataform().FKEYBAR->controlRightClicked(control(1120, QStringLiteral("Long"), u'M' + longKey));
    // A one-character parameter has no command: refused, nothing stored.
    prompts.expectMsg(QStringLiteral("Bare cannot be added to your shortcut list: it has no menu command."));
    Q_EMIT dataform().FKEYBAR->controlRightClicked(control(1121, QStringLiteral("Bare"), QStringLiteral("M")));
    EXPECT_TRUE(prompts.allAnswered());
    EXPECT_EQ(shown().mid(5), QStringList({"STK", QString(99, u'K')}));
    EXPECT_EQ(stored().mid(5), QStringList({"STK=5", QString(99, u'K') + QStringLiteral("=6")}));
}

TEST_F(Shortcuts, MenuStarAddsTheEntryOnceAndRefusesOneWithoutKey) {
    EMULMAIN& e = emul();
    const QByteArray EOT("\x04");
    // Entries left from an earlier menu are emptied before the two lines are set.
    e.menulines.fill({});
    // Each line holds the text, the key and a third field, separated by the byte 4. Here the key
    // is CM.
    e.menulines[0] = " 1. Cust. Maint." + EOT + "CM" + EOT + "1";
    // Two separators in a row leave the key empty, which is what makes this entry refusable.
    e.menulines[1] = " 2. Nothing" + EOT + EOT + "1";
    e.menucount = 2;
    DisplayMenuForm();
    ReportList* menu = dataform().dashmenu;
    // Column 3 of the menu list holds the star.
    auto star = [&](int row) { dashmenu_MouseUp(Qt::RightButton, menu->cellRect(row, 3).center()); };
    prompts.expectMsg(QStringLiteral(" Maint. has been added to your shortcut list."));
    star(0);
    prompts.expectMsg(QStringLiteral("Item is already on your shortcut list"));
    star(0);
    prompts.expectMsg(QStringLiteral("Nothing cannot be added to your shortcut list: it has no menu command."));
    star(1);
    EXPECT_TRUE(prompts.allAnswered());
    EXPECT_EQ(shown().mid(5), QStringList({"CM"}));
    // The caption keeps just " Maint." of " 1. Cust. Maint."; the number and "Cust." are gone.
    EXPECT_EQ(list()->text(5, 1), QStringLiteral(" Maint."));
    EXPECT_EQ(stored().mid(5), QStringList({"CM=5"}));
}

}  // namespace
