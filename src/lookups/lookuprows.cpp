/*
 * Sizes the cell, flag and text buffers ahead for an expected row count.
 */
#include "lookups/lookuprows.h"

void LookupRows::reserve(int rows, int bytesPerRow) {
    const size_t cells = size_t(rows) * fields.size();
    ends.reserve(cells);
    nulls.reserve(cells / 8 + 1);
    bytes.reserve(size_t(rows) * size_t(bytesPerRow));
}
