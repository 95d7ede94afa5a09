// The pools' bookkeeping alone: member indexes, used counts, maxcontrolindex, loaded
// sets and the spare-control decisions.
#include "core/apperror.h"
#include "core/emulmain.h"
#include "render/indexbook.h"
#include "support/fixtures.h"

// Each test builds its own IndexBook over emul(), so the counts and sets checked here are read
// from EMULMAIN itself and the book starts with no names taken.
class IndexBookTest : public QorbinTest {};

TEST_F(IndexBookTest, FullDrawingAndUpdateTakeIndexes) {
    EMULMAIN& e = emul();
    IndexBook book(e);
    book.beginPass(Pool::Normal);
    EXPECT_EQ(book.take(Pool::Normal, 1, "1:A", true), 1);
    EXPECT_EQ(book.take(Pool::Normal, 1, "1:B", true), 2);
    EXPECT_EQ(book.take(Pool::Normal, 1, "1:A", true), 1);  // an item sent twice keeps its label
    EXPECT_EQ(e.normalused[1], 2);
    EXPECT_EQ(e.maxcontrolindex, 2);

    // The update keeps the dictionary and never raises maxcontrolindex.
    EXPECT_EQ(book.take(Pool::Normal, 1, "1:B", false), 2);
    EXPECT_EQ(book.take(Pool::Normal, 1, "1:C", false), 3);
    EXPECT_EQ(e.normalused[1], 3);
    EXPECT_EQ(e.maxcontrolindex, 2);

    // A new full pass empties the dictionary; counts restart from the reset.
    book.resetCounts(1);
    // Both calls matter: "1:C" held index 3 before, and a kept dictionary would hand that back
    // instead of 1.
    book.beginPass(Pool::Normal);
    EXPECT_EQ(book.take(Pool::Normal, 1, "1:C", true), 1);

    // The popup slot's counts follow the base slot's.
    e.dimused[1] = 4;
    e.reverseused[1] = 2;
    // Slot 2 starts from slot 1's totals (normal 1, dim 4, reverse 2), so its next dim label is 5
    // and its next reverse field 3, clear of the members the base slot holds.
    book.continueCounts(2, 1);
    EXPECT_EQ(e.normalused[2], 1);
    EXPECT_EQ(e.dimused[2], 4);
    EXPECT_EQ(book.take(Pool::Dim, 2, "2:P", true), 5);
    EXPECT_EQ(e.maxcontrolindex, 5);
    EXPECT_EQ(book.takeReverse(2, "2:1", true), 3);
}

TEST_F(IndexBookTest, ReverseFieldsKeepTheirMemberByItemNumber) {
    EMULMAIN& e = emul();
    IndexBook book(e);
    book.beginPass(Pool::Reverse);
    EXPECT_EQ(book.takeReverse(3, "3:1", true), 1);
    EXPECT_EQ(book.takeReverse(3, "3:2", true), 2);
    EXPECT_EQ(book.takeReverse(3, "3:2", false), 2);  // the update redraws item 2 on its member
    // A name first met in an update takes the next member, and asking again returns the same one,
    // so the count stops at 3 while maxcontrolindex stays at the 2 reached by the full pass.
    EXPECT_EQ(book.takeReverse(3, "3:3", false), 3);
    EXPECT_EQ(book.takeReverse(3, "3:3", false), 3);
    EXPECT_EQ(e.reverseused[3], 3);
    EXPECT_EQ(e.maxcontrolindex, 2);
}

TEST_F(IndexBookTest, LoadedSetsAndBadSubscripts) {
    EMULMAIN& e = emul();
    IndexBook book(e);
    // True means the index was newly entered, false that it was already there. Each pool has its
    // own set, so 51 in Image says nothing about Link.
    EXPECT_TRUE(book.markLoaded(Pool::Image, 51));
    EXPECT_FALSE(book.markLoaded(Pool::Image, 51));
    EXPECT_TRUE(book.isLoaded(Pool::Image, 51));
    EXPECT_FALSE(book.isLoaded(Pool::Link, 51));
    EXPECT_TRUE(book.markGridLoaded(3000));
    EXPECT_FALSE(book.markGridLoaded(3000));
    // 3000 is the last grid index accepted. The values just outside the range must throw error 9,
    // subscript out of range; ADD_FAILURE catches a call that returns normally.
    for (int bad : {-1, 3001}) {
        try {
            book.markGridLoaded(bad);
            ADD_FAILURE() << "grid " << bad << " accepted";
        } catch (const AppError& err) {
            EXPECT_EQ(err.number, 9);
        }
    }
    try {
        book.used(Pool::Normal, 53);
        ADD_FAILURE() << "slot 53 accepted";
    } catch (const AppError& err) {
        EXPECT_EQ(err.number, 9);
    }
}

TEST_F(IndexBookTest, SpareControlDecisions) {
    using S = IndexBook::Spare;
    // Every case runs with a used count of 3, so members 1 to 3 are in use and 4 is spare. Image
    // members reverse the usual test: one in use is raised when already shown and left alone when
    // hidden.
    struct Case {
        Pool pool;
        int index;
        bool hidden;
        S action;
    } cases[] = {
        {Pool::Reverse, 2, true, S::Show},       {Pool::Reverse, 2, false, S::Nothing},
        {Pool::Reverse, 4, false, S::TopZeroHide}, {Pool::Dim, 3, true, S::ShowRaise},
        {Pool::Dim, 3, false, S::Nothing},       {Pool::Dim, 4, false, S::Hide},
        {Pool::Normal, 1, false, S::Nothing},    {Pool::Normal, 4, false, S::Park},
        {Pool::Image, 3, false, S::ShowRaise},   {Pool::Image, 3, true, S::Nothing},
        {Pool::Image, 4, false, S::Nothing},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IndexBook::spareAction(c.pool, c.index, 3, c.hidden), c.action)
            << "pool " << int(c.pool) << " member " << c.index << (c.hidden ? " hidden" : " shown");
}
