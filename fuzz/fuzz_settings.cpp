// The settings store reader on any file text.
#include "fuzzsupport.h"
#include "readerinputs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzSetUp(false);
    fuzzSettingsInput(fuzzBytes(data, size));
    return 0;
}
