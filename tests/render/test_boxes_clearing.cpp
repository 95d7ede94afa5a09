// Boxes found in the line drawing, and clearing the screen.
#include "render/rendertest.h"

#include "render/render.h"
#include "screen/forms.h"
#include "shell/dataform.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Rows of a graphics grid drawn with letters: r ┌, 7 ┐, L └, J ┘, T ┬, t ├, + ┼, l ┤,
// u ┴, - and | lines.
std::array<QByteArray, GraphicsRows + 1> grid(const QList<QByteArray>& rows) {
    std::array<QByteArray, GraphicsRows + 1> g;
    for (int r = 0; r < rows.size(); ++r) {
        // Short rows are padded with blanks to the full width, so a test writes only the part it
        // needs; letters outside the switch stay as they are.
        QByteArray row = rows.at(r).leftJustified(GraphicsColumns, ' ');
        for (char& c : row) {
            switch (c) {
            case 'r': c = char(218); break;
            case '7': c = char(191); break;
            case 'L': c = char(192); break;
            case 'J': c = char(217); break;
            case 'T': c = char(194); break;
            case 't': c = char(195); break;
            case '+': c = char(197); break;
            case 'l': c = char(180); break;
            case 'u': c = char(193); break;
            case '-': c = char(196); break;
            case '|': c = char(179); break;
            default: break;
            }
        }
        // The grid counts rows from 1: the first string lands in g[1], while g[0] and the rows not
        // given stay empty.
        g[size_t(r + 1)] = row;
    }
    return g;
}

// Whole cells counted from 1, in the order top, left, width, height. Exact comparison of the
// doubles works because the expected values are whole numbers.
struct Box {
    double top, left, width, height;
    bool operator==(const Box&) const = default;
};

// Works in slot 4, apart from slot 1 which the drawing tests use. The boxes come back in the order
// they were numbered, read under keys such as "4:1".
QList<Box> scan(const QList<QByteArray>& rows) {
    EMULMAIN& e = emul();
    e.graphicsgrid[4] = grid(rows);
    scanBoxes(4);
    QList<Box> boxes;
    for (int n = 1; n <= e.boxused[4]; ++n) {
        const QByteArray key = "4:" + QByteArray::number(n);
        boxes.append({e.boxtop.value(key), e.boxleft.value(key), e.boxwidth.value(key), e.boxheight.value(key)});
    }
    return boxes;
}

}  // namespace

class Boxes : public RenderTest {};

// Width and height are distances between edges, not counts of cells. The frame has its corner at
// row 2, column 5, its right edge at column 10 and its bottom at row 5, so it gives {2, 5, 5, 3}.
TEST_F(Boxes, EdgeListsGiveTheirBoxes) {
    struct Case {
        const char* what;
        QList<QByteArray> rows;
        // Without a bottom edge a box runs down to row 24: a corner on row 1 gets height 23, one
        // on row 24 gets 0. The right edge must come by column 80, so a corner at 79 gives width 1
        // with its edge at 80 and no box with its edge at 81.
        QList<Box> boxes;
    } cases[] = {
        {"a frame", {"", "    r----7", "    |    |", "    |    |", "    L----J"}, {{2, 5, 5, 3}}},
        {"a tee on the top edge", {"r--T--7", "|  |  |", "L--u--J"}, {{1, 1, 3, 2}, {1, 4, 3, 2}}},
        {"a corner cancelled by J", {"r--J  r-7", "      | |", "      L-J"}, {{1, 7, 2, 2}}},
        {"no bottom edge", {"r-7", "| |"}, {{1, 1, 2, 23}}},
        {"a corner on row 24", {"", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "r-7"},
         {{24, 1, 2, 0}}},
        {"a corner at column 80", {QByteArray(79, ' ') + "r7"}, {}},
        {"a corner at column 79 with its edge at 80", {QByteArray(78, ' ') + "r7"}, {{1, 79, 1, 23}}},
        {"a corner at 79 without an edge by 80", {QByteArray(78, ' ') + "r-7"}, {}},
        {"tees and crosses", {"r-T-7", "t-+-l", "L-u-J"}, {{1, 1, 2, 1}, {1, 3, 2, 1}, {2, 1, 2, 1}, {2, 3, 2, 1}}},
        {"nothing", {}, {}},
    };
    // The cases share one slot, so each also shows that boxes of the case before are gone; the
    // last one, an empty grid, must bring the count back to 0.
    for (const Case& c : cases) EXPECT_EQ(scan(c.rows), c.boxes) << c.what;
}

