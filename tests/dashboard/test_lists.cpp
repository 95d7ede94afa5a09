// The dashboard lists: columns, first places and the fitting thresholds; the look
// set-up; the list control itself (shown rows, hit test, reordering).
#include "dashtest.h"

#include "commandbar/widgetcolors.h"
#include "commandbar/yarsettings.h"
#include "core/ui.h"
#include "dashboard/dashboard.h"
#include "dashboard/dashinternal.h"
#include "dashboard/dashpanes.h"
#include "platform/commandbars/commandbars.h"
#include "platform/reportlist/reportlist.h"
#include "shell/dataform.h"
#include "shell/kez.h"

#include <QGroupBox>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QMimeData>
#include <QScrollBar>
#include <QTest>

namespace {
// "index:width:visible" of every column.
QStringList columns(ReportList* l) {
    QStringList out;
    for (int i = 0; i < l->columnCount(); ++i) {
        // The width comes from the model and is the designed one, whatever the header shows on the
        // screen, while the visibility comes from the view.
        const ReportColumn& c = l->reportModel()->columns[size_t(i)];
        out << QStringLiteral("%1:%2:%3").arg(c.itemIndex).arg(c.width).arg(l->isColumnHidden(i) ? 0 : 1);
    }
    return out;
}

// The sizes become whole pixels here, so a test that needs the exact height in twips reads it back
// from the box.
void sizeTwips(QWidget* box, double w, double h) { box->resize(twipsToPixels(w), twipsToPixels(h)); }
}  // namespace

class Lists : public DashTest {};

// If a refresh added the columns again, each list would come out with its columns several times
// over after the three calls.
TEST_F(Lists, ColumnsAreAddedOnceWhateverTheRefreshes) {
    start();
    Dataform& d = dataform();
    for (int i = 0; i < 3; ++i) dashload(-1);
    EXPECT_EQ(columns(d.dashcutlist), QStringList({"0:280:0", "1:280:1", "2:26:1", "3:26:1", "4:26:1"}));
    EXPECT_EQ(columns(d.dashfindlist), QStringList({"0:280:0", "1:360:1", "2:34:1"}));
    EXPECT_EQ(columns(d.dashhistlist), QStringList({"0:280:0", "1:310:1", "2:150:1"}));
    // Column 7 counts as shown although its width is 0. It was given no caption, so its header
    // falls back on "Column 7".
    EXPECT_EQ(columns(d.dashtasklist),
              QStringList({"0:80:1", "1:70:1", "2:200:1", "3:50:1", "4:26:1", "5:26:1", "6:60:1", "7:0:1"}));
    EXPECT_EQ(columns(d.dashkeylist), QStringList({"0:280:1", "1:70:1", "2:70:1", "3:70:1", "4:60:1", "5:60:1", "6:60:1"}));
    EXPECT_EQ(columns(d.dashmenu), QStringList({"0:0:0", "1:26:1", "2:300:1", "3:26:1", "4:26:1"}));
    EXPECT_EQ(columns(d.DashSessionList), QStringList({"0:450:1", "1:300:1", "2:26:1"}));
    EXPECT_EQ(d.dashtasklist->reportModel()->headerData(7, Qt::Horizontal, Qt::DisplayRole).toString(),
              QStringLiteral("Column 7"));
    ReportColumn* first = d.DashSessionList->column(0);
    EXPECT_EQ(first->caption, QStringLiteral("Reconnect to an Existing Session by Clicking on the Session Name\r\n"
                                             "or Create a  New Session"));
    EXPECT_EQ(first->headerAlignment, 21);
    EXPECT_EQ(d.DashSessionList->column(1)->headerAlignment, 20);
    EXPECT_EQ(d.DashSessionList->header()->font().pointSize(), 10);
    EXPECT_TRUE(d.DashSessionList->font().bold());
    EXPECT_EQ(d.DashSessionList->font().pointSize(), 12);
}

