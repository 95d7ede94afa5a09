// The database client against a gateway that sends back any bytes: the frames, their
// fields and what the client objects and the host database operations make of them.
#include "fuzzsupport.h"
#include "hostinputs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzSetUp(true);
    fuzzGatewayInput(fuzzBytes(data, size));
    return 0;
}
