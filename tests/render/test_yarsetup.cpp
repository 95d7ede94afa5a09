// The display set-up: font step, character cell, pools' looks, palette, terminal font.
#include "render/rendertest.h"

#include "app/prompter.h"
#include "app/ui.h"
#include "app/vb.h"
#include "commandbar/widgetcolors.h"
#include "commandbar/yarsettings.h"
#include "platform/termctl/termwind.h"
#include "render/render.h"
#include "shell/dataform.h"

#include <QFontMetricsF>
#include <QLabel>
#include <QLineEdit>

class DisplaySetUp : public RenderTest {};

TEST_F(DisplaySetUp, FontStepCellsLooksAndPalette) {
    EMULMAIN& e = emul();
    Dataform& d = form();
    yarsettings& ys = yarSettings();
    ys.txtrows->setText(QStringLiteral("26"));
    const double sample = ys.ActiveAppcolor->font().pointSizeF();

    d.AppWind->setFixedSize(d.AppWind->width(), twipsToPixels(6240));
    ASSERT_DOUBLE_EQ(heightTwips(d.AppWind), 6240);
    YarSetup();
    EXPECT_EQ(e.fontstep, 0);
    EXPECT_EQ(e.termrows, 26);
    EXPECT_DOUBLE_EQ(d.normaldisplay.get(3)->font().pointSizeF(), sample);
    d.AppWind->setFixedSize(d.AppWind->width(), twipsToPixels(6240) - 2);
    YarSetup();
    EXPECT_EQ(e.fontstep, 2);
    EXPECT_DOUBLE_EQ(d.normaldisplay.get(3)->font().pointSizeF(), sample - 2);
    EXPECT_DOUBLE_EQ(d.normaldisplay.get(0)->font().pointSizeF(), sample - 2);  // later members look the same
    EXPECT_DOUBLE_EQ(d.dimdisplay.get(3)->font().pointSizeF(), sample);
    EXPECT_EQ(backColor(d.normaldisplay.get(3)), QColor(Qt::white));
    EXPECT_EQ(backColor(d.reversedisplay.get(3)), backColor(ys.ActiveDashcoloralt));
    EXPECT_EQ(backColor(d.datainput), backColor(ys.yardatainput));
    EXPECT_DOUBLE_EQ(d.AppWind->scaleHeight(), 26);
    EXPECT_DOUBLE_EQ(d.AppWind->scaleWidth(), 84);
    EXPECT_DOUBLE_EQ(e.rowheight, 0.9);

    // A terminal style outside the sixteen colours keeps its palette entry.
    setForeColor(ys.termset[1], QColor(1, 2, 3));
    setBackColor(ys.termset[1], QColor(0, 0, 128));
    e.attrpalette[1][2] = 9;
    YarSetup();
    EXPECT_EQ(e.attrpalette[1][2], 9);
    EXPECT_EQ(e.attrpalette[1][1], 1);
    const auto once = e.attrpalette;
    YarSetup();
    EXPECT_EQ(e.attrpalette, once);
}

TEST_F(DisplaySetUp, TerminalFontThresholdAndWidth) {
    EMULMAIN& e = emul();
    Dataform& d = form();
    yarSettings().txtrows->setText(QStringLiteral("26"));
    e.reservedheight = 2900;
    // The threshold: the height of "W" in the large font, in whole twips, times 27.
    YarSetup();
    const QFont large = fontOf(e.largefont);
    const double letter = RoundHalfEven(pixelsToTwips(int(std::lround(QFontMetricsF(large).height()))));
    const int threshold = twipsToPixels(letter * 27);
    d.resize(d.width(), threshold + twipsToPixels(2900));
    YarSetup();
    EXPECT_EQ(d.termwind->font().pointSizeF(), e.largefont.size) << "exactly the threshold keeps the large font";
    d.resize(d.width(), threshold + twipsToPixels(2900) - 4);
    YarSetup();
    EXPECT_EQ(d.termwind->font().pointSizeF(), e.smallfont.size);
    // Width: 85 letters for 80-column screens, 137 for 132.
    const double w = pixelsToTwips(int(std::lround(QFontMetricsF(d.fonttest->font()).horizontalAdvance(u'W'))));
    EXPECT_EQ(d.termwind->width(), twipsToPixels(w * 85));
    e.screencolumns = 137;
    YarSetup();
    EXPECT_EQ(d.termwind->width(), twipsToPixels(w * 137));
}

TEST_F(DisplaySetUp, RowsThatAreNoNumberAreATypeMismatch) {
    EMULMAIN& e = emul();
    e.termrows = 30;
    yarSettings().txtrows->setText(QStringLiteral("abc"));
    prompts.expectMsg(QStringLiteral("ERROR 13 Type mismatch in YarSetup"), vbIgnore);
    YarSetup();
    EXPECT_TRUE(prompts.allAnswered());
    EXPECT_EQ(e.termrows, 30);
}
