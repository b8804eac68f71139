/*
 * Makes clearing the database also reset the undo steps, custom properties and block ids, and ties
 * the undo settings to loading and saving the settings. A static registration hands the installer
 * to the start-up tables.
 */
#include "database/job_state_services.h"

#include "database/EL_PROP.h"
#include "database/LYDESC.h"
#include "database/aperture_services.h"
#include "database/database_units.h"
#include "database/selection_moves.h"
#include "database/sr_blocks.h"
#include "database/undo_recording.h"
#include "foundation/APP_SETTINGS.h"
#include "foundation/startup_tables.h"
#include "platform/MessageSink.h"

namespace {

void clear_job_state() {
    clear_undo();
    g_prop_registry.clear();
    g_block_id_counter = 0;
}

const StartupTableRegistration g_job_state_reg("layers, properties, undo and units",
                                               StartupRank::element_database,
                                               install_job_state_services);

} // namespace

void install_job_state_services() {
    static bool installed = false;
    install_database_units();
    // The hooks below are added once, however often this is called; the units above are installed
    // each time.
    if (installed)
        return;
    installed = true;
    register_clear_hook(clear_job_state);
    APP_SETTINGS::add_load_hook(apply_undo_settings);
    APP_SETTINGS::add_save_hook(keep_undo_settings);
}

void start_headless_job_database(IMessageSink& sink) {
    // Set first so that messages from the start-up tables reach `sink`.
    set_message_sink(&sink);
    run_startup_tables();
    install_job_state_services();
    install_tool_diameters();
}
