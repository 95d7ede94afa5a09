// Fitting the application window and the terminal to Dataform (80, 100 and 132
// columns; the 2500, 2900 and 6240-twip thresholds) and the redraw after a drag.
#include "app/emulmain.h"
#include "app/ui.h"
#include "commandbar/yarsettings.h"
#include "dashboard/dashpanes.h"
#include "shell/dataform.h"
#include "shell/kez.h"
#include "screen/forms.h"
#include "support/shellfixture.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QTimer>

namespace {

// Gives Dataform an exact size in twips (as a normal child window of the frame).
void sizeDataform(Dataform& d, double widthTw, double heightTw) {
    QMdiSubWindow* sub = d.subWindow();
    sub->showNormal();
    sub->resize(twipsToPixels(widthTw), twipsToPixels(heightTw));
    d.resize(twipsToPixels(widthTw), twipsToPixels(heightTw));
}

int letterWidth(const QWidget* w) { return QFontMetrics(w->font()).horizontalAdvance(u'W'); }

void expectNear(int actual, double expected, const char* what) {
    EXPECT_LE(std::abs(actual - expected), 2.0) << what << ": " << actual << " vs " << expected;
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

TEST_F(Sizing, ApplicationWindowFollowsTheWindowAboveTwentyFiveHundredTwips) {
    Dataform& d = dataform();
    struct Row {
        double formHeight;
        bool fitted;
    } rows[] = {{6000, true}, {2505, true}, {2490, false}, {1800, false}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.formHeight);
        d.AppWind->resize(50, 33);
        sizeDataform(d, 9000, r.formHeight);
        d.FormResize();
        expectNear(d.AppWind->width(), twipsToPixels(widthTwips(&d) + 255), "width");
        if (r.fitted)
            expectNear(d.AppWind->height(), twipsToPixels(heightTwips(&d) - 2500), "height");
        else
            EXPECT_EQ(d.AppWind->height(), 33);
        EXPECT_DOUBLE_EQ(d.AppWind->scaleWidth(), 84);
        EXPECT_DOUBLE_EQ(d.AppWind->scaleHeight(), 26);
        EXPECT_EQ(emul().shownscreen, 0);
    }
}

TEST_F(Sizing, TerminalFontAndSizeByColumns) {
    Dataform& d = dataform();
    const EMULMAIN& e = emul();
    // 80 columns on a tall window: the large font, 85 letters wide, the height less 2900.
    sizeDataform(d, 12000, 20000);
    d.FormResize();
    EXPECT_EQ(d.termwind->font().pointSizeF(), e.largefont.size);
    const int largeW = letterWidth(d.fonttest);
    expectNear(d.termwind->width(), twipsToPixels(pixelsToTwips(largeW) * 85), "80 width");
    expectNear(d.termwind->height(), twipsToPixels(heightTwips(&d) - 2900), "80 height");
    EXPECT_EQ(d.termwindbox->size(), d.termwind->size());

    // 80 columns where 27 rows do not fit: the small font at the large font's width.
    sizeDataform(d, 12000, 4000);
    d.FormResize();
    EXPECT_EQ(d.termwind->font().pointSizeF(), e.smallfont.size);
    expectNear(d.termwind->width(), twipsToPixels(pixelsToTwips(largeW) * 85), "80 small width");

    // 80 columns, 2900 twips or lower: the terminal is as high as the window.
    sizeDataform(d, 12000, 2895);
    d.FormResize();
    expectNear(d.termwind->height(), d.height(), "80 full height");

    // 100 and 132 columns: the small font, 105 and 137 letters; the height stays.
    for (auto [columns, letters] : {std::pair{100, 105}, std::pair{132, 137}}) {
        SCOPED_TRACE(columns);
        d.termwind->setProperty("Columns", columns);
        d.termwind->resize(d.termwind->width(), 77);
        sizeDataform(d, 12000, 20000);
        d.FormResize();
        EXPECT_EQ(d.termwind->font().pointSizeF(), e.smallfont.size);
        expectNear(d.termwind->width(), twipsToPixels(pixelsToTwips(letterWidth(d.fonttest)) * letters), "width");
        EXPECT_EQ(d.termwind->height(), 77);
        EXPECT_EQ(d.termwind->property("FontCharset").toInt(), 255);
    }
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
    d.AppWind->resize(40, 30);
    kez().setWindowState(Qt::WindowMinimized);
    if (!kez().isMinimized()) GTEST_SKIP() << "this window system does not minimise the frame";
    d.termwind->resize(10, 10);
    d.FormResize();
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

TEST_F(Sizing, FocusOfTheApplicationWindowRefitsItAndPassesToAVisibleTerminal) {
    Dataform& d = dataform();
    sizeDataform(d, 9000, 5000);
    d.AppWind->resize(100, 20);
    d.AppWind->setScaleHeight(30);
    d.AppWind_GotFocus();
    expectNear(d.AppWind->height(), twipsToPixels(heightTwips(&d) - 2500), "height");
    EXPECT_DOUBLE_EQ(d.AppWind->scaleHeight(), 26);

    sizeDataform(d, 9000, 2400);
    d.AppWind->resize(100, 20);
    d.AppWind_GotFocus();
    EXPECT_EQ(d.AppWind->height(), 20);
}
