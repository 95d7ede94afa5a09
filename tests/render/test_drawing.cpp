// The full drawing and the in-place update of a host screen on the real Dataform:
// display items, their colours and captions, pools, popups, spare controls, errors.
#include "render/rendertest.h"

#include "commandbar/widgetcolors.h"
#include "commandbar/yarsettings.h"
#include "dashboard/dashpanes.h"
#include "core/prompter.h"
#include "core/ui.h"
#include "interaction/hostgridmodel.h"
#include "link/reconnect.h"
#include "render/render.h"
#include "screen/forms.h"
#include "screen/screen.h"
#include "shell/dataform.h"
#include "shell/kez.h"

#include <QLabel>
#include <QMdiSubWindow>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>

class Drawing : public RenderTest {};

TEST_F(Drawing, DisplayItemsCaptionsAlignmentAndColours) {
    yarsettings& ys = yarSettings();
    struct Case {
        QByteArray record;
        QString caption;
        bool right;
        const QWidget* back;
        const QWidget* fore;
    } cases[] = {
        {"A,1,9,2,0,0,,1,0|Customer:", "Customer:", false, ys.highlite[11], ys.highlite[11]},
        {"B,12,8,2,0,0,R,0,0|ACME", "ACME", true, ys.activeappcoloralt, ys.activeappcoloralt},
        {"C,1,5,3,0,0,,H5,0|A & B", "A & B", false, ys.highlite[4], ys.highlite[4]},
        {"D,8,5,3,0,0,,H99,0|~~~", "   ", false, ys.disabledappcolor, ys.ActiveAppcolor},
        {"E,1,5,4,0,0,,H12,0|x\xb2y", "x y", false, ys.highlite[11], ys.highlite[11]},
        {"F,9,5,4,0,0,,10,0| lead", " lead", false, ys.ActiveAppcolor, ys.ActiveAppcolor},
        {"G,20,4,4,0,0,,,0|plain", "plain", false, ys.ActiveAppcolor, ys.ActiveAppcolor},
    };
    for (const Case& c : cases) display(1, c.record);
    drawFull();
    for (int i = 0; i < int(std::size(cases)); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.record.toStdString());
        QLabel* l = label(i + 1);
        EXPECT_EQ(l->text(), c.caption);
        EXPECT_EQ(l->textFormat(), Qt::PlainText);
        EXPECT_EQ(bool(l->alignment() & Qt::AlignRight), c.right);
        EXPECT_EQ(backColor(l), backColor(c.back));
        EXPECT_EQ(foreColor(l), foreColor(c.fore));
        EXPECT_FALSE(l->isHidden());
    }
    // Column c, row r stand at c + 1, r + 1; the width is the item's length.
    EXPECT_EQ(cells(label(2)), QRectF(13, 3, 8, 0.9));
    EXPECT_EQ(label(2)->property("Tag").toString(), QStringLiteral("1:B-12-2"));

    // A leading blank right-aligns only up to host version 2.
    emul().hostversion = 2;
    drawFull();
    EXPECT_TRUE(label(6)->alignment() & Qt::AlignRight);
    EXPECT_TRUE(label(4)->alignment() & Qt::AlignRight);  // "~~~" became blanks
    EXPECT_EQ(emul().rendering, 0);
}

TEST_F(Drawing, ColourCodeOutOfRangeIsReportedWithItsStep) {
    display(1, "A,1,4,2,0,0,,H21,0|text");
    display(1, "B,1,4,3");  // no "|": no attributes, no grid field
    prompts.expectMsg(QStringLiteral("ERROR 340 Control array element '20' doesn't exist in DisplayDataForm 23"), vbIgnore);
    prompts.expectMsg(QStringLiteral("ERROR 9 Subscript out of range in DisplayDataForm 22"), vbIgnore);
    drawFull();
    EXPECT_TRUE(prompts.allAnswered());
    EXPECT_EQ(label(1)->text(), QStringLiteral("text"));
    EXPECT_EQ(emul().shownscreen, 1);
}

// The pools' members are made as a screen first uses them: a drawing leaves the rest
// unmade, and a member made later stands where it was reserved, under the later ones.
TEST_F(Drawing, ADrawingMakesOnlyTheMembersItUses) {
    Dataform& d = form();
    display(1, "A,1,4,2,0,1,,,0|one");
    display(1, "B,10,4,2,1,0,,,0|two");
    drawFull();
    EXPECT_NE(d.normaldisplay.made(2), nullptr);
    EXPECT_NE(d.LINKBUTTON.made(1), nullptr);
    EXPECT_NE(d.IMAGEBUTTON.made(2), nullptr);
    for (ControlPool* pool : {&d.normaldisplay, &d.dimdisplay, &d.reversedisplay, &d.LINKBUTTON, &d.IMAGEBUTTON,
                              &d.scanimage, &d.promptdisplay, &d.box}) {
        SCOPED_TRACE(pool->name().toStdString());
        for (int i = 3; i <= pool->ubound(); ++i) EXPECT_EQ(pool->made(i), nullptr) << i;
        EXPECT_TRUE(pool->exists(pool->ubound()));
    }
    // Made now, reverse field 3 stands under the grids made at load, box 1 above them.
    QWidget* reverse3 = d.reversedisplay.get(3);
    QWidget* box1 = d.box.get(1);
    auto stackOf = [&](QWidget* w) { return d.AppWind->children().indexOf(w); };
    EXPECT_LT(stackOf(reverse3), stackOf(d.igrid.get(1)));
    EXPECT_LT(stackOf(d.igrid.get(3)), stackOf(box1));
    EXPECT_TRUE(reverse3->isHidden());
    EXPECT_TRUE(box1->isHidden());
}

