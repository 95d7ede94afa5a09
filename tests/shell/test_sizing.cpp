// Fitting the application window and the terminal to their panes (80, 100 and 132
// columns; the 6240-twip threshold of the label font) and the redraw after a drag.
#include "commandbar/yarsettings.h"
#include "core/emulmain.h"
#include "core/ui.h"
#include "dashboard/dashpanes.h"
#include "platform/docking/dockmanager.h"
#include "platform/termctl/termwind.h"
#include "screen/forms.h"
#include "shell/dataform.h"
#include "shell/kez.h"
#include "support/onscreen.h"
#include "support/shellfixture.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QLabel>
#include <QLineEdit>
#include <QApplication>
#include <QMdiSubWindow>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

namespace {

// Gives Dataform an exact size in twips (as a normal child window of the frame).
void sizeDataform(Dataform& d, double widthTw, double heightTw) {
    QMdiSubWindow* sub = d.subWindow();
    sub->showNormal();
    sub->resize(twipsToPixels(widthTw), twipsToPixels(heightTw));
    d.resize(twipsToPixels(widthTw), twipsToPixels(heightTw));
}

}  // namespace

class Sizing : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        if (IsSkipped()) return;
        kez().show();
        kez().resize(1600, 1200);
        Dataform& d = dataform();
        d.subWindow()->showNormal();
        d.termwind->setProperty("Columns", 80);
    }
};

TEST_F(Sizing, ApplicationWindowTakesItsPaneAndScrollsOnlyBelowItsSmallestSize) {
    Dataform& d = dataform();
    d.subWindow()->showMaximized();
    showPane(AppPaneId);
    DockPane* pane = findPane(AppPaneId);
    auto* scroll = qobject_cast<QScrollArea*>(pane->widget());
    ASSERT_NE(scroll, nullptr);
    for (QSize frame : {QSize(1600, 1200), QSize(1024, 768), QSize(420, 360)}) {
        SCOPED_TRACE(testing::Message() << frame.width() << "x" << frame.height());
        kez().resize(frame);
        ASSERT_TRUE(layoutSettled(&kez()));
        d.FormResize();
        ASSERT_TRUE(layoutSettled(&kez()));
        const QSize least = d.smallestHostScreen();
        EXPECT_EQ(d.AppWind->minimumSize(), least);
        const QSize room = scroll->viewport()->size();
        // The pane's size, or the smallest size with the pane scrolling.
        EXPECT_EQ(d.AppWind->width(), qMax(room.width(), least.width()));
        EXPECT_EQ(d.AppWind->height(), qMax(room.height(), least.height()));
        EXPECT_EQ(scroll->horizontalScrollBar()->isVisible(), least.width() > room.width() + scroll->verticalScrollBar()->width());
        // Below the pane's title bar, inside the pane.
        EXPECT_GT(scroll->y(), 0);
        EXPECT_TRUE(pane->rect().contains(scroll->geometry()));
        EXPECT_DOUBLE_EQ(d.AppWind->scaleWidth(), 84);
        EXPECT_DOUBLE_EQ(d.AppWind->scaleHeight(), 26);
        EXPECT_EQ(emul().shownscreen, 0);
    }
}

