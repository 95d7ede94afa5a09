// Prompts, reverse fields and the link and image buttons of display items.
#include "render/rendertest.h"

#include "commandbar/widgetcolors.h"
#include "commandbar/yarsettings.h"
#include "render/render.h"
#include "screen/forms.h"
#include "shell/dataform.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>

class Items : public RenderTest {};

TEST_F(Items, PromptsColonRuleTagsAlignmentAndColours) {
    EMULMAIN& e = emul();
    yarsettings& ys = yarSettings();
    struct Case {
        QByteArray record;
        QString caption;  // "" : no label
        bool right;
        bool highlight;
    } cases[] = {
        {"A,9,4,4,0,0,,1,0|Qty:", "Qty", false, true},
        {"B,1,4,5,0,0,,2,0|Two::", "Two:", false, true},
        {"C,1,1,6,0,0,,0.5,0|:", ":", true, true},
        {"D,1,2,7,0,0,,,0|X:", "X", true, false},
        {"E,1,4,8,0,0,,0,0|   ", "", false, false},
        {"F,1,3,9,0,0,,A,0|~~~", "   ", false, false},
    };
    for (const Case& c : cases) dim(1, c.record);
    dim(1, "A,9,4,4,0,0,,1,0|Qty:");  // the same name twice: one label
    dim(1, "G,1,4,10,0,0,,0,7|grid");  // names a grid: no label
    e.dimnames[1] += "lost";            // no "|" after it: not a name
    drawFull();
    EXPECT_EQ(e.dimused[1], 5);
    int index = 0;
    for (const Case& c : cases) {
        if (c.caption.isEmpty()) continue;
        SCOPED_TRACE(c.record.toStdString());
        QLabel* p = prompt(++index);
        EXPECT_EQ(p->text(), c.caption);
        EXPECT_EQ(cells(p).width(), c.caption.size());
        EXPECT_EQ(bool(p->alignment() & Qt::AlignRight), c.right);
        EXPECT_EQ(backColor(p), backColor(c.highlight ? static_cast<QWidget*>(ys.highlite[11]) : ys.ActiveAppcolor));
        EXPECT_FALSE(p->isHidden());
    }
    EXPECT_EQ(prompt(1)->property("Tag").toString(), QStringLiteral(" 9, 4"));
    EXPECT_EQ(cells(prompt(1)).topLeft(), QPointF(10, 5));
    EXPECT_EQ(e.gridloaded[7], 1);
    EXPECT_FALSE(form().igrid.get(7)->isHidden());
    EXPECT_TRUE(prompt(6)->isHidden());
    EXPECT_TRUE(e.newdimnames[1].isEmpty());

    // The update redraws a re-sent prompt on its label and gives a new name the next one;
    // a blank text blanks the label out instead of being skipped.
    dim(1, "B,1,4,5,0,0,,,0|New:");
    dim(1, "H,40,5,5,0,0,,,0|Fresh");
    dim(1, "A,9,4,4,0,0,,1,0|   ");
    draw();
    EXPECT_EQ(prompt(2)->text(), QStringLiteral("New"));
    EXPECT_EQ(prompt(6)->text(), QStringLiteral("Fresh"));
    EXPECT_FALSE(prompt(6)->isHidden());
    EXPECT_EQ(prompt(1)->text(), QStringLiteral("   "));
    EXPECT_EQ(e.dimused[1], 6);
    // Nothing new: nothing changes.
    draw();
    EXPECT_EQ(prompt(6)->text(), QStringLiteral("Fresh"));
}