TEST_F(Lists, HitTestGivesTheRowAndTheItemIndex) {
    start();
    ReportList* l = dataform().dashcutlist;
    for (int r = 0; r < 3; ++r) {
        // The record is filled through all five items, including item 0, whose column is hidden,
        // so that the last check has something to read.
        ReportRecord& rec = l->addRecord();
        for (int i = 0; i <= 4; ++i) rec.item(i).value = QStringLiteral("r%1i%2").arg(r).arg(i);
    }
    l->populate();
    // The list needs a size that holds three rows and all its columns, or the rectangles below
    // would lie outside the view.
    l->resize(700, 300);
    for (int row : {0, 2})
        for (int item : {1, 3, 4}) {
            // The answer is the item index, not the place among the visible columns. Each cell's
            // centre is sent round from cellRect to hitTest, so the two have to agree.
            const ReportList::Hit h = l->hitTest(l->cellRect(row, item).center());
            EXPECT_EQ(h.row, row);
            EXPECT_EQ(h.itemIndex, item);
        }
    EXPECT_EQ(l->hitTest(QPoint(5, 290)).row, -1) << "below the rows";
    EXPECT_EQ(l->text(2, 0), QStringLiteral("r2i0")) << "a hidden column's item is still read";
}

TEST(ListFitting, ThresholdsInTwips) {
    using dash::Fit;
    // The list's own size is a value that none of the subtractions gives; where 777 comes back,
    // the rule left that side alone.
    const QSizeF list(777, 777);
    // Each pair straddles a limit. The menu list's height is cut by 650 only above 650, so 651
    // gives 1, while 650 leaves the list's own height. The find list is cut from 200 on, so 200
    // gives 0 and 199 stays 199. Tasks lose 150 and keys 400, only above those heights; at the
    // limit they take the box's full height.
    struct Row {
        const char* what;
        Fit fit;
        QSizeF box, expected;
    } rows[] = {
        {"menu 650 high", Fit::Menu, {3000, 650}, {2950, 777}},  {"menu 651 high", Fit::Menu, {3000, 651}, {2950, 1}},
        {"menu 50 wide", Fit::Menu, {50, 2000}, {50, 1350}},     {"menu 51 wide", Fit::Menu, {51, 2000}, {1, 1350}},
        {"find 200 high", Fit::Find, {2000, 200}, {1850, 0}},    {"find 199 high", Fit::Find, {2000, 199}, {1850, 199}},
        {"find 150 wide", Fit::Find, {150, 1000}, {150, 800}},   {"find 151 wide", Fit::Find, {151, 1000}, {1, 800}},
        {"task 150 high", Fit::Tasks, {3000, 150}, {3000, 150}}, {"task 151 high", Fit::Tasks, {3000, 151}, {3000, 1}},
        {"key 400 high", Fit::Keys, {3000, 400}, {3000, 400}},   {"key 401 high", Fit::Keys, {3000, 401}, {3000, 1}},
        {"history", Fit::History, {1000, 600}, {1000, 600}},
    };
    // This find rule also takes 150 off the width, 2000 giving 1850; the find box's resize
    // handler, tested with the Find pane, takes the full width instead.
    for (const Row& r : rows) EXPECT_EQ(dash::fitTwips(r.fit, r.box, list), r.expected) << r.what;
}

TEST_F(Lists, SetupFitsTheListsIntoTheirBoxes) {
    start();
    Dataform& d = dataform();
    sizeTwips(d.dashtaskframe, 6000, 3000);
    sizeTwips(d.dashkey, 6000, 3000);
    // A place and size that the rule would not give, so that the geometry found afterwards must
    // come from dashSetup.
    d.dashtasklist->setGeometry(5, 5, 10, 10);
    dashSetup();
    EXPECT_EQ(d.dashtasklist->geometry(),
              QRect(0, twipsToPixels(300), d.dashtaskframe->width(), twipsToPixels(heightTwips(d.dashtaskframe) - 150)));
    // A box of 3000 twips leaves the key list 2600. The expected value is worked out from the
    // box's real height, since that has been rounded to pixels.
    EXPECT_EQ(d.dashkeylist->size(), QSize(d.dashkey->width(), twipsToPixels(heightTwips(d.dashkey) - 400)));
}

