#include "app/database_services.h"

#include "app/document_services.h"

#include "app/ShellHooks.h"
#include "database/DCODE_TABLE.h"
#include "database/ELEMENT_TABLE.h"
#include "database/JOB_STREAM.h"
#include "database/LAYER_CHOOSER_BASE.h"
#include "database/LYDESC.h"
#include "database/PATH_ITEM.h"
#include "database/aperture_services.h"
#include "database/element_counts.h"
#include "database/element_engine.h"
#include "database/job_file.h"
#include "database/job_state_services.h"
#include "database/kind_actions.h"
#include "database/layer_sets.h"
#include "database/selection_moves.h"
#include "database/undo_recording.h"
#include "editing/selection_edits.h"
#include "foundation/messages.h"
#include "layers_dcodes/layer_bar_rows.h"
#include "layers_dcodes/layer_data_ops.h"
#include "polyops/DBP_outlines.h"
#include "polysets/frame_pad_outline.h"
#include "view/selection_state.h"

void install_database_services() {
    static bool installed = false;
    install_database_hooks();
    install_tool_diameters();
    // Line selection tests a pad against its aperture's true outline.
    install_frame_pad_outline_builder();
    install_job_state_services();
    install_layer_data_undo_actions();
    install_selection_edit_undo_actions();
    if (installed)
        return;
    installed = true;
    // Compensated routing paths follow a changed tool diameter in idle time.
    shell_hooks().idle_steps.push_back(refresh_compensated_paths);
    // The D-code and tool tables are part of the job: a new job or an open starts without them.
    register_clear_hook(clear_aperture_tables);
    // So are the named nets and the net-compare result.
    register_clear_hook(reset_net_data);
    // And the custom property definitions the selection state points into.
    register_clear_hook([] { g_selection_state.forget_job_properties(); });
    // And the cached outline of a custom pad aperture, which points at the job's D codes.
    register_clear_hook(free_cached_outline);
}