TEST_F(Items, ReverseFieldsFullAndUpdate) {
    EMULMAIN& e = emul();
    reverse(1, "R1,0,5,5|  word  ");
    reverse(1, "R2,1,5,6|   ");
    reverse(1, "R3,7,5,7|~~~~~");
    drawFull();
    EXPECT_EQ(e.reverseused[1], 2);
    EXPECT_EQ(reverseBox(1)->text(), QStringLiteral("word"));
    EXPECT_EQ(cells(reverseBox(1)), QRectF(1, 5, 4, 0.9));  // column 0 is drawn at 1; row 5 at top 5
    EXPECT_EQ(cells(reverseBox(2)), QRectF(7, 7, 5, 0.9));  // "~" keeps the width of its text
    EXPECT_TRUE(reverseBox(2)->text().trimmed().isEmpty());
    EXPECT_TRUE(reverseBox(1)->isReadOnly());
    EXPECT_FALSE(reverseBox(2)->isHidden());
    EXPECT_TRUE(reverseBox(3)->isHidden());
    EXPECT_EQ(e.reverselist[1], "0");

    // The update draws the items stored since the drawing, each on a member of its own
    // (cut at "}"; without one the last character goes), and none of the earlier ones.
    reverse(1, "R4,0,5,9|NEW}tail");
    reverse(1, "R5,1,5,10|abcX");
    draw();
    EXPECT_EQ(reverseBox(1)->text(), QStringLiteral("word"));
    EXPECT_EQ(reverseBox(3)->text(), QStringLiteral("NEW"));
    EXPECT_EQ(cells(reverseBox(3)).left(), 0);  // no column adjustment in an update
    EXPECT_EQ(reverseBox(4)->text(), QStringLiteral("abc"));
    EXPECT_EQ(cells(reverseBox(4)).left(), 1);
    EXPECT_FALSE(reverseBox(4)->isHidden());
    EXPECT_EQ(e.reverseused[1], 4);
    EXPECT_EQ(e.reverselist[1], "0");
    draw();  // an empty list draws nothing
    EXPECT_EQ(reverseBox(4)->text(), QStringLiteral("abc"));
    EXPECT_EQ(e.reverseused[1], 4);

    // Entry 23 of an update that begins with "~" ends the phase.
    e.reverselist[1].clear();
    for (int n = 1; n <= 25; ++n) reverse(1, "X,30," + QByteArray::number(n) + ",1|" + (n == 23 ? QByteArray("~~x}") : QByteArray("v" + QByteArray::number(n) + "}")));
    draw();
    EXPECT_EQ(e.reverseused[1], 4 + 22);
    EXPECT_EQ(reverseBox(26)->text(), QStringLiteral("v22"));
}

TEST_F(Items, LinkAndImageButtons) {
    EMULMAIN& e = emul();
    Dataform& d = form();
    struct Case {
        QByteArray image, link;
        int picture;  // 0: no image button
        bool linked;
    } cases[] = {
        {"1", "1", 1, true},     {"2", "2", 2, true},  {"1.5", "-1", 2, true}, {"2.5", "0.5", 2, false},
        {"0.5", "1.5", 0, true}, {"3", "", 0, false},  {"-1", "x", 0, false},
    };
    for (const Case& c : cases)
        display(1, "I" + c.image + ",10,5,3," + c.image + ',' + c.link + ",,,0|item");
    drawFull();
    for (int i = 0; i < int(std::size(cases)); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(i);
        auto* image = d.IMAGEBUTTON.get<QToolButton>(i + 1);
        auto* link = d.LINKBUTTON.get<QToolButton>(i + 1);
        EXPECT_EQ(!image->isHidden(), c.picture != 0);
        EXPECT_EQ(!link->isHidden(), c.linked);
        if (c.picture != 0) {
            EXPECT_EQ(image->property("Picture").toInt(), c.picture);
            EXPECT_EQ(cells(image), QRectF(15, 4, 1.5, 0.9));  // over the label's last cell
        }
        if (c.linked) {
            EXPECT_EQ(cells(link).topLeft(), QPointF(16, 4));  // just right of it
        }
    }

    // A label index above 50 creates its buttons on first use; an update leaves a new
    // image button its designed size.
    ClearDataScreen();
    for (int i = 1; i <= 52; ++i) display(1, "B" + QByteArray::number(i) + ",1,2,1,0,0,,,0|b");
    drawFull();
    e.itemcount[1] = 0;
    display(1, "NEW,2,3,4,1,1,,,0|new");
    draw();
    ASSERT_TRUE(e.imageloaded.contains(53));
    ASSERT_TRUE(e.linkloaded.contains(53));
    auto* image = d.IMAGEBUTTON.get<QToolButton>(53);
    EXPECT_FALSE(image->isHidden());
    EXPECT_EQ(image->size(), d.IMAGEBUTTON.get(0)->size());

    // On the popup slot the buttons stand inside the frame, relative to its corner.
    ClearDataScreen();
    setCellGeometry(d.popupframe, QRectF(5, 2, 30, 10));
    display(2, "P,10,5,3,1,1,,,0|pop");
    e.popupscreen = 2;
    e.basescreen = 1;
    drawFull(2);
    EXPECT_EQ(d.LINKBUTTON.get(1)->parentWidget(), d.popupframe);
    EXPECT_EQ(cells(d.LINKBUTTON.get(1)).topLeft(), QPointF(11, 2));
    EXPECT_EQ(cells(d.IMAGEBUTTON.get(1)).topLeft(), QPointF(10, 2));
}
