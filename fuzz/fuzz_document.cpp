// Text the document window loads and saves back, and the word processor's cut of its
// text into host lines.
#include "fuzzsupport.h"
#include "readerinputs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzSetUp(true);
    fuzzDocumentOrLinesInput(fuzzBytes(data, size));
    fuzzSettle();
    return 0;
}
