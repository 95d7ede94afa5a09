// The screen model: PositionText per video mode, keys, lists and the bounds.
#include "screentest.h"

#include "link/terminalreceive.h"
#include "screen/screen.h"
#include "screen/screenlimits.h"

using namespace bytes;

class ScreenModel : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        // Set after the base set-up, which prepares the state. A slot other than 1 makes the slot
        // prefix in every key below a real check.
        emul().screennumber = 2;
    }
};

TEST_F(ScreenModel, DisplayItemStoredUnderNameKeyAndListedTwiceWhenSentAgain) {
    // The key is made of the name and the fields at 1 and 3: D1,5,10,3 gives D1-5-3. The width 10
    // and the cursor position have no part in it.
    store(1, 4, 6, "D1,5,10,3|Name:");
    EMULMAIN& e = emul();
    EXPECT_EQ(e.displayitems.value("2:D1-5-3"), "D1,5,10,3|Name:");
    EXPECT_EQ(e.itemlist.value("2:1"), "D1-5-3");
    EXPECT_EQ(e.displaylist.value("2:1"), "D1-5-3");
    EXPECT_EQ(e.itemcount[2], 1);
    EXPECT_EQ(e.displaycount[2], 1);

    // The same key replaces the record, yet both lists get a second entry, so the counts tell how
    // often items were sent and not how many there are.
    store(1, 4, 6, "D1,5,10,3|Other");
    EXPECT_EQ(e.displayitems.value("2:D1-5-3"), "D1,5,10,3|Other");
    EXPECT_EQ(e.itemlist.value("2:2"), "D1-5-3");
    EXPECT_EQ(e.displaylist.value("2:2"), "D1-5-3");
    EXPECT_EQ(e.displaycount[2], 2);
    // Name fields go in as they stand; the text may hold further bars.
    store(1, 4, 6, "X 1,05,7, 3,0|a|b");
    // Nothing is trimmed or read as a number: 05 and the blank before 3 go into the key, so a host
    // must spell an item the same way to replace it. Only the first bar divides fields from text.
    EXPECT_EQ(e.displayitems.value("2:X 1-05- 3"), "X 1,05,7, 3,0|a|b");
}

TEST_F(ScreenModel, RowsOutsideTheScreenAndEmptyTextsStoreNothing) {
    // Rows 1 to 24 are valid; the record itself is good, so only the cursor row can be the reason
    // for refusing it.
    for (int row : {0, 25, -3, 26}) store(1, row, 1, "D1,5,10,3|Name");
    store(1, 3, 1, "");
    // The trailing control character is dropped first, which leaves an empty text.
    store(1, 3, 1, "\r");
    store(1, 3, 1, "no bar");
    store(5, 3, 1, "D1,5,10,3|underline");
    store(9, 3, 1, "D1,5,10,3|unknown");
    EMULMAIN& e = emul();
    EXPECT_TRUE(e.displayitems.isEmpty());
    EXPECT_TRUE(e.dimitems.isEmpty());
    EXPECT_TRUE(e.reverseitems.isEmpty());
    EXPECT_EQ(e.displaycount[2], 0);
    EXPECT_EQ(e.reversecount[2], 0);
}

TEST_F(ScreenModel, TrailingControlCharacterIsDropped) {
    // Row 24 is the last that stores.
    store(1, 24, 1, "D2,0,4,23|Text\r");
    EXPECT_EQ(emul().displayitems.value("2:D2-0-23"), "D2,0,4,23|Text");
}

TEST_F(ScreenModel, GridCellGoesToGridcellsOnly) {
    store(1, 5, 1, "L,3,2,5|42");
    store(1, 5, 1, "L9,03,2.5,7|x");  // numbers written back as integers, halves to even
    EMULMAIN& e = emul();
    // The key is grid, then the two cell numbers, with no slot in it: screens that show the same
    // grid number share its cells.
    EXPECT_EQ(e.gridcells.value("3:2:5"), "42");
    EXPECT_EQ(e.gridcells.value("3:2:7"), "x");
    EXPECT_TRUE(e.displayitems.isEmpty());
    EXPECT_EQ(e.itemcount[2], 0);
    EXPECT_EQ(e.displaycount[2], 0);
}

