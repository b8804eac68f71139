// libFuzzer target of the aperture-list readers: every input is converted as an aperture list
// of another system and, when it defines D codes, its environment text is read into an emptied
// job. A conversion that succeeds must give a text the environment reader accepts.

#include "database/DCODE_TABLE.h"
#include "database/aperture_services.h"
#include "database/job_state_services.h"
#include "database/selection_moves.h"
#include "foundation/startup_tables.h"
#include "fuzz/fuzz_input.h"
#include "gerber_nc_import/aperture_list.h"
#include "gerber_nc_import/env_reader.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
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
    APERTURE_LIST_TEXT out;
    CString error;
    if (aperture_list_to_environment(std::string(reinterpret_cast<const char*>(data), size), 2, 4,
                                     3, out, error) &&
        !read_environment_text(out.environment, false, false, "fuzz.apr"))
        std::abort();
    return 0;
}
