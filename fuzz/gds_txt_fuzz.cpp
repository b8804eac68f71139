// libFuzzer target of the GDS-TXT reader: every input is written to a file and read into an
// emptied job, grouped and not grouped, onto consecutive layers and onto the file's own layer
// numbers. Faults end in a reported error; nothing may crash or hang.

#include "foundation/exceptions.h"
#include "fuzz/empty_job_fuzz.h"
#include "importers/GDS_TXT.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    prepare_empty_job_fuzz_run();
    FuzzInputFile input(data, size, "input.txt");
    try {
        GDS_TXT_READER((size & 1) != 0, (size & 2) != 0).import_file(input.path().c_str(), 1);
    } catch (const KRV_EXC_BASE&) {
    }
    return 0;
}