// One limit for the grid-cell store, whoever fills it, and the cells of a grid go when
// the screen that shows it is cleared: a long session with many grids never fills it.
TEST_F(ScreenModel, GridCellStoreHasOneLimitAndGoesWithItsScreen) {
    EMULMAIN& e = emul();
    // Filled directly, without going through PositionText, to show that both ways in count against
    // the same limit.
    for (int i = 0; i < 30000; ++i) ASSERT_TRUE(storeGridCell("9:" + QByteArray::number(i) + ":1", "c"));
    store(1, 5, 1, "L,3,2,5|42");  // beyond the screen model's old limit of its own
    EXPECT_EQ(e.gridcells.value("3:2:5"), "42");
    while (e.gridcells.size() < MaxGridCells) storeGridCell("8:" + QByteArray::number(e.gridcells.size()) + ":1", "c");
    EXPECT_FALSE(storeGridCell("7:7:7", "new")) << "a new cell beyond the limit is refused";
    // Replacing does not make the store larger, so it is allowed even when full.
    EXPECT_TRUE(storeGridCell("3:2:5", "43")) << "a stored cell is still replaced";
    prompts.expectMsg(QStringLiteral("ERROR 7"), vbIgnore);
    store(1, 5, 1, "L,7,7,7|x");
    // This screen (slot 2) shows grids 8, 9 and 3; slot 5 shows grid 3 too.
    e.screennames[2] = "THIS$";
    // The field at 8 names the grid an item shows; that link decides which cells a clear may drop.
    store(1, 6, 1, "G8,1,10,5,0,0,,,8|grid");
    // Stored as a dim item, so the clear must look for grids among these as well as among display
    // items.
    store(2, 7, 1, "G9,1,10,6,0,0,,,9|grid");
    store(1, 8, 1, "G3,1,10,7,0,0,,,3|grid");
    e.screennumber = 5;
    e.screennames[5] = "OTHER$";
    store(1, 8, 1, "G3,1,10,7,0,0,,,3|grid");
    e.screennumber = 2;
    clearSlotLists(2);
    // All the cells of grids 8 and 9 go with slot 2, the only slot showing them.
    EXPECT_EQ(e.gridcells.size(), 1) << "only grid 3's cell stays: slot 5 still shows it";
    EXPECT_EQ(e.gridcells.value("3:2:5"), "43");
    // The cell refused above now finds room.
    store(1, 5, 1, "L,7,7,7|x");
    EXPECT_EQ(e.gridcells.value("7:7:7"), "x");
}

TEST_F(ScreenModel, DimItemIsCutAtEotAndAppendedToBothNameLists) {
    store(2, 7, 11, QByteArray("I4,10,8,6|ABC") + EOT + "xyz");
    store(2, 7, 11, "I4,10,8,6|ABD");
    EMULMAIN& e = emul();
    // The text ends at the EOT, so xyz is never stored, and the second sending replaces ABC with
    // ABD while the name lists simply grow.
    EXPECT_EQ(e.dimitems.value("2:I4-10-6"), "I4,10,8,6|ABD");
    EXPECT_EQ(e.dimnames[2], "I4-10-6|I4-10-6|");
    EXPECT_EQ(e.newdimnames[2], "I4-10-6|I4-10-6|");
}

TEST_F(ScreenModel, FrontEndDimItemBuildsItsAttributes) {
    emul().screennumber = 3;
    // The attributes come from the cursor: column 12 stays 12 and row 5 becomes 4. The width is 5
    // because it is measured before the cut at EOT, over Qty, the EOT and x.
    store(4, 5, 12, QByteArray("Qty") + EOT + "x");
    // Attributes before the bar are dropped, so the width is that of Due alone, 3.
    store(4, 6, 1, "ignored,attrs|Due");
    EMULMAIN& e = emul();
    EXPECT_EQ(e.dimitems.value("3:P-12-4"), "P,12,5,4,0,0,0,L,0,,,,,,,,,H,|Qty");
    EXPECT_EQ(e.dimitems.value("3:P-1-5"), "P,1,3,5,0,0,0,L,0,,,,,,,,,H,|Due");
    EXPECT_EQ(e.dimnames[3], "P-12-4|P-1-5|");
    EXPECT_EQ(e.newdimnames[3], "P-12-4|P-1-5|");
    ScreenItem item;
    ASSERT_TRUE(ScreenItem::parse(e.dimitems.value("3:P-12-4"), item));
    // The comma after H makes a last, empty field, which counts: H is at 17, and 18 is empty.
    EXPECT_EQ(item.fields.size(), 19);
    EXPECT_EQ(item.field(17), "H");
    EXPECT_EQ(item.name(), "P-12-4");
}

TEST_F(ScreenModel, ReverseItemsAreNumberedInTheirSlot) {
    emul().screennumber = 4;
    store(3, 2, 1, QByteArray("R1,1,5,1|One") + EOT);
    store(3, 2, 1, "R2,1,5,2|Two");
    EMULMAIN& e = emul();
    EXPECT_EQ(e.reverseitems.value("4:1"), QByteArray("R1,1,5,1|One"));  // the final EOT is a control character
    EXPECT_EQ(e.reverseitems.value("4:2"), "R2,1,5,2|Two");
    EXPECT_EQ(e.reversecount[4], 2);
    EXPECT_EQ(e.reverselist[4], " 1| 2|");
    // The same item sent again keeps its number and replaces its record.
    store(3, 2, 1, "R1,1,5,1|Uno");
    EXPECT_EQ(e.reverseitems.value("4:1"), "R1,1,5,1|Uno");
    EXPECT_EQ(e.reversecount[4], 2);
    // The list records each sending, by number, while the count holds distinct items, so the
    // repeat adds a third entry and no third number.
    EXPECT_EQ(e.reverselist[4], " 1| 2| 1|");
}