TEST_F(Sizing, TerminalShowsEveryColumnAndRowInItsPaneAndFillsIt) {
    Dataform& d = dataform();
    const EMULMAIN& e = emul();
    d.subWindow()->showMaximized();
    showTerminalPane();
    auto* t = qobject_cast<TermWind*>(d.termwind);
    ASSERT_NE(t, nullptr);
    struct Row {
        int columns;
        QSize frame;
    } rows[] = {{80, {1920, 1080}}, {80, {1024, 768}}, {100, {1366, 768}}, {132, {1024, 768}}, {132, {1920, 1080}}};
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.columns << " columns, " << r.frame.width() << "x" << r.frame.height());
        t->setProperty("Columns", r.columns);
        kez().resize(r.frame);
        ASSERT_TRUE(layoutSettled(&kez()));
        d.FormResize();
        ASSERT_TRUE(layoutSettled(&kez()));
        const QSize cell = t->cellSize();
        EXPECT_LE(cell.width() * r.columns, t->width());
        EXPECT_LE(cell.height() * t->Rows(), t->height());
        EXPECT_EQ(t->geometry(), d.termwindbox->rect()) << "the terminal fills its pane";
        // The first of the steps from the two terminal fonts that fits.
        const QList<QFont> steps = TermWind::fontStepsFrom(fontOf(e.largefont), fontOf(e.smallfont));
        EXPECT_EQ(t->fontSteps().size(), steps.size());
        for (const QFont& f : steps) {
            TermWind probe;
            probe.setTermFont(f);
            if (probe.cellSize().width() * r.columns <= t->width() && probe.cellSize().height() * t->Rows() <= t->height()) {
                EXPECT_EQ(t->termFont().pointSizeF(), f.pointSizeF());
                break;
            }
        }
        // The measuring boxes carry the terminal's font.
        EXPECT_EQ(d.fonttest->font().pointSizeF(), t->termFont().pointSizeF());
        EXPECT_EQ(d.termwind->property("FontCharset").toInt(), 255);
    }
    // At 80 columns a large window gives the large font.
    t->setProperty("Columns", 80);
    kez().resize(1920, 1080);
    ASSERT_TRUE(layoutSettled(&kez()));
    d.FormResize();
    EXPECT_EQ(t->termFont().pointSizeF(), e.largefont.size);
}

TEST_F(Sizing, LabelFontFollowsTheCellsInForce) {
    Dataform& d = dataform();
    yarsettings& ys = yarSettings();
    ys.txtrows->setText(QStringLiteral("26"));
    auto* label = d.normaldisplay.get<QLabel>(5);
    label->setText(QStringLiteral("CUSTOMER INQUIRY"));
    label->show();
    const double sample = ys.ActiveAppcolor->font().pointSizeF();
    auto fits = [&] { return QFontMetricsF(label->font()).horizontalAdvance(label->text()) <= label->contentsRect().width(); };
    auto size = [&](double columnPixels, int rowPixels) {
        d.AppWind->setFixedSize(int(84 * columnPixels), 26 * rowPixels);
        setCellGeometry(label, QRectF(30, 1, 16, 0.9));
    };
    // Columns too narrow for the text at the sample's size, wide enough at 6 points.
    QFont small = ys.ActiveAppcolor->font();
    small.setPointSizeF(6);
    const double narrow = (QFontMetricsF(ys.ActiveAppcolor->font()).horizontalAdvance(label->text()) +
                           QFontMetricsF(small).horizontalAdvance(label->text())) / 2 / 16;

    size(narrow, 12);
    d.FormResize();
    EXPECT_GT(emul().fontstep, 0);
    EXPECT_TRUE(fits());
    size(14, 24);  // wide: the sample's size again
    d.FormResize();
    EXPECT_EQ(emul().fontstep, 0);
    EXPECT_DOUBLE_EQ(label->font().pointSizeF(), sample);

    // An emptied rows box leaves fonts and the step alone.
    ys.txtrows->clear();
    size(narrow, 12);
    label->setFont(ys.ActiveAppcolor->font());
    emul().fontstep = 0;
    d.FormResize();
    EXPECT_EQ(emul().fontstep, 0);
    label->hide();
}

TEST_F(Sizing, MinimisedWindowChangesNothingAndMinimisedFrameKeepsTheApplicationWindow) {
    Dataform& d = dataform();
    sizeDataform(d, 9000, 6000);
    d.subWindow()->showMinimized();
    emul().shownscreen = 7;
    d.FormResize();
    EXPECT_EQ(emul().shownscreen, 7);

    d.subWindow()->showNormal();
    sizeDataform(d, 9000, 6000);
    d.AppWind->setMinimumSize(40, 30);  // the sizing pass would set it again
    d.AppWind->resize(40, 30);
    kez().setWindowState(Qt::WindowMinimized);
    if (!kez().isMinimized()) GTEST_SKIP() << "this window system does not minimise the frame";
    d.termwind->resize(10, 10);
    d.FormResize();
    EXPECT_EQ(d.AppWind->minimumSize(), QSize(40, 30));
    EXPECT_EQ(d.AppWind->size(), QSize(40, 30));
    EXPECT_NE(d.termwind->size(), QSize(10, 10));
}