TEST_F(Boxes, ShapesBehindTheLabelsFiftyAtMost) {
    EMULMAIN& e = emul();
    Dataform& d = form();
    QList<QByteArray> rows;
    // Each r or T on a top row opens a box, one r and nine T here, so three pairs of rows give 30.
    for (int r = 0; r < 6; ++r) rows.append(r % 2 == 0 ? "rTTTTTTTTT7" : "LuuuuuuuuuJ");  // 10 boxes per pair
    e.graphicsgrid[1] = grid(rows);
    display(1, "A,1,4,2,0,0,,,0|over");
    drawFull();
    EXPECT_EQ(e.boxused[1], 30);
    EXPECT_FALSE(d.box.get(30)->isHidden());
    EXPECT_TRUE(d.box.get(31)->isHidden());
    // The next edge is at column 2 and the bottom at row 2, hence one cell each way.
    EXPECT_EQ(cells(d.box.get(1)), QRectF(1, 1, 1, 1));
    // Shapes are behind the labels.
    const QObjectList& kids = d.AppWind->children();
    // Qt paints siblings in the order of the children list, so a lower index lies further back.
    EXPECT_LT(kids.indexOf(d.box.get(1)), kids.indexOf(label(1)));

    rows.clear();
    for (int r = 0; r < 12; ++r) rows.append(r % 2 == 0 ? "rTTTT7" : "LuuuuJ");  // 5 per pair: 30
    for (int r = 0; r < 12; ++r) rows.append(r % 2 == 0 ? "rTTTTTT7" : "LuuuuuuJ");  // 7 per pair: 42
    e.graphicsgrid[1] = grid(rows);
    drawFull();
    // All 72 boxes found are counted, 30 and 42, though only 50 shapes are shown.
    EXPECT_EQ(e.boxcount[1], 72);
    EXPECT_FALSE(d.box.get(50)->isHidden());
    EXPECT_TRUE(d.box.get(51)->isHidden());

    e.graphicsgrid[1] = {};
    drawFull();
    // After a drawing without boxes, each shape used before must be hidden and also moved to row
    // 0.
    for (int n = 1; n <= 50; ++n) EXPECT_TRUE(d.box.get(n)->isHidden() && cells(d.box.get(n)).top() == 0) << n;
}

TEST_F(Boxes, ClearingTheScreenAndItsSlot) {
    EMULMAIN& e = emul();
    Dataform& d = form();
    ClearDataform();  // before any screen: the members of the load are hidden
    ClearDataform();
    EXPECT_TRUE(d.dimdisplay.get(1)->isHidden());

    // One item of each kind, a box, the error panel and an input field, so that the clearing has
    // something of each to remove.
    dim(1, "I,1,4,4,0,0,,0,0|Qty:");
    reverse(1, "R,5,4,4|00012");
    display(1, "A,1,4,2,1,1,,,0|one");
    e.graphicsgrid[1] = grid({"r-7", "L-J"});
    d.ErrorPANEL->show();
    field("1", 5, 20);
    drawFull();
    ClearDataform();
    // The second call meets a form that is already cleared and must leave it so.
    ClearDataform();
    EXPECT_TRUE(prompt(1)->isHidden());
    EXPECT_TRUE(reverseBox(1)->isHidden());
    EXPECT_TRUE(d.IMAGEBUTTON.get(1)->isHidden());
    EXPECT_TRUE(d.LINKBUTTON.get(1)->isHidden());
    EXPECT_TRUE(d.box.get(1)->isHidden());
    EXPECT_TRUE(d.ErrorPANEL->isHidden());
    EXPECT_FALSE(d.datainput->isEnabled());
    // Row 100 lies far below the 26 rows of the window, so the input is out of sight as well as
    // disabled.
    EXPECT_EQ(cells(d.datainput).top(), 100);
    EXPECT_EQ(label(1)->text(), QStringLiteral("one"));  // display labels stay as they are

    // An input field already disabled keeps its place under ClearDataform and is moved
    // by ClearDataScreen; other slots and dimused are left alone.
    setCellGeometry(d.dateinput, QRectF(3, 4, 8, 1.1));
    d.dateinput->setEnabled(false);
    ClearDataform();
    EXPECT_EQ(cells(d.dateinput).top(), 4);
    // Values that a clearing which reaches too far would reset; they are checked again at the end.
    e.displaycount[2] = 4;
    e.dimused[1] = 3;
    d.popupframe->show();
    ClearDataScreen();
    EXPECT_EQ(cells(d.dateinput).top(), 100);
    // With the counts at 0 the next items stored in the slot are numbered from 1 again.
    EXPECT_EQ(e.displaycount[1], 0);
    EXPECT_EQ(e.reversecount[1], 0);
    EXPECT_EQ(e.boxused[1], 0);
    EXPECT_TRUE(e.dimnames[1].isEmpty());
    // dimused keeps its 3 although the names of the dim items are gone.
    EXPECT_EQ(e.dimused[1], 3);
    EXPECT_EQ(e.displaycount[2], 4);
    EXPECT_TRUE(d.popupframe->isHidden());
}
