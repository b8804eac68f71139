#include "app/database_shell_hooks.h"

#include "database/aperture_services.h"
#include "database/job_state_services.h"
#include "database/selection_moves.h"

void install_database_services() {
    static bool installed = false;
    install_database_hooks();
    install_aperture_db_services();
    install_job_state_services();
    if (installed)
        return;
    installed = true;
    // The D-code and tool tables are part of the job: a new job or an open starts without them.
    register_clear_hook(clear_aperture_tables);
}
