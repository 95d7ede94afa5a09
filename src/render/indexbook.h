#pragma once
// The bookkeeping of the host-screen control pools: which member index an item takes,
// the per-slot used counts, the loaded sets, maxcontrolindex, and what the spare-control
// pass does with each member. Plain data over the shared state block; no widgets.
#include <QByteArray>

struct EMULMAIN;

enum class Pool { Normal, Dim, Reverse, Link, Image };

class IndexBook {
public:
    explicit IndexBook(EMULMAIN& state) : e(state) {}

    // The slot's used count of a label, prompt or reverse pool (slot 0..52, else error 9).
    int& used(Pool p, int slot);
    // A full drawing starts the slot's label, prompt and reverse counts at 0; the popup
    // slot's second pass starts them where the base slot's ended.
    void resetCounts(int slot);
    void continueCounts(int popupSlot, int baseSlot);

    // Empties the key dictionary of a pool (start of its phase in a full pass).
    void beginPass(Pool p);
    // The member index for the item key of a label or prompt. A key met before keeps
    // its index; a new key takes the slot's used count + 1. A full drawing raises
    // maxcontrolindex to it; an update leaves it.
    int take(Pool p, int slot, const QByteArray& key, bool full);
    // Reverse fields: a full drawing gives each drawn item the next index and records it
    // under the item's key; an update reuses the recorded index or takes a new one.
    int takeReverse(int slot, const QByteArray& key, bool full);

    // Enters index in the pool's loaded set; true when it was not there (the caller
    // creates the member).
    bool markLoaded(Pool p, int index);
    bool isLoaded(Pool p, int index) const;
    // The grid pool's created marks (grid 0..3000, else error 9).
    bool markGridLoaded(int grid);

    // What the index-by-index part of the spare-control pass does with member i of a
    // pool, given the slot's used count and whether the member is hidden.
    enum class Spare { Nothing, Show, ShowRaise, Hide, TopZeroHide, Park };
    static Spare spareAction(Pool p, int i, int used, bool hidden);

private:
    EMULMAIN& e;
};