// The Key Indicators' names give their figures the room: in a pane too narrow for the
// designed widths the names narrow to the widest one and the first figures show beside
// them; a wide pane gives the names their designed width again.
TEST_F(Lists, KeyIndicatorNamesGiveTheirFiguresTheRoom) {
    start();
    Dataform& d = dataform();
    ReportList* keys = d.dashkeylist;
    keys->clearRecords();
    for (const char* name : {"Sales", "Gross Margin"}) {
        ReportRecord& r = keys->addRecord();
        r.item(0).value = QLatin1String(name);
        // All six figures are filled so that their columns hold text; "Gross Margin" is the longer
        // of the two names and sets the least width.
        for (int i = 1; i <= 6; ++i) r.item(i).value = QStringLiteral("1,234");
    }
    keys->populate();
    showPane(KeysPaneId);
    settle();
    ASSERT_TRUE(keys->isVisible());
    QHeaderView* h = keys->header();
    const int widest = QFontMetrics(keys->font()).horizontalAdvance(QStringLiteral("Gross Margin"));
    // The right edge of a column in the viewport. It may take the item index as the header's
    // section number because this list adds its columns in the order 0 to 6.
    auto end = [&](int itemIndex) { return h->sectionViewportPosition(itemIndex) + h->sectionSize(itemIndex); };
    for (int width : {300, 420}) {
        SCOPED_TRACE(width);
        d.dashkey->resize(width, 300);
        settle();
        // The end of column 2 inside the viewport means that the names and the first two figures
        // are seen without scrolling.
        EXPECT_LE(end(2), keys->viewport()->width());
        // The names may narrow, but not below the widest one, so none of them is cut short.
        EXPECT_GE(h->sectionSize(0), widest);
    }
    d.dashkey->resize(2000, 300);
    settle();
    // The designed 280 is multiplied by the list's font scale, so the header's pixels need not
    // equal 280.
    EXPECT_EQ(h->sectionSize(0), qRound(280 * keys->widthScale()));
    // Narrowing touches only the header's section. If it went into the column itself, the wide
    // pane would have no designed width to return to.
    EXPECT_EQ(keys->column(0)->width, 280) << "the designed width stays";
}

