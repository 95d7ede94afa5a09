// The display set-up: font step, character cell, pools' looks, palette, terminal font.
#include "render/rendertest.h"
#include "screen/forms.h"

#include "commandbar/widgetcolors.h"
#include "commandbar/yarsettings.h"
#include "core/prompter.h"
#include "core/ui.h"
#include "core/vb.h"
#include "platform/termctl/termwind.h"
#include "render/render.h"
#include "shell/dataform.h"

#include <QFontMetricsF>
#include <QLabel>
#include <QLineEdit>

class DisplaySetUp : public RenderTest {};

// Sizes are checked at member 3, at member 0 and in a second pool, so that a step applied to one
// member or one pool alone would show.
TEST_F(DisplaySetUp, FontStepCellsLooksAndPalette) {
    EMULMAIN& e = emul();
    Dataform& d = form();
    yarsettings& ys = yarSettings();
    ys.txtrows->setText(QStringLiteral("26"));
    // The reference for every size below: at step n a text member carries this size less n points.
    const double sample = ys.ActiveAppcolor->font().pointSizeF();

    // Nothing shown, or every text within its cells: the samples' sizes.
    YarSetup();
    EXPECT_EQ(e.fontstep, 0);
    EXPECT_EQ(e.termrows, 26);
    EXPECT_DOUBLE_EQ(d.normaldisplay.get(3)->font().pointSizeF(), sample);
    // A shown label whose cells cannot hold its text at that size: the step at which it
    // fits, for every text pool and for members made later.
    auto* label = d.normaldisplay.get<QLabel>(3);
    // Six wide letters must go into a label five columns wide, which they overrun at the sample
    // size, so a step above 0 is needed.
    label->setText(QStringLiteral("MMMMMM"));
    setCellGeometry(label, QRectF(1, 1, 5, 0.9));
    label->show();
    YarSetup();
    EXPECT_GT(e.fontstep, 0);
    EXPECT_LE(QFontMetricsF(label->font()).horizontalAdvance(label->text()), label->contentsRect().width());
    EXPECT_DOUBLE_EQ(d.normaldisplay.get(0)->font().pointSizeF(), sample - e.fontstep);
    EXPECT_DOUBLE_EQ(d.dimdisplay.get(3)->font().pointSizeF(), sample - e.fontstep);
    // Only shown labels count towards the step, so the hidden one no longer shrinks the font in
    // the later calls.
    label->hide();
    EXPECT_EQ(backColor(d.normaldisplay.get(3)), QColor(Qt::white));
    EXPECT_EQ(backColor(d.reversedisplay.get(3)), backColor(ys.ActiveDashcoloralt));
    EXPECT_EQ(backColor(d.datainput), backColor(ys.yardatainput));
    EXPECT_DOUBLE_EQ(d.AppWind->scaleHeight(), 26);
    EXPECT_DOUBLE_EQ(d.AppWind->scaleWidth(), 84);
    EXPECT_DOUBLE_EQ(e.rowheight, 0.9);

    // A terminal style outside the sixteen colours keeps its palette entry.
    setForeColor(ys.termset[1], QColor(1, 2, 3));
    setBackColor(ys.termset[1], QColor(0, 0, 128));
    // The text colour belongs to entry 2 and has no match, so the 9 set here must survive; the
    // dark blue background has one and sets entry 1 to 1.
    e.attrpalette[1][2] = 9;
    YarSetup();
    EXPECT_EQ(e.attrpalette[1][2], 9);
    EXPECT_EQ(e.attrpalette[1][1], 1);
    const auto once = e.attrpalette;
    // The set-up runs again and again in a session, so a second run on its own result must change
    // nothing.
    YarSetup();
    EXPECT_EQ(e.attrpalette, once);
}

TEST_F(DisplaySetUp, TerminalFillsItsPaneAtTheFontThatFits) {
    EMULMAIN& e = emul();
    Dataform& d = form();
    auto* t = qobject_cast<TermWind*>(d.termwind);
    ASSERT_NE(t, nullptr);
    ASSERT_TRUE(hostedInPane(d.termwindbox));
    yarSettings().txtrows->setText(QStringLiteral("26"));
    const QSize large = TermWind::cellOf(fontOf(e.largefont));
    const QSize small = TermWind::cellOf(fontOf(e.smallfont));
    // Box sizes lie on the exact limit or one pixel short of it. At 80 columns a pixel missing in
    // width or height turns the large font into the small one; at 132 columns it turns the small
    // font into one a point smaller.
    struct Case {
        int columns;
        QSize box;
        double points;
    } cases[] = {
        {80, {large.width() * 80, large.height() * t->Rows()}, e.largefont.size},
        {80, {large.width() * 80 - 1, large.height() * t->Rows()}, e.smallfont.size},
        {80, {large.width() * 80, large.height() * t->Rows() - 1}, e.smallfont.size},
        {132, {small.width() * 132, small.height() * t->Rows()}, e.smallfont.size},
        {132, {small.width() * 132 - 1, small.height() * t->Rows()}, e.smallfont.size - 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.columns << " columns in " << c.box.width() << "x" << c.box.height());
        t->setProperty("Columns", c.columns);
        d.termwindbox->resize(c.box);
        // Columns and box are both set before this call, because the font is chosen from the two
        // together.
        YarSetup();
        EXPECT_EQ(t->geometry(), d.termwindbox->contentsRect()) << "the terminal fills its box";
        EXPECT_EQ(t->termFont().pointSizeF(), c.points);
        EXPECT_LE(t->cellSize().width() * c.columns, t->width());
        EXPECT_LE(t->cellSize().height() * t->Rows(), t->height());
        EXPECT_EQ(d.fonttest->font().pointSizeF(), c.points) << "the measuring box carries the terminal's font";
        EXPECT_EQ(t->property("FontCharset").toInt(), 255);
    }
    // The last cases left the terminal at 132 columns.
    t->setProperty("Columns", 80);
}

TEST_F(DisplaySetUp, RowsThatAreNoNumberAreATypeMismatch) {
    EMULMAIN& e = emul();
    e.termrows = 30;
    yarSettings().txtrows->setText(QStringLiteral("abc"));
    // The answer is queued before the call because the message comes up inside YarSetup; the 30
    // set above shows that the failed conversion stores nothing.
    prompts.expectMsg(QStringLiteral("ERROR 13 Type mismatch in YarSetup"), vbIgnore);
    YarSetup();
    EXPECT_TRUE(prompts.allAnswered());
    EXPECT_EQ(e.termrows, 30);
}