TEST_F(Sizing, DragOfTheApplicationWindowRedrawsOnceTheButtonIsReleased) {
    Dataform& d = dataform();
    showPane(AppPaneId);  // a data screen is drawn in the open application pane
    EMULMAIN& e = emul();
    bool down = true;
    Dataform::leftButtonDown = [&] { return down; };
    e.dataformloading = 0;
    e.DATAON = true;
    e.rendering = 0;
    e.fieldkind = "1";  // the host's field request on show

    d.AppWind->resize(d.AppWind->width() + 10, d.AppWind->height());
    EXPECT_TRUE(d.resizetimer->isActive());
    EXPECT_EQ(d.resizetimer->interval(), 500);
    EXPECT_EQ(e.resizing, 1);

    d.resizetimer_Timer();  // still dragging
    EXPECT_EQ(e.resizing, 1);
    EXPECT_TRUE(d.resizetimer->isActive());

    e.rendering = 1;  // a drawing under way: nothing now, the redraw stays pending
    down = false;
    d.resizetimer_Timer();
    EXPECT_EQ(e.resizing, 1);
    EXPECT_TRUE(d.resizetimer->isActive());

    e.rendering = 0;
    d.AppWind->setScaleWidth(90);
    d.resizetimer_Timer();
    EXPECT_EQ(e.resizing, 0);
    EXPECT_FALSE(d.resizetimer->isActive());
    EXPECT_DOUBLE_EQ(d.AppWind->scaleWidth(), e.screencolumns);
}

// A resize made without the mouse (a maximised or restored window) is followed by the
// redraw as a drag is.
TEST_F(Sizing, AResizeWithoutAButtonArmsTheRedrawToo) {
    Dataform& d = dataform();
    showPane(AppPaneId);
    EMULMAIN& e = emul();
    Dataform::leftButtonDown = [] { return false; };
    e.dataformloading = 0;
    e.DATAON = true;
    e.rendering = 0;
    e.fieldkind = "1";
    d.AppWind->resize(d.AppWind->width() + 10, d.AppWind->height());
    EXPECT_TRUE(d.resizetimer->isActive());
    EXPECT_EQ(e.resizing, 1);
}

TEST_F(Sizing, NoRedrawIsArmedWhileLoadingOrWithoutADataScreen) {
    Dataform& d = dataform();
    EMULMAIN& e = emul();
    Dataform::leftButtonDown = [] { return true; };
    e.DATAON = true;
    e.dataformloading = 1;
    d.AppWind->resize(d.AppWind->width() + 5, d.AppWind->height());
    EXPECT_FALSE(d.resizetimer->isActive());
    e.dataformloading = 0;
    e.DATAON = false;
    d.AppWind->resize(d.AppWind->width() + 5, d.AppWind->height());
    EXPECT_FALSE(d.resizetimer->isActive());
    // No field request yet in the session: its redraw would fail on the field's kind
    // (an "ERROR 13 Type mismatch in UpdateDataForm" box after a resize).
    e.DATAON = true;
    e.fieldkind.clear();
    d.AppWind->resize(d.AppWind->width() + 5, d.AppWind->height());
    EXPECT_FALSE(d.resizetimer->isActive());
}

TEST_F(Sizing, FocusOfTheApplicationWindowKeepsItsPanesSizeAndPassesToAVisibleTerminal) {
    Dataform& d = dataform();
    showPane(AppPaneId);
    hideTerminalPane();
    ASSERT_TRUE(layoutSettled(&kez()));
    const QSize before = d.AppWind->size();
    d.AppWind->setScaleHeight(30);
    d.AppWind->setFocus();
    d.AppWind_GotFocus();
    EXPECT_EQ(d.AppWind->size(), before);
    EXPECT_DOUBLE_EQ(d.AppWind->scaleHeight(), 26);
    EXPECT_NE(QApplication::focusWidget(), d.termwind);

    showTerminalPane();
    waitUntil([&] { return d.termwind->isVisible(); }, 2000);
    d.AppWind_GotFocus();
    EXPECT_EQ(QApplication::focusWidget(), d.termwind);
}