TEST_F(Lists, LookFollowsTheThemeAndTwoCallsEqualOne) {
    start();
    Dataform& d = dataform();
    yarsettings& ys = yarSettings();
    const QList<ReportList*> dashLists = {d.dashmenu,    d.dashcutlist, d.dashfindlist,   d.dashhistlist,
                                          d.dashtasklist, d.dashkeylist, d.DashSessionList};
    const QList<ReportList*> lookups = {d.prodgrid, d.Sales4Grid, d.custgrid, d.vendgrid};
    // One line for each list with the parts of its look that dashSetup sets, then the pane and
    // chart colours. The number of icons is included so that icons added twice would show.
    auto state = [&] {
        QStringList out;
        for (ReportList* l : dashLists + lookups)
            out << l->objectName() + u' ' + l->backColor().name() + u' ' + l->alternateColor().name() + u' ' +
                       l->font().toString() + u' ' + QString::number(l->headerShown()) + u' ' +
                       QString::number(l->icons().size()) + u' ' + QString::number(l->alternatingRowColors());
        for (int i = 0; i <= 6; ++i) out << kez().pane(i)->backgroundColor().name();
        for (int i = 1; i <= 2; ++i) out << backColor(d.DashChart[i]).name();
        return out;
    };
    dashSetup();
    // Taken after the first call, so the comparison asks only that a second call changes nothing,
    // whatever the first one did.
    const QStringList once = state();
    dashSetup();
    EXPECT_EQ(state(), once);

    QFont sample(QStringLiteral("Courier New"));
    // Not bold and 20 points, unlike the lists' own font, so that it can be told which parts of
    // the sample were taken over.
    sample.setBold(false);
    sample.setPointSize(20);
    ys.ActiveDashcolor->setFont(sample);
    const int keySize = d.dashkeylist->font().pointSize();
    struct Theme {
        const char* name;
        QColor back, alternate;
    } themes[] = {{"Tan", {232, 225, 191}, {255, 255, 255}},
                  {"Blue", {219, 231, 251}, {255, 255, 255}},
                  {"Gray", {243, 243, 243}, {227, 239, 254}}};
    // The colours are set on the two sample widgets and picked up from there by dashSetup. Running
    // three themes in turn shows that a later call replaces the earlier colours.
    for (const Theme& t : themes) {
        SCOPED_TRACE(t.name);
        setBackColor(ys.ActiveDashcolor, t.back);
        setBackColor(ys.ActiveDashcoloralt, t.alternate);
        dashSetup();
        for (int i = 0; i <= 6; ++i) EXPECT_EQ(kez().pane(i)->backgroundColor(), t.back) << i;
        for (ReportList* l : dashLists + lookups) {
            EXPECT_EQ(l->backColor(), t.back) << l->objectName().toStdString();
            EXPECT_EQ(l->alternateColor(), t.alternate) << l->objectName().toStdString();
            EXPECT_TRUE(l->alternatingRowColors());
        }
        for (int i = 1; i <= 2; ++i) EXPECT_EQ(backColor(d.DashChart[i]), t.back);
    }
    // The sample's font name and boldness go to the key list and the lookups only.
    for (ReportList* l : {d.dashkeylist, d.prodgrid, d.vendgrid}) {
        EXPECT_EQ(l->font().family(), QStringLiteral("Courier New"));
        EXPECT_FALSE(l->font().bold());
    }
    // The sample's 20 points must not arrive: the key list takes the font's name and boldness but
    // keeps its size.
    EXPECT_EQ(d.dashkeylist->font().pointSize(), keySize) << "no size change";
    EXPECT_EQ(d.dashmenu->font().family(), QStringLiteral("Tahoma"));
    EXPECT_TRUE(d.dashmenu->font().bold());
    // Icon 3 is the star on the seven lists; the lookups get none.
    const qint64 star = dashboardIcons()[3].pixmap(24, 24).toImage().cacheKey();
    (void)star;
    for (ReportList* l : dashLists) {
        ASSERT_EQ(l->icons().size(), 9) << l->objectName().toStdString();
        // Rendered images are compared, because two icons with the same picture need not be the
        // same object.
        EXPECT_EQ(l->icons()[3].pixmap(24, 24).toImage(), dashboardIcons()[3].pixmap(24, 24).toImage());
    }
    for (ReportList* l : lookups) EXPECT_TRUE(l->icons().isEmpty());
    EXPECT_TRUE(d.dashtasklist->headerShown());
    EXPECT_TRUE(d.dashkeylist->headerShown());
    EXPECT_FALSE(d.dashmenu->headerShown());
    // The star is orange: its centre pixel.
    const QColor centre = dashboardIcons()[3].pixmap(24, 24).toImage().pixelColor(12, 12);
    EXPECT_GT(centre.red(), 200);
    EXPECT_LT(centre.blue(), 80);
}

// The list control on its own: a large external store, a filter, reordering, row height.
namespace {
// Makes its values up on request, so that a large list needs no memory for its records.
class Numbers : public ReportStore {
public:
    int recordCount() const override { return 100000; }
    // Hands out the same cell on each call, overwritten every time. The pointer is good only until
    // the next call, so a caller must use or copy the value first.
    const ReportItem* item(int record, int itemIndex) const override {
        cell.value = record * 10 + itemIndex;
        return &cell;
    }
    mutable ReportItem cell;
};
}  // namespace

