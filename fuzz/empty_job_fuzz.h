#pragma once
// Shared by the fuzz targets that read a file into an emptied job: the start-up tables and the
// database services once, then a quiet run on a job and D-code table cleared for each input.

#include "database/DCODE_TABLE.h"
#include "database/aperture_services.h"
#include "database/job_state_services.h"
#include "database/selection_moves.h"
#include "foundation/startup_tables.h"
#include "fuzz/fuzz_input.h"

inline void prepare_empty_job_fuzz_run() {
    static const bool started = [] {
        run_startup_tables();
        install_job_state_services();
        install_tool_diameters();
        return true;
    }();
    (void)started;
    prepare_fuzz_run();
    clear_database(true, false);
    clear_dcode_table();
}
