// The receive road in GUI mode: host text through the hand-over, terminalreceive, the
// GUI parser and the command channel into the screen model and its windows.
#include "fuzzsupport.h"
#include "receiveinputs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzSetUp(true);
    fuzzReceiveInput(fuzzBytes(data, size), 1);
    return 0;
}
