// The command bar's layout reader and action-list parser on any text (the host's
// SCREEN.MENU.XML records and the files beside the program).
#include "fuzzsupport.h"
#include "readerinputs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzSetUp(false);
    fuzzCommandBarLayoutInput(fuzzBytes(data, size));
    return 0;
}