TEST(ReportListControl, ExternalStoreFilterReorderAndRowHeight) {
    ReportList l;
    l.addColumn(1, QStringLiteral("One"), 50);
    // The list refers to the store by address. The store must live as long as it is set, and it is
    // taken away again below before it goes out of scope.
    Numbers store;
    l.setStore(&store);
    EXPECT_EQ(l.rowCount(), 100000);
    // The filter is given record numbers. One record in 1000 passes, so 100 of the 100000 remain.
    l.populate([](int r) { return r % 1000 == 0; });
    EXPECT_EQ(l.rowCount(), 100);
    // Row 3 of the filtered list is record 3000, and the store makes 3000 * 10 + 1 of it.
    EXPECT_EQ(l.text(3, 1), QStringLiteral("30001"));
    EXPECT_EQ(l.recordOfRow(3), 3000);

    // Without a store the list goes back to records of its own, and the populate() below, called
    // with no filter, shows them all.
    l.setStore(nullptr);
    for (const char* t : {"a", "b", "c"}) l.addRecord().item(1).value = QString::fromLatin1(t);
    l.populate();
    l.setRowsReorderable(true);
    std::pair<int, int> moved{-1, -1};
    l.onRowsReordered = [&](int from, int to) { moved = {from, to}; };
    // The model is driven directly, without a mouse drag. The caller owns the returned data and
    // deletes it after the drop.
    QMimeData* m = l.reportModel()->mimeData({l.reportModel()->index(0, 0)});
    // Row 3 means behind the last of three rows. Once "a" is taken from row 0 the others move up,
    // so it lands in row 2 and the callback reports 0 to 2.
    l.reportModel()->dropMimeData(m, Qt::MoveAction, 3, 0, {});
    delete m;
    EXPECT_EQ(l.text(0, 1) + l.text(1, 1) + l.text(2, 1), QStringLiteral("bca"));
    EXPECT_EQ(moved, std::make_pair(0, 2));

    // A height of 0 leaves the row at its usual height, so only row 1 is changed.
    l.setRowHeightHook([](int row) { return row == 1 ? 40 : 0; });
    l.resize(200, 200);
    l.show();
    EXPECT_EQ(l.cellRect(1, 1).height(), 40);
    EXPECT_NE(l.cellRect(0, 1).height(), 40);
}

// A centred-icon column shows a cell's icon alone; the value stays for the click rules.
TEST(ReportListControl, IconColumnShowsTheIconAlone) {
    ReportList l;
    l.setIcons({dashboardIcons()[0]});
    l.addColumn(0, QStringLiteral("Text"), 50);
    l.addColumn(1, QStringLiteral("Kind"), 26);
    // Set for column 1 only. Column 0 also has an icon, but shows its text beside it.
    l.setColumnAlignment(1, ReportList::IconAlignment);
    ReportRecord& r = l.addRecord();
    r.item(0).value = QStringLiteral("Sales");
    r.item(0).icon = 0;
    r.item(1).value = QStringLiteral("P");
    r.item(1).icon = 0;
    ReportRecord& bare = l.addRecord();
    bare.item(1).value = QStringLiteral("M");  // no icon: the text is all there is to show
    l.populate();
    const ReportModel* m = l.reportModel();
    // The model gives no text to draw for this cell, while l.text() below still returns "P": code
    // that decides by the value has to read the item and not the displayed text.
    EXPECT_EQ(m->data(m->index(0, 1), Qt::DisplayRole).toString(), QString());
    EXPECT_TRUE(m->data(m->index(0, 1), Qt::DecorationRole).isValid());
    EXPECT_EQ(l.text(0, 1), QStringLiteral("P"));
    EXPECT_EQ(m->data(m->index(0, 0), Qt::DisplayRole).toString(), QStringLiteral("Sales"));
    EXPECT_EQ(m->data(m->index(1, 1), Qt::DisplayRole).toString(), QStringLiteral("M"));
}

// Widths given for the lists' Windows font show their whole text in the font in use: a
// date and a task number in the columns the task list gives them, in the dashboard's bold
// face; icon columns keep their width. A list that does not follow the font (a lookup
// grid, whose widths are saved to the host) shows the widths as given.
TEST(ReportListControl, TextColumnsWidenWithTheFontIconColumnsDoNot) {
    QFont f(QStringLiteral("Tahoma"));
    f.setBold(true);
    {
        // Following the font is off unless it is asked for, so even a font of 20 points leaves the
        // column at 70 and the scale at 1.
        ReportList grid;
        grid.setFont(f);
        grid.addColumn(0, QStringLiteral("Price"), 70);
        grid.setFont(QFont(f.family(), 20));
        EXPECT_EQ(grid.header()->sectionSize(0), 70);
        EXPECT_EQ(grid.widthScale(), 1.0);
    }
    ReportList l;
    l.setWidthsFollowFont(true);
    l.setFont(f);
    l.addColumn(0, QStringLiteral("Task"), 4000);
    // The width from addColumn is replaced here, as for the other two columns; 80, 70 and 26 are
    // the widths that the list scales from.
    l.setColumnWidth(0, 80);
    l.addColumn(1, QStringLiteral("Due"), 4000);
    l.setColumnWidth(1, 70);
    l.addColumn(2, QString(), 400);
    l.setColumnWidth(2, 26);
    l.setColumnAlignment(2, ReportList::IconAlignment);
    ReportRecord& r = l.addRecord();
    r.item(0).value = QStringLiteral("0000031");
    r.item(1).value = QStringLiteral("12/16/2026");
    l.populate();
    l.resize(400, 200);
    l.show();
    for (int item : {0, 1}) {
        const QString text = l.text(0, item);
        // The cell's own margins come on top of the text.
        EXPECT_GE(l.cellRect(0, item).width(), QFontMetrics(l.font()).horizontalAdvance(text) + 6) << text.toStdString();
    }
    // Marked as an icon column, so its width is the given 26 whatever the font.
    EXPECT_EQ(l.cellRect(0, 2).width(), 26);
    EXPECT_GE(l.widthScale(), 1.0);
    // A font change widens them again.
    QFont larger = f;
    larger.setPointSizeF(f.pointSizeF() * 1.5);
    // Nothing but the font is set again, so the list has to work its widths out anew by itself,
    // without another populate().
    l.setFont(larger);
    EXPECT_GE(l.cellRect(0, 1).width(), QFontMetrics(larger).horizontalAdvance(QStringLiteral("12/16/2026")) + 6);
}

