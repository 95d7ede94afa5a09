// The receive road in GUI mode: host text through the hand-over, terminalreceive, the
// GUI parser and the command channel into the screen model and its windows.
#include "fuzzsupport.h"
#include "receiveinputs.h"

#include "platform/browser/browser.h"

// The forms the road opens are built once, on the first input that needs them (several
// seconds under the sanitizers); building them here keeps that out of the first input's
// time, which would otherwise count against the hang limit.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzSetUp(true);
    // The browser commands run without starting a browser engine (no pages, no network).
    Browser::setEngineAllowed(false);
    fuzzReceiveInput(QByteArrayLiteral("\x02" "ENTERSESSIONCOMMAND:\x1bH\x04QxWARM\x04\x1bZZ"), 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzSetUp(true);
    fuzzReceiveInput(fuzzBytes(data, size), 1);
    return 0;
}
