// libFuzzer target of the CAMTEK parameters: every input is read as a "camtek.ini" and the
// parameters are loaded from it; an accepted file must give frame sizes above 0 with a width
// that is a multiple of 8, and choosing a resolution must not fail wildly. The parameter text
// of an accepted load is set again. Nothing may crash or hang.

#include "export/camtek_parameters.h"
#include "fuzz/fuzz_input.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    prepare_fuzz_run();
    FuzzInputFile input(data, size, "camtek.ini");
    g_aoi_parameters.reset();
    g_camtek_ini_path = input.path().c_str();
    g_camtek_outdir = "/tmp/aoi";
    if (!load_camtek_parameters())
        return 0;
    const AOI_PARAMETERS& p = *g_aoi_parameters;
    if (p.frame_width <= 0 || p.frame_height <= 0 || p.frame_width % 8 != 0 ||
        p.magnification_count != int(p.magnification_values.size()))
        std::abort();
    for (const USER_RES& r : p.resolution_tables[0])
        if (r.magnification < 1 || r.magnification > p.magnification_count)
            std::abort();
    if (determine_aoi_resolution() && !(g_aoi_parameters->pixel_size > 0))
        std::abort();
    // The text of the parameters set back (items with empty values such as an unset job name
    // are refused as a whole, which is the member's rule): nothing may crash.
    SetCAMTEKParameters(CAMTEKParameters());
    return 0;
}
