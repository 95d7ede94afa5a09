// A host screen updated in place for a long session: items stored through the screen
// model as the parser stores them, drawn again and again. Members are reused, counters
// stay put, the clear command starts the screen afresh, grids belong to their screens.
#include "render/rendertest.h"

#include "dashboard/dashpanes.h"
#include "render/render.h"
#include "screen/forms.h"
#include "screen/screen.h"
#include "shell/dataform.h"
#include "shell/kez.h"

#include <QElapsedTimer>
#include <QFontMetricsF>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>

namespace {

// Stores a text run of the current slot as the parser does: mode 1 display, 2 dim, 3 reverse.
void put(int mode, const QByteArray& record) {
    EMULMAIN& e = emul();
    e.videomode = mode;
    e.cursorrow = 1;
    e.cursorcol = 1;
    PositionText(record);
}

QList<QLineEdit*> shownReverse(Dataform& d) {
    QList<QLineEdit*> out;
    for (int i = 1; i <= d.reversedisplay.ubound(); ++i)
        if (auto* w = d.reversedisplay.get<QLineEdit>(i); w && !w->isHidden()) out << w;
    return out;
}

}  // namespace

class LongSession : public RenderTest {};

// The host rewrites its status line (the same reverse item) with every update: the one
// member shows the latest text, in updates and in the full drawing after a resize.
TEST_F(LongSession, AStatusLineSentAgainIsRedrawnOnItsMember) {
    EMULMAIN& e = emul();
    Dataform& d = form();
    put(1, "D1,2,20,2,0,0,,,0|CUSTOMER INQUIRY");
    drawFull();
    const char* statuses[] = {"2 OPEN INVOICES", "0 OPEN INVOICES", "1 OPEN INVOICE"};
    for (const char* status : statuses) {
        put(1, "D2,2,8,4,0,0,,,0|1001");
        put(3, QByteArray("R1,3,40,22|") + status + "   ");  // padded, as hosts write a status line
        draw();
        const QList<QLineEdit*> lines = shownReverse(d);
        ASSERT_EQ(lines.size(), 1) << status;
        EXPECT_EQ(lines[0]->text(), QString::fromLatin1(status));
    }
    EXPECT_EQ(e.reversecount[1], 1);
    EXPECT_EQ(e.reverseused[1], 1);
    // A full drawing (a resize forces one) shows the latest text too.
    drawFull();
    const QList<QLineEdit*> lines = shownReverse(d);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines[0]->text(), QStringLiteral("1 OPEN INVOICE"));
}

// Forty thousand in-place updates of the same items never near the 16-bit counters, and
// neither do thousands of screens each begun with the clear command and items of new names.
TEST_F(LongSession, CountersStayPutThroughFortyThousandUpdates) {
    EMULMAIN& e = emul();
    Dataform& d = form();
    put(2, "I1,2,6,4,0,0,,,0|Total:");
    drawFull();
    const int widgets = d.reversedisplay.count() + d.normaldisplay.count() + d.dimdisplay.count();
    QElapsedTimer clock;
    clock.start();
    for (int n = 1; n <= 40000; ++n) {
        const QByteArray text = QByteArray::number(n);
        put(1, "D1,10,8,4,0,0,,,0|" + text);
        put(2, "I1,2,6,4,0,0,,,0|Total:");
        put(3, "R1,3,40,22|" + text);
        draw();
        if (n % 10000 == 0) {
            ASSERT_EQ(form().normaldisplay.get<QLabel>(1)->text(), QString::fromLatin1(text));
            ASSERT_EQ(shownReverse(d).size(), 1);
        }
    }
    std::printf("40000 updates in %lld ms\n", static_cast<long long>(clock.elapsed()));
    EXPECT_EQ(e.normalused[1], 1);
    EXPECT_EQ(e.dimused[1], 1);
    EXPECT_EQ(e.reverseused[1], 1);
    EXPECT_EQ(e.reversecount[1], 1);
    EXPECT_EQ(d.reversedisplay.count() + d.normaldisplay.count() + d.dimdisplay.count(), widgets);

    // The clear command before each screen: its items, of names never seen before, take
    // the members from the first again.
    for (int n = 1; n <= 2000; ++n) {
        clearSlotLists(1);
        const QByteArray id = "N" + QByteArray::number(n);
        put(1, id + ",10,8,4,0,0,,,0|" + id);
        put(2, "P" + id + ",2,6,4,0,0,,,0|Name:");
        put(3, "R" + id + ",3,40,22|status " + id);
        draw();
    }
    EXPECT_EQ(e.normalused[1], 1);
    EXPECT_EQ(e.dimused[1], 1);
    EXPECT_EQ(e.reverseused[1], 1);
    EXPECT_EQ(e.maxcontrolindex, 1);
    EXPECT_EQ(form().normaldisplay.get<QLabel>(1)->text(), QStringLiteral("N2000"));
    EXPECT_EQ(d.reversedisplay.count() + d.normaldisplay.count() + d.dimdisplay.count(), widgets);
}

