// The host grids: the model over gridcells (get-text, store, the edited cell, headers)
// and the grid's keys, with the menu choice stepped on menu screens.
#include "fieldtest.h"

#include "interaction/fieldkeys.h"
#include "interaction/hostgridmodel.h"
#include "platform/editbox/editbox.h"

#include <QApplication>
#include <QTableView>
#include <QTest>
#include <QTimer>

class HostGrid : public FieldTest {
protected:
    void SetUp() override {
        FieldTest::SetUp();
        view = new QTableView();
        model = attachHostGrid(view, 2);
        model->setGridSize(5, 5);
    }
    void TearDown() override {
        delete view;
        FieldTest::TearDown();
    }
    QString shown(int row, int col) { return model->index(row - 1, col - 1).data().toString(); }
    QTableView* view = nullptr;
    HostGridModel* model = nullptr;
};

TEST_F(HostGrid, CellsComeFromTheStoreExceptHeadersAndTheEditedCell) {
    EMULMAIN& e = emul();
    e.gridcells.insert("2:3:4", "ABC");
    e.gridcells.insert("2:0:4", "HEAD");
    e.gridcells.insert("3:3:4", "OTHER");
    EXPECT_EQ(shown(3, 4), QStringLiteral("ABC"));
    EXPECT_EQ(model->headerData(3, Qt::Horizontal).toString(), QStringLiteral("4"));
    EXPECT_FALSE(hostGridSupplied(2, 0, 4).has_value());
    EXPECT_FALSE(hostGridSupplied(2, 3, 0).has_value());

    // The cell a field request names shows the grid's own text.
    e.editgrid = 2;
    e.editcol = 4;
    e.editrow = 3;
    model->setOwnText(3, 4, "MINE");
    EXPECT_EQ(shown(3, 4), QStringLiteral("MINE"));
    igrid_selection(1, 3);  // a selection on any grid: the store again
    EXPECT_EQ(shown(3, 4), QStringLiteral("ABC"));

    // Editing stores the text and sends nothing; it survives a new model of the index.
    model->setData(model->index(4, 1), QStringLiteral("XYZ"));
    EXPECT_EQ(e.gridcells.value("2:5:2"), QByteArray("XYZ"));
    HostGridModel later(2);
    later.setGridSize(5, 5);
    EXPECT_EQ(later.index(4, 1).data().toString(), QStringLiteral("XYZ"));
    EXPECT_TRUE(host.sent().isEmpty());
}

TEST_F(HostGrid, UpAndDownStepTheMenuChoiceOnMenuScreens) {
    EMULMAIN& e = emul();
    e.MENUSON = true;
    e.DATAON = false;
    e.menucount = 5;
    const struct {
        int from;
        int key;
        int to;
    } steps[] = {{5, 40, 1}, {1, 38, 5}, {2, 40, 3}, {0, 38, -1}};
    for (const auto& s : steps) {
        e.menuchoice = s.from;
        IGRID_Keydown(2, s.key, 0);
        EXPECT_EQ(e.menuchoice, s.to) << s.from << " key " << s.key;
    }
    EXPECT_EQ(e.fieldpending, 1);
    EXPECT_TRUE(host.sent().isEmpty());
    // An empty answer then sends the negative choice.
    IGRID_Keydown(2, 9, 0);
    EXPECT_EQ(host.sent(), QByteArray("-1\r"));
}

TEST_F(HostGrid, KeysAnswerWithTheCurrentCellText) {
    EMULMAIN& e = emul();
    e.gridcells.insert("2:1:1", "5");
    e.fieldoriginal = "5";
    e.editgrid = 2;
    e.editcol = 1;
    e.editrow = 1;
    view->hide();
    view->show();  // shown after a field request: the named cell is current
    ASSERT_EQ(view->currentIndex(), model->index(0, 0));
    EXPECT_EQ(gridAnswerText(2), QByteArray("5"));

    // An untouched cell answers its value, never DELETE.
    e.fielddata = "5";
    QTest::keyClick(view, Qt::Key_Tab);
    EXPECT_EQ(host.sent(), QByteArray("5\r"));
    EXPECT_EQ(e.fieldpending, 0);
    QTest::keyClick(view, Qt::Key_Return);  // the host is not waiting
    EXPECT_TRUE(host.sent().isEmpty());

    // Edited to 9 in the cell editor; Enter answers 9 CR. The answered screen does not
    // stop the grid.
    e.fieldpending = 1;
    e.lastanswered = e.fieldcounter;
    e.uppercaseinput = 1;
    view->edit(view->currentIndex());
    auto* editor = view->findChild<EditBox*>(QStringLiteral("igridcell"));
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("9a"));
    EXPECT_EQ(editor->text(), QStringLiteral("9A"));
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_EQ(host.sent(), QByteArray("9A\r"));

    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        bool inquiry;
        QByteArray expect;
    } keys[] = {{Qt::Key_Delete, Qt::ShiftModifier, false, "\x7f"},
                {Qt::Key_F3, Qt::ShiftModifier, false, "\x01" "b\r"},
                {Qt::Key_F3, Qt::ShiftModifier, true, "INSERT\r"},
                {Qt::Key_PageDown, Qt::NoModifier, false, "\x1bK"}};
    for (const auto& k : keys) {
        e.fieldpending = 1;
        if (k.inquiry)
            showInquiry({QStringLiteral("A ")});
        else
            inquiryPanel().panel->hide();
        QTest::keyClick(view, k.key, k.mods);
        EXPECT_EQ(host.sent(), k.expect);
        EXPECT_EQ(e.fieldpending, 0);
    }
}

// The grid's answer lets the message loop run once it is sent: a field request that comes
// in then stays pending (the grid keeps answering keys).
TEST_F(HostGrid, ARequestArrivingWhileTheAnswerIsSentStaysPending) {
    EMULMAIN& e = emul();
    e.gridcells.insert("2:1:1", "7");
    view->setCurrentIndex(model->index(0, 0));
    e.fieldpending = 1;
    QTimer::singleShot(0, view, [] { emul().fieldpending = 1; });
    IGRID_Keydown(2, 13, 0);
    EXPECT_EQ(host.sent(), QByteArray("7\r"));
    EXPECT_EQ(e.fieldpending, 1);
}

// Keys typed in the open cell editor (the focus widget) are answered once: the editor
// answers them and the grid behind it does not answer them again.
TEST_F(HostGrid, KeysInTheCellEditorAreAnsweredOnce) {
    EMULMAIN& e = emul();
    e.MENUSON = true;
    e.DATAON = false;
    e.menucount = 5;
    e.menuchoice = 2;
    e.fielddisplay = "1";  // the cell is empty: a changed answer
    view->resize(400, 200);
    view->show();
    view->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(view));
    view->setCurrentIndex(model->index(0, 0));
    view->edit(view->currentIndex());
    auto* editor = qobject_cast<EditBox*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    ASSERT_EQ(editor->objectName(), QStringLiteral("igridcell"));

    QTest::keyClick(editor, Qt::Key_Down);
    EXPECT_EQ(e.menuchoice, 3);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
    EXPECT_EQ(e.menuchoice, 2);
    EXPECT_TRUE(host.sent().isEmpty());

    // F2 on the empty cell at a menu: the menu choice, once.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2);
    EXPECT_EQ(host.sent(), QByteArray("2\r"));

    // Ctrl+Pause: ETX once, and host-screen mode is left once.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Pause, Qt::ControlModifier);
    EXPECT_EQ(host.sent(), QByteArray("\x03"));
    EXPECT_EQ(e.inputopen, 0);
}
