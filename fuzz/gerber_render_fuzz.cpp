// Feeds arbitrary bytes through the unattended Gerber-to-bitmap path: the batch import into
// layer 1 of a cleared job, then the layers drawn through the view's layer pipeline into small
// one-bit images: the whole extent as a bitmap of at most 264 x 264 pixels (256 and the grown
// border), and board layer 1 with the selected elements into a caller buffer of 64 x 64 pixels.
// The image sizes are bounded by choosing the pixel size from the extent, so the time and memory
// go to the reader and the drawing, never to a large raster. Every input must end normally or
// with its own failure; the job (elements, layers, D codes and tools) is cleared after each.

#include "database/aperture_services.h"
#include "database/job_state_services.h"
#include "database/selection_moves.h"
#include "export/BatchBitmap.h"
#include "export/BmpOutput.h"
#include "foundation/exceptions.h"
#include "foundation/startup_tables.h"
#include "foundation/units.h"
#include "fuzz/fuzz_input.h"
#include "gerber_nc_import/IMPORT_TRANSFORM.h"
#include "view/MonoBitmap.h"
#include "view/RENDER_JOB.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

constexpr int k_bitmap_side = 256;
constexpr int k_buffer_side = 64;

// The services the application installs at start for the database, as far as the import and
// the drawing use them.
void install_services() {
    run_startup_tables();
    install_database_hooks();
    install_job_state_services();
    install_tool_diameters();
    // A cleared job also empties the D-code and tool tables, so inputs do not see each other.
    register_clear_hook(clear_aperture_tables);
}

void render_extent(const std::vector<int>& layers, const lRECT& extent) {
    const double side = std::max(double(extent.width()), double(extent.height()));
    RENDER_JOB job(false, &extent, side / k_bitmap_side / g_db_units_per_mil, true, nullptr,
                   nullptr, 0, true);
    if (job.ready() && job.render_layer_list(layers))
        (void)job.raster().count_pixels();
}

void render_board_layer_to_buffer(const lRECT& extent) {
    const double side = std::max(double(extent.width()), double(extent.height()));
    const double dpi = k_buffer_side * db_units_per(k_unit_inch) / side;
    const int32_t cx = static_cast<int32_t>((int64_t(extent.xmin) + extent.xmax) / 2);
    const int32_t cy = static_cast<int32_t>((int64_t(extent.ymin) + extent.ymax) / 2);
    constexpr size_t row_bytes = (k_buffer_side + 15) / 16 * 2;
    std::vector<uint8_t> planes(2 * row_bytes * k_buffer_side);
    (void)render_to_buffer(cx, cy, dpi, k_buffer_side, k_buffer_side, "1", 2, planes.data(),
                           planes.size());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool installed = [] {
        install_services();
        return true;
    }();
    (void)installed;
    prepare_fuzz_run();
    const FuzzInputFile input(data, size);
    g_import_transform = IMPORT_TRANSFORM{};
    clear_database(true, false);
    try {
        if (import_gerber_for_batch(input.path().c_str()).imported) {
            const std::vector<int> layers = bmp_layers(0, false);
            const lRECT extent = layers_extent(layers);
            if (!layers.empty() && RENDER_JOB::is_valid_box(extent)) {
                render_extent(layers, extent);
                render_board_layer_to_buffer(extent);
            }
        }
    } catch (const KRV_EXC_BASE&) {
        // The batch run reports these as the import's failure.
    }
    clear_database(true, false);
    return 0;
}