TEST_F(ScreenModel, AnUnnamableItemIsReportedWithStepAndText) {
    // Two fields only: the row at 3 that the key needs is missing. The 1 in the message is the
    // step reached.
    prompts.expectMsg(QStringLiteral("ERROR 9 Subscript out of range in PositionText 1 D1,2|x="), vbIgnore);
    store(1, 3, 1, "D1,2|x");
    // A grid number of 70000 does not fit the 16-bit range, so the cell fails at its own step, 15.
    prompts.expectMsg(QStringLiteral("ERROR 6 Overflow in PositionText 15 L,70000,1,1|9="), vbIgnore);
    store(1, 3, 1, "L,70000,1,1|9");
    EXPECT_TRUE(emul().displayitems.isEmpty());
    EXPECT_TRUE(emul().gridcells.isEmpty());
}

TEST_F(ScreenModel, ClearingListsKeepsTheItems) {
    store(1, 3, 1, "D1,5,10,3|Name");
    store(2, 3, 1, "I1,5,10,3|Prompt");
    store(3, 3, 1, "R1,5,10,3|Rev");
    clearSlotLists(2);
    EMULMAIN& e = emul();
    EXPECT_EQ(e.itemcount[2], 0);
    EXPECT_EQ(e.displaycount[2], 0);
    EXPECT_TRUE(e.dimnames[2].isEmpty());
    EXPECT_TRUE(e.newdimnames[2].isEmpty());
    EXPECT_TRUE(e.reverselist[2].isEmpty());
    EXPECT_EQ(e.reversecount[2], 0) << "the next reverse item is number 1 again";
    EXPECT_EQ(e.displayitems.value("2:D1-5-3"), "D1,5,10,3|Name");
    store(3, 3, 1, "R9,5,10,3|Next");
    // Numbering restarts at 1, so the record of R1 that the clear left behind is overwritten only
    // now.
    EXPECT_EQ(e.reverseitems.value("2:1"), "R9,5,10,3|Next");
}

TEST_F(ScreenModel, MenuLineFieldsAndScreenItemNumbers) {
    // The line end after the last field must not spoil its number: 2 with CR and LF still reads as
    // 2.
    const MenuLine m = MenuLine::parse(QByteArray("12. Orders") + EOT + "ORD" + EOT + "1" + EOT + "2\r\n");
    EXPECT_EQ(m.entry, "12. Orders");
    EXPECT_EQ(m.key, "ORD");
    EXPECT_EQ(m.flag, 1);
    EXPECT_EQ(m.kind, 2);
    ScreenItem item;
    EXPECT_FALSE(ScreenItem::parse("no bar", item));
    // A field that is no number and a field that is absent both read as 0, and with no field at 3
    // the name is empty.
    ASSERT_TRUE(ScreenItem::parse("D3,x,7|t", item));
    EXPECT_EQ(item.number(2), 7);
    EXPECT_EQ(item.number(1), 0);
    EXPECT_EQ(item.number(9), 0);
    EXPECT_TRUE(item.name().isEmpty());
}

// A host that never clears a slot cannot make it hold more than its budget: repeats of
// the same items are folded, and new items beyond the budget are refused.
TEST_F(ScreenModel, ASlotStaysWithinItsBudget) {
    EMULMAIN& e = emul();
    for (int i = 0; i < 40000; ++i) store(1, 3, 1, "D1,5,10,3|same");
    EXPECT_EQ(e.displayitems.size(), 1);
    EXPECT_LE(e.slotbytes[2], SlotByteBudget);
    // Repeats normally add a list entry each; a count below the number of sendings shows that they
    // were folded when the budget ran short.
    EXPECT_LT(e.displaycount[2], 40000);
    EXPECT_EQ(e.displaylist.value("2:1"), "D1-5-3");

    prompts.expectMsg(QStringLiteral("ERROR 7 Too many items on host screen 2"), vbIgnore);
    int refusedAt = -1;
    for (int i = 0; i < 100000 && refusedAt < 0; ++i) {
        // Each pass has a new name and a text of 100 bytes, so nothing can be folded and the
        // budget must run out.
        store(1, 3, 1, "D" + QByteArray::number(i) + ",5,10,3|" + QByteArray(100, 'x'));
        if (e.slotfull[2]) refusedAt = i;
    }
    // Also fails if no item was refused, as refusedAt is then still -1.
    ASSERT_GT(refusedAt, 1000);
    EXPECT_LE(e.slotbytes[2], SlotByteBudget);
    // A full slot refuses at once; a clear opens it again.
    prompts.expectMsg(QStringLiteral("ERROR 7"), vbIgnore);
    store(1, 3, 1, "Dnew,5,10,3|x");
    clearSlotLists(2);
    store(1, 3, 1, "Dnew,5,10,3|x");
    EXPECT_EQ(e.displaycount[2], 1);
    EXPECT_TRUE(e.displayitems.contains("2:Dnew-5-3"));

    prompts.expectMsg(QStringLiteral("ERROR 6 Screen item too long in PositionText 0"), vbIgnore);
    // The text alone is as long as the limit, so the fields before it take the record over.
    store(1, 3, 1, "D9,1,1,1|" + QByteArray(MaxItemBytes, 'y'));
}