// The Shortcuts pane's names give way to a narrow list: the name column takes what the
// buttons leave, its text cut short, and no scroll bar comes; a wide list gives the names
// their whole width again and no more.
TEST(ReportListControl, AFitColumnGivesWayToTheListsWidth) {
    ReportList l;
    l.setWidthsFollowFont(true);
    l.addColumn(1, QStringLiteral("Name"), 4000);
    l.setColumnWidth(1, 280);
    // Three icon columns of 26 pixels each, 78 together, which the name column has to leave free.
    for (int i : {2, 3, 4}) {
        l.addColumn(i, QString(), 400);
        l.setColumnWidth(i, 26);
        l.setColumnAlignment(i, ReportList::IconAlignment);
    }
    l.setFitColumn(1);
    l.addRecord().item(1).value = QStringLiteral("Inventory Inquiry and Stock Movements");
    l.populate();
    // The most the name column may take: its given width in the font in use, rounded to whole
    // pixels like a header section.
    const int given = int(std::lround(280 * l.widthScale()));
    l.resize(200, 150);
    l.show();
    // Sizes are final only when the window is on the screen, and the viewport's width is read
    // below.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&l));
    // The view lays itself out (scroll bars, viewport) in posted events.
    auto settled = [] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::processEvents();
    };
    settled();
    // The first section is item 1, the names. It gets the viewport's width less the 78 pixels of
    // the buttons, so the four columns fill the list exactly.
    EXPECT_EQ(l.header()->sectionSize(0), l.viewport()->width() - 3 * 26);
    EXPECT_FALSE(l.horizontalScrollBar()->isVisible());
    for (int i : {2, 3, 4}) EXPECT_EQ(l.cellRect(0, i).width(), 26);
    // The extra 200 pixels are more than the buttons need. The names must stop at their given
    // width and leave the rest empty.
    l.resize(given + 200, 150);
    settled();
    EXPECT_EQ(l.header()->sectionSize(0), given);
    // Too narrow even for the buttons: the names give all they have, the list scrolls.
    l.resize(60, 150);
    settled();
    // At 60 pixels not even the 78 of the buttons fit; the remainder would be negative, and the
    // column stops at 0.
    EXPECT_EQ(l.header()->sectionSize(0), 0);
}

TEST_F(Lists, OnlyTheDashboardsOwnListsFollowTheFont) {
    start();
    Dataform& d = dataform();
    for (ReportList* l : {d.dashmenu, d.dashcutlist, d.dashfindlist, d.dashhistlist, d.dashtasklist, d.dashkeylist,
                          d.DashSessionList})
        EXPECT_TRUE(l->widthsFollowFont()) << l->objectName().toStdString();
    // The lookup grids are built together with the dashboard but must keep their widths as given,
    // or scaled widths would be saved in place of the designed ones.
    for (ReportList* g : {d.prodgrid, d.Sales4Grid, d.custgrid, d.vendgrid})
        EXPECT_FALSE(g->widthsFollowFont()) << g->objectName().toStdString();
}
