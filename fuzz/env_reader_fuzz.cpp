// libFuzzer target of the environment-file reader: every input is read in full (layers, frame)
// as an ".env" file into an emptied job. Faults end in error 172; nothing may crash or hang.

#include "database/DCODE_TABLE.h"
#include "database/aperture_services.h"
#include "database/job_state_services.h"
#include "database/selection_moves.h"
#include "foundation/startup_tables.h"
#include "fuzz/fuzz_input.h"
#include "gerber_nc_import/env_reader.h"

#include <cstddef>
#include <cstdint>
#include <string>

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
    read_environment_text(std::string(reinterpret_cast<const char*>(data), size), true, false,
                          "fuzz.env");
    return 0;
}
