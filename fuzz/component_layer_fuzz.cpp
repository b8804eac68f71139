// libFuzzer target of the X2 component-layer reader: every input is read as a component-layer
// file into layer 2 of an emptied job (components, packages and marker pads). A malformed or
// hostile file ends with an error text; nothing may crash, hang or grow without bound.

#include "components/PackageStore.h"
#include "database/DCODE_TABLE.h"
#include "database/aperture_services.h"
#include "database/job_state_services.h"
#include "database/selection_moves.h"
#include "export/COMPONENT_LAYER_READER.h"
#include "foundation/startup_tables.h"
#include "fuzz/fuzz_input.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool started = [] {
        run_startup_tables();
        install_job_state_services();
        install_aperture_db_services();
        return true;
    }();
    (void)started;
    prepare_fuzz_run();
    clear_database(true, false);
    clear_dcode_table();
    KRV::g_packages.clear();
    FuzzInputFile input(data, size, "components.gbr");
    read_component_layer_file(input.path().c_str(), 2);
    return 0;
}
