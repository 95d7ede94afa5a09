// The autosetup.ini reader on any file content.
#include "fuzzsupport.h"
#include "readerinputs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzSetUp(false);
    fuzzAutoSetupInput(fuzzBytes(data, size));
    return 0;
}