TEST_F(Drawing, ItemsSentTwiceFewerItemsAndManyLabels) {
    EMULMAIN& e = emul();
    display(1, "A,1,4,2,0,1,,,0|old");
    display(1, "B,10,4,2,0,0,,,0|two");
    display(1, "A,1,4,2,0,1,,,0|new");  // sent again: the same label, its latest record
    display(1, "C,20,4,2,1,0,,,0|img");
    drawFull();
    EXPECT_EQ(e.normalused[1], 3);
    EXPECT_EQ(label(1)->text(), QStringLiteral("new"));
    EXPECT_FALSE(form().LINKBUTTON.get(1)->isHidden());
    EXPECT_FALSE(form().IMAGEBUTTON.get(3)->isHidden());

    // The next screen has one item: the others park at row 999 with their buttons hidden.
    ClearDataScreen();
    display(1, "Z,1,4,2,0,0,,,0|only");
    drawFull();
    EXPECT_EQ(e.normalused[1], 1);
    EXPECT_EQ(label(1)->text(), QStringLiteral("only"));
    for (int i : {2, 3}) {
        EXPECT_EQ(cells(label(i)).top(), 999);
        EXPECT_FALSE(label(i)->isHidden()) << "labels are parked, never hidden";
    }
    EXPECT_TRUE(form().LINKBUTTON.get(1)->isHidden());
    EXPECT_TRUE(form().IMAGEBUTTON.get(3)->isHidden());

    // 120 labels: members above 100 are created shown and entered in the loaded set.
    ClearDataScreen();
    for (int i = 1; i <= 120; ++i)
        display(1, "N" + QByteArray::number(i) + ",1,3," + QByteArray::number(i % 24) + ",0,0,,,0|" + QByteArray::number(i));
    drawFull();
    EXPECT_EQ(e.normalused[1], 120);
    EXPECT_EQ(e.maxcontrolindex, 120);
    EXPECT_TRUE(e.normalloaded.contains(120));
    ASSERT_NE(label(120), nullptr);
    EXPECT_EQ(label(120)->text(), QStringLiteral("120"));
    EXPECT_FALSE(label(120)->isHidden());
}

TEST_F(Drawing, TheSlotOnShowIsUpdatedInPlace) {
    EMULMAIN& e = emul();
    display(1, "A,1,4,2,0,0,,,0|one");
    display(1, "B,10,4,2,0,0,,,0|two");
    drawFull();
    ASSERT_EQ(e.shownscreen, 1);
    EXPECT_EQ(e.itemcount[1], 2);  // the tests' store adds to both lists; the update takes the delta
    e.itemcount[1] = 0;
    e.newdimnames[1].clear();
    e.reverselist[1].clear();

    display(1, "B,10,4,2,0,0,,,0|TWO");
    display(1, "C,20,4,5,0,0,,,0|three");
    e.shownscreen = 1;
    draw();
    EXPECT_EQ(label(2)->text(), QStringLiteral("TWO"));  // redrawn on its label
    EXPECT_EQ(label(3)->text(), QStringLiteral("three"));
    EXPECT_EQ(e.normalused[1], 3);
    EXPECT_EQ(e.maxcontrolindex, 2);
    EXPECT_EQ(e.itemcount[1], 0);
    EXPECT_EQ(e.rendering, 0);
    EXPECT_EQ(e.shownscreen, 1);
    EXPECT_FALSE(form().AppWind->isHidden());
}

