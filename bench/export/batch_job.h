#pragma once
// The job state an unattended /makebmp run starts from, as the program sets it up: the database
// resolution, the display unit, no prompts, the aperture and layer services, an empty job and
// the program's Gerber import. For benchmarks that run the batch code in a child process.
#include "database/LYDESC.h"
#include "database/aperture_services.h"
#include "database/selection_moves.h"
#include "export/BatchBitmap.h"
#include "foundation/messages.h"
#include "foundation/units.h"

inline void prepare_batch_job() {
    RESOLUTION = 1000;
    set_display_unit(k_unit_mil);
    g_verbosity = 0;
    install_tool_diameters();
    for (int layer = 0; layer < 256; ++layer)
        reset_layer_desc(layer);
    clear_database(true, true);
    install_gerber_batch_importer();
}
