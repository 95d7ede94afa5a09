// Telnet negotiation and the token cutter on any host text (first byte: state flags,
// bit 6 GUI mode).
#include "fuzzsupport.h"
#include "receiveinputs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzSetUp(true);
    fuzzTelnetInput(fuzzBytes(data, size));
    return 0;
}