TEST_F(Drawing, DataOffScaleWidthAndPopupNumbering) {
    EMULMAIN& e = emul();
    Dataform& d = form();
    // DATAON off: the drop-down, frame and heading hidden, nothing drawn.
    d.popupframe->show();
    d.dropdata->show();
    e.DATAON = false;
    display(1, "A,1,4,2,0,0,,,0|one");
    drawFull();
    EXPECT_TRUE(d.popupframe->isHidden());
    EXPECT_TRUE(d.dropdata->isHidden());
    EXPECT_EQ(e.normalused[1], 0);
    EXPECT_EQ(e.rendering, 0);
    e.DATAON = true;

    // The scale width follows screencolumns only when 1.5 columns or more off.
    d.AppWind->setScaleWidth(84.4);
    drawFull();
    EXPECT_DOUBLE_EQ(d.AppWind->scaleWidth(), 84.4);
    d.AppWind->setScaleWidth(85.5);
    drawFull();
    EXPECT_DOUBLE_EQ(d.AppWind->scaleWidth(), 84);

    // A popup: the base slot's items first, the popup's after them inside the frame.
    e.graphicsgrid[2][3] = QByteArray("\xda\xc4\xbf").leftJustified(150, ' ');
    e.graphicsgrid[1][3] = QByteArray("\xda\xc4\xc4\xc4\xbf").leftJustified(150, ' ');
    display(2, "P,30,4,10,0,0,,,0|pop");
    dim(1, "I,1,4,4,0,0,,0,0|Qty:");
    dim(2, "J,30,4,11,0,0,,0,0|Ask:");
    setCellGeometry(d.popupframe, QRectF(25, 8, 20, 6));
    e.popupscreen = 2;
    e.basescreen = 1;
    drawFull(2);
    EXPECT_EQ(e.normalused[1], 1);
    EXPECT_EQ(e.normalused[2], 2);
    EXPECT_EQ(label(2)->text(), QStringLiteral("pop"));
    EXPECT_EQ(label(2)->parentWidget(), d.popupframe);
    EXPECT_EQ(cells(label(2)).topLeft(), QPointF(31 - 25, 11 - 8));
    EXPECT_EQ(label(1)->parentWidget(), d.AppWind);
    EXPECT_EQ(prompt(2)->text(), QStringLiteral("Ask"));
    EXPECT_EQ(prompt(2)->parentWidget(), d.popupframe);
    EXPECT_EQ(e.shownscreen, 2);
    EXPECT_EQ(e.basescreen, 2);
    EXPECT_FALSE(d.popupframe->isHidden());
    EXPECT_FALSE(d.popuphead->isHidden());
    // Boxes come from the base slot only.
    EXPECT_EQ(e.boxused[1], 1);
    EXPECT_EQ(cells(d.box.get(1)), QRectF(1, 3, 4, 21));
}

TEST_F(Drawing, GridItemsAndTheApplicationPane) {
    EMULMAIN& e = emul();
    Dataform& d = form();
    e.gridcells.insert("5:1:2", "42.50");
    display(1, "G,1,4,2,0,1,,,5,1000,900,200,300,1|ignored");
    drawFull();
    auto* grid = qobject_cast<QTableView*>(d.igrid.get(5));
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(e.gridloaded[5], 1);
    EXPECT_FALSE(grid->isHidden());
    EXPECT_EQ(e.normalused[1], 0);  // no label, no buttons
    EXPECT_EQ(hostGridModel(5)->cellText(1, 2), "42.50");
    EXPECT_EQ(hostGridView(5), grid);
    const QRect before = grid->geometry();
    // The update places the grid when field 13 is 1, in twips laid out against the
    // application window at its designed size (12135 by 6240 twips, 84 columns by 26
    // rows): 20 columns from column 6, 3 rows from row 12.
    e.itemcount[1] = 0;
    const double column = 12135.0 / 84, row = 6240.0 / 26;
    auto twips = [](double t) { return QByteArray::number(qRound(t)); };
    display(1, "G,1,4,2,0,1,,,5," + twips(20 * column) + ',' + twips(3 * row) + ',' + twips(6 * column) + ',' + twips(12 * row) +
                   ",1|ignored");
    e.shownscreen = 1;
    draw();
    EXPECT_NE(grid->geometry(), before);
    EXPECT_EQ(grid->geometry(), QRect(60, 240, 200, 60));  // 10 by 20 pixels a cell
    // A resize moves and sizes it with the labels round it, the full drawing after the
    // resize keeps it there.
    kez().show();  // resizes reach the window only while it and its pane are shown
    d.subWindow()->show();
    showPane(AppPaneId);
    d.AppWind->setFixedSize(84 * 15, 26 * 30);
    EXPECT_EQ(grid->geometry(), QRect(90, 360, 300, 90));
    drawFull();
    const double x = d.AppWind->unitX(), y = d.AppWind->unitY();
    EXPECT_EQ(grid->geometry(), QRect(qRound(6 * x), qRound(12 * y), qRound(20 * x), qRound(3 * y)))
        << d.AppWind->width() << "x" << d.AppWind->height();
}

TEST_F(Drawing, AnAbortedDrawingLeavesRenderingClear) {
    EMULMAIN& e = emul();
    int reconnects = 0;
    reconnectOverride() = [&] { ++reconnects; };
    e.fieldkind.clear();  // no field request yet: the kind is a type mismatch
    prompts.expectMsg(QStringLiteral("ERROR 13 Type mismatch in DisplayDataForm 10"), vbAbort);
    display(1, "A,1,4,2,0,0,,,0|one");
    drawFull();
    EXPECT_TRUE(prompts.allAnswered());
    EXPECT_EQ(reconnects, 1);
    EXPECT_EQ(e.rendering, 0);
    EXPECT_NE(e.shownscreen, 1);
}
