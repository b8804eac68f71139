// libFuzzer target of the X2 component-layer reader: every input is read as a component-layer
// file into layer 2 of an emptied job (components, packages and marker pads). A malformed or
// hostile file ends with an error text; nothing may crash, hang or grow without bound.

#include "components/PackageStore.h"
#include "fuzz/empty_job_fuzz.h"
#include "gerber_nc_import/COMPONENT_LAYER_READER.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    prepare_empty_job_fuzz_run();
    KRV::g_packages.clear();
    FuzzInputFile input(data, size, "components.gbr");
    read_component_layer_file(input.path().c_str(), 2);
    return 0;
}
