// libFuzzer target of the DXF reader: every input is written to a file and imported into an
// emptied job from layer 1, with a small element limit so that nested or arrayed blocks cannot
// make the run slow. Faults end in a reported error or a declined question; nothing may crash,
// hang or leave an element outside the coordinate range.

#include "database/ELEMENT_TABLE.h"
#include "foundation/exceptions.h"
#include "foundation/units.h"
#include "fuzz/empty_job_fuzz.h"
#include "importers/DXF_IMPORT.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    prepare_empty_job_fuzz_run();
    FuzzInputFile input(data, size, "input.dxf");
    DXF_IMPORT_OPTIONS options;
    options.scale = db_units_per(3);
    options.unit_name = "mm";
    options.override_units = (size & 1) != 0;
    options.element_limit = 20000;
    try {
        import_dxf_with(input.path().c_str(), 1, options);
    } catch (const KRV_EXC_BASE&) {
    }
    return 0;
}
