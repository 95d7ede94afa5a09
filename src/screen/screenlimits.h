#pragma once
// Bounds on what host text can make the screen model hold. A host screen has a few
// hundred items of well under 300 bytes; the bounds leave wide room for that and stop a
// faulty or hostile host from growing memory without end. An item beyond a bound is
// refused through the error reporter of the procedure that stores it.

// Longest text run stored as one item (attribute part, "|" and text), and longest
// menu line.
inline constexpr int MaxItemBytes = 2048;
// Bytes one slot may hold in displayitems, dimitems, reverseitems, itemlist and
// displaylist together (keys, values and a fixed overhead per entry).
inline constexpr qint64 SlotByteBudget = 1024 * 1024;
inline constexpr int EntryOverhead = 64;
// Longest newdimnames, dimnames and reverselist text of one slot.
inline constexpr int MaxNameListBytes = 64 * 1024;
// Lines of the inquiry list.
inline constexpr int MaxInqListLines = 5000;
