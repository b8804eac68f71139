// libFuzzer target of the geometry file reader: every input is read as a geometry file into
// layer 1 of an emptied job. Nothing may crash or hang; the file scale is as before the read.
// When the read succeeded, the layer is written as a geometry file and that file must read
// back into layer 2 without error.

#include "database/LAYER_CHOOSER_BASE.h"
#include "database/db_services.h"
#include "database/layer_sets.h"
#include "export/geometry_file.h"
#include "fuzz/empty_job_fuzz.h"

#include <cstdio>
#include <cstdlib>

namespace {
int g_layer = 1;
int fuzz_layer() {
    return g_layer;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    prepare_empty_job_fuzz_run();
    set_display_unit(k_unit_inch); // the unit factor of the fine resolution
    g_db_services.current_layer = fuzz_layer;
    FuzzInputFile input(data, size, "input.geo");
    const double scale = g_file_scale;
    g_layer = 1;
    const bool ok = read_geometry_file(input.path().c_str(), 0);
    if (g_file_scale != scale)
        std::abort();
    if (!ok)
        return 0;
    LAYER_CHOOSER_BASE set;
    set.set(1, true);
    const std::string out = input.path() + ".out.geo";
    if (!write_geometry_file(set, out.c_str(), true))
        return 0;
    g_layer = 2;
    if (!read_geometry_file(out.c_str(), 0)) {
        std::fprintf(stderr, "%s\n", g_last_error_text.GetString());
        std::abort();
    }
    return 0;
}
