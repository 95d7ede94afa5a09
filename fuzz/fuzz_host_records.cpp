// Host records and subroutine replies of a well-behaved gateway through the readers that
// split them: the dynamic array, the record and file operations, the ODBC set-up's
// records, the replies and the session list.
#include "fuzzsupport.h"
#include "hostinputs.h"

#include "shell/dataform.h"

// The session list lives on Dataform, whose load takes seconds under the sanitizers:
// loaded here, out of the first input's time.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzSetUp(true);
    fuzzHostRecordInput(QByteArrayLiteral("\x07" "KEZ0001\tOrder entry|KEZ0002\tInquiry"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzSetUp(true);
    fuzzHostRecordInput(fuzzBytes(data, size));
    return 0;
}