// Grid cells belong to the grids of their screens: clearing a popup's lists keeps the
// cells of the base screen's grid beneath it; clearing the base screen's drops them.
// A full drawing of another screen hides a grid the earlier one showed.
TEST_F(LongSession, GridsBelongToTheirScreens) {
    EMULMAIN& e = emul();
    Dataform& d = form();
    put(1, "G1,3,50,12,0,0,,,2|invoices");
    put(1, "L,2,1,1|INV5001");
    drawFull();
    EXPECT_FALSE(d.igrid.get(2)->isHidden());

    e.screennumber = 2;
    put(1, "P1,10,10,5,0,0,,,0|popup");
    clearSlotLists(2);
    EXPECT_EQ(e.gridcells.value("2:1:1"), "INV5001");
    e.screennumber = 1;
    clearSlotLists(1);
    EXPECT_FALSE(e.gridcells.contains("2:1:1"));

    // Another screen drawn in full: the grid of the first goes.
    e.screennumber = 3;
    e.screennames[3] = "MAIN$MENU";
    put(1, "M1,2,10,2,0,0,,,0|MENU");
    drawFull(3);
    EXPECT_TRUE(d.igrid.get(2)->isHidden());
}

// The data field a field request places in an update is as wide as a full drawing
// makes it, not the one or two columns the host asked for.
TEST_F(LongSession, TheDataFieldKeepsItsWidthInAnUpdate) {
    Dataform& d = form();
    field("1", 15, 32, 2, 2);
    drawFull();
    const double full = cells(d.datainput).width();
    EXPECT_GT(full, 3);
    draw();
    EXPECT_EQ(cells(d.datainput).width(), full);
}

// The font follows the scale in force: in a narrow window every label, prompt and reverse
// field still shows its whole text in its cells; a resize moves what is shown to the new
// scale at once, and a wide window gives the samples' sizes back.
TEST_F(LongSession, TextsFitTheirCellsAtTheScaleInForce) {
    EMULMAIN& e = emul();
    Dataform& d = form();
    put(1, "D1,2,19,7,0,0,,,0|1. Customer inquiry");
    put(1, "D2,18,17,4,0,0,,,0|ACME HARDWARE LTD");
    put(2, "I1,2,12,2,0,0,,,0|Customer No:");
    put(2, "I2,2,9,9,0,0,,,0|Balance:");
    put(3, "R1,3,40,22|2 OPEN INVOICES, BALANCE 1,250.00");
    auto allFit = [&] {
        for (ControlPool* pool : {&d.normaldisplay, &d.dimdisplay, &d.reversedisplay})
            for (int i = 1; i <= pool->ubound(); ++i) {
                QWidget* w = pool->get(i);
                if (!w || w->isHidden() || cells(w).top() > 30) continue;
                const QString text = controlText(w);
                const double room = qobject_cast<QLineEdit*>(w) ? w->width() - 4 : w->contentsRect().width();
                if (QFontMetricsF(w->font()).horizontalAdvance(text) > room + 0.5) return testing::AssertionFailure() << text.toStdString() << " at " << w->font().pointSizeF() << " points in " << room << " pixels";
            }
        return testing::AssertionSuccess();
    };
    kez().show();  // resizes reach the window only while it and its pane are shown
    d.subWindow()->show();
    showPane(AppPaneId);
    d.AppWind->setFixedSize(84 * 6, 26 * 14);  // 6 pixels a column
    drawFull();
    EXPECT_TRUE(allFit());
    EXPECT_GT(e.fontstep, 0);

    d.AppWind->setFixedSize(84 * 12, 26 * 24);
    QLabel* name = d.normaldisplay.get<QLabel>(2);
    EXPECT_EQ(name->geometry().left(), qRound(19 * 12.0)) << "the label follows the new scale";
    EXPECT_EQ(e.fontstep, 0);
    EXPECT_TRUE(allFit());

    d.AppWind->setFixedSize(84 * 7, 26 * 14);
    EXPECT_EQ(name->geometry().left(), qRound(19 * 7.0));
    EXPECT_TRUE(allFit());
}
