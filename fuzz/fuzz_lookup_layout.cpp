// The lookup layout record: which record is chosen, its pane sizes and presets, the
// column tables and the queries built from them, the search boxes' captions and modes.
#include "fuzzsupport.h"
#include "hostinputs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzSetUp(true);
    fuzzLookupLayoutInput(fuzzBytes(data, size));
    return 0;
}
