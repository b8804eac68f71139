// Feeds arbitrary bytes through the whole NC drill and rout import into the element database:
// dialect guessing, the three dialects, the transfer into the tool and D-code tables and the
// import sink. Every input must end normally or with its own failure; the database and the
// tables are cleared after each input.

#include "database/aperture_services.h"
#include "database/selection_moves.h"
#include "foundation/exceptions.h"
#include "fuzz/fuzz_input.h"
#include "gerber_nc_import/IMPORT_OPTIONS.h"
#include "gerber_nc_import/IMPORT_TRANSFORM.h"
#include "gerber_nc_import/nc_import.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    prepare_fuzz_run();
    const FuzzInputFile input(data, size, "input.drl");
    const std::string& path = input.path();
    init_gerber_options(g_import_options, true);
    g_import_transform = IMPORT_TRANSFORM{};
    g_nc_import_options = NC_IMPORT_OPTIONS{};
    // The first byte picks the Excellon option variants, so they are explored too.
    g_nc_drill_settings = NC_DRILL_SETTINGS{};
    if (size > 0) {
        g_nc_drill_settings.format2 = data[0] & 1;
        g_nc_drill_settings.m00 = (data[0] >> 1) % 3;
        g_nc_drill_settings.block_delete = (data[0] >> 3) % 3;
    }
    init_rout_path_numbering();
    try {
        import_nc_file(path.c_str(), 1);
    } catch (const KRV_EXC_BASE&) {
    }
    clear_database(true, false);
    clear_aperture_tables();
    return 0;
}
