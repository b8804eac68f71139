#pragma once
// An empty job ready for whole-file Gerber imports, as the benchmarks of imported boards start
// from: the database services and hooks installed, the job, D codes and layer descriptors
// cleared, the import transform and Gerber options at their defaults, messages quiet.

#include "database/DCODE_TABLE.h"
#include "database/LYDESC.h"
#include "database/aperture_services.h"
#include "database/db_services.h"
#include "database/selection_moves.h"
#include "foundation/messages.h"
#include "gerber_nc_import/IMPORT_OPTIONS.h"
#include "gerber_nc_import/IMPORT_TRANSFORM.h"

inline void empty_import_job() {
    reset_db_services();
    install_database_hooks();
    clear_database(true, true);
    clear_aperture_tables();
    install_tool_diameters();
    reset_all_layer_descs();
    g_import_transform = IMPORT_TRANSFORM{};
    init_gerber_options(g_import_options, true);
    g_verbosity = 0;
}
