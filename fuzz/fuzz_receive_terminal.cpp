// The receive road in terminal mode: host text through the hand-over, terminalreceive
// and the Wyse 60 interpreter into the terminal control.
#include "fuzzsupport.h"
#include "receiveinputs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzSetUp(true);
    fuzzReceiveInput(fuzzBytes(data, size), 0);
    return 0;
}
