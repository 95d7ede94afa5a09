/*
 * Hands out control indexes for host-screen items and records which members are in use or created.
 * A drawing resets or continues the slot's counts, takes an index per item key, and marks that
 * index loaded so the caller knows whether to create the control. The spare-control pass then
 * compares each index with the final count. All state lives in the shared block, so separate
 * IndexBook objects over it see the same data.
 */
#include "render/indexbook.h"

#include "core/apperror.h"
#include "core/emulmain.h"

namespace {
void checkSlot(int slot) {
    if (slot < 0 || slot >= ScreenSlots) throw AppError(9, QStringLiteral("Subscript out of range"));
}
}  // namespace

// Returns a reference, so callers change the stored count directly. Pools other than Dim and
// Reverse share the normal count.
int& IndexBook::used(Pool p, int slot) {
    checkSlot(slot);
    switch (p) {
    case Pool::Dim: return e.dimused[size_t(slot)];
    case Pool::Reverse: return e.reverseused[size_t(slot)];
    default: return e.normalused[size_t(slot)];
    }
}

void IndexBook::resetCounts(int slot) {
    for (Pool p : {Pool::Normal, Pool::Dim, Pool::Reverse}) used(p, slot) = 0;
}

void IndexBook::continueCounts(int popupSlot, int baseSlot) {
    for (Pool p : {Pool::Normal, Pool::Dim, Pool::Reverse}) used(p, popupSlot) = used(p, baseSlot);
}

void IndexBook::beginPass(Pool p) {
    switch (p) {
    case Pool::Dim: e.dimindex.clear(); break;
    case Pool::Reverse: e.reverseindex.clear(); break;
    default: e.normalindex.clear(); break;
    }
}

int IndexBook::take(Pool p, int slot, const QByteArray& key, bool full) {
    QHash<QByteArray, int>& dict = p == Pool::Dim ? e.dimindex : e.normalindex;
    if (const auto it = dict.constFind(key); it != dict.constEnd()) return it.value();
    int& count = used(p, slot);
    // Tested before the increment, so a failed take leaves both the count and the dictionary
    // unchanged.
    if (count >= 32767) throw AppError(6, QStringLiteral("Overflow"));
    const int index = ++count;
    dict.insert(key, index);
    if (full && index > e.maxcontrolindex) e.maxcontrolindex = index;
    return index;
}

// A full drawing does not look the key up, so a repeated key gets a second index and the later one
// replaces the first: with the count at 4, two draws take 5 and 6, and an update then reuses 6.
int IndexBook::takeReverse(int slot, const QByteArray& key, bool full) {
    int& count = used(Pool::Reverse, slot);
    if (!full) {
        // Indexes start at 1, so 0 can stand for a key that is not recorded.
        if (const int k = e.reverseindex.value(key, 0); k > 0) return k;
    }
    if (count >= 32767) throw AppError(6, QStringLiteral("Overflow"));
    const int index = ++count;
    e.reverseindex.insert(key, index);
    if (full && index > e.maxcontrolindex) e.maxcontrolindex = index;
    return index;
}

bool IndexBook::markLoaded(Pool p, int index) {
    QSet<int>* set = nullptr;
    switch (p) {
    case Pool::Normal: set = &e.normalloaded; break;
    case Pool::Dim: set = &e.dimloaded; break;
    case Pool::Reverse: set = &e.reverseloaded; break;
    case Pool::Link: set = &e.linkloaded; break;
    case Pool::Image: set = &e.imageloaded; break;
    }
    if (set->contains(index)) return false;
    set->insert(index);
    return true;
}

bool IndexBook::isLoaded(Pool p, int index) const {
    switch (p) {
    case Pool::Normal: return e.normalloaded.contains(index);
    case Pool::Dim: return e.dimloaded.contains(index);
    case Pool::Reverse: return e.reverseloaded.contains(index);
    case Pool::Link: return e.linkloaded.contains(index);
    case Pool::Image: return e.imageloaded.contains(index);
    }
    return false;
}

bool IndexBook::markGridLoaded(int grid) {
    if (grid < 0 || grid >= e.gridloaded.size()) throw AppError(9, QStringLiteral("Subscript out of range"));
    if (e.gridloaded[grid] != 0) return false;
    e.gridloaded[grid] = 1;
    return true;
}

// A member is in use when i is at most used: with used 5, dim member 5 is shown if hidden, and
// member 6 is hidden. An image button in use is raised only if it is already shown; a hidden one
// stays hidden.
IndexBook::Spare IndexBook::spareAction(Pool p, int i, int used, bool hidden) {
    const bool inUse = i <= used;
    switch (p) {
    case Pool::Reverse: return inUse ? (hidden ? Spare::Show : Spare::Nothing) : Spare::TopZeroHide;
    case Pool::Dim: return inUse ? (hidden ? Spare::ShowRaise : Spare::Nothing) : Spare::Hide;
    case Pool::Normal: return inUse ? Spare::Nothing : Spare::Park;
    case Pool::Image: return inUse && !hidden ? Spare::ShowRaise : Spare::Nothing;
    case Pool::Link: return Spare::Nothing;
    }
    return Spare::Nothing;
}
