// A file DSN's content as the ODBC adapter reads it into the connection text.
#include "fuzzsupport.h"
#include "readerinputs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzSetUp(false);
    fuzzFileDsnInput(fuzzBytes(data, size));
    return 0;
}
