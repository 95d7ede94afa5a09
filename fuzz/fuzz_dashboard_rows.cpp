// The dashboard's stored definitions and rows as a driver could return them: chart
// definitions and their statements' rows, shortcuts, the operator reference, history,
// key indicators, tasks, the task counter and the task date and time texts.
#include "dashinputs.h"
#include "fuzzsupport.h"

// The dashboard lives on Dataform, whose load takes seconds under the sanitizers: loaded
// here, out of the first input's time.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzSetUp(true);
    fuzzDashboardInput(QByteArrayLiteral("\x00" "12\x1e"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzSetUp(true);
    fuzzDashboardInput(fuzzBytes(data, size));
    return 0;
}
