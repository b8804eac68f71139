// Feeds arbitrary bytes through the whole Gerber import into the element database: the reader,
// the import sink, the D-code table and the element tables. Every input must end normally or
// with its own failure; the database and the D-code and tool tables are cleared after each
// input, so inputs do not see each other.

#include "database/aperture_services.h"
#include "database/selection_moves.h"
#include "foundation/exceptions.h"
#include "foundation/messages.h"
#include "foundation/units.h"
#include "fuzz/fuzz_input.h"
#include "gerber_nc_import/GerberReader.h"
#include "gerber_nc_import/IMPORT_OPTIONS.h"
#include "gerber_nc_import/IMPORT_TRANSFORM.h"
#include "gerber_nc_import/import_dispatch.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    prepare_fuzz_run();
    const FuzzInputFile input(data, size);
    const std::string& path = input.path();

    init_gerber_options(g_import_options, true);
    g_import_transform = IMPORT_TRANSFORM{};
    try {
        import_gerber_file(path.c_str(), 1);
    } catch (const KRV_EXC_BASE&) {
    }
    clear_database(true, false);
    clear_aperture_tables();
    return 0;
}
