// The rendering services that need no window: the launcher's unattended render runs on these
// alone; the window program adds its own on top (app/render_shell_hooks.cpp).

#include "app/render_shell_hooks.h"

#include "app/ShellHooks.h"
#include "app/document_services.h"
#include "app/import_run.h"
#include "database/ELEMENT_TABLE.h"
#include "database/db_services.h"
#include "database/layer_sets.h"
#include "export/BatchBitmap.h"
#include "export/gerber_export.h"
#include "foundation/APP_SETTINGS.h"
#include "view/LayerPipeline.h"
#include "view/REX_APP_PARAMS.h"
#include "view/RenderState.h"
#include "view/VIEW_OVERLAYS.h"
#include "view/coordinate_display.h"
#include "view/screen_paging.h"
#include "view/selection_state.h"
#include "view/view_rendering.h"
#include "view/view_window_ops.h"
#include "view/view_window_seam.h"

bool draw_view_layers(RgbFrame&) {
    // Nothing visible is a valid picture (the background alone); only a drawing that was
    // abandoned or failed leaves the view to be drawn again.
    return draw_view() || count_layers_where(is_layer_active_with_data) == 0;
}

void install_view_db_services() {
    // The element store's repaint request and change notice reach the view and the document
    // (the store's own defaults do nothing). Its drawing of pending elements is the view's own,
    // installed while the view exists (view/ui/CTarnView.h).
    g_db_services.redraw_view = redraw_view;
    g_db_services.mark_data_changed = mark_data_changed;
    // A job imported into the job: the view shows all, the bars (the net box among them) and the
    // document follow.
    g_db_services.zoom_to_extents = zoom_to_imported_data;
    g_db_services.refresh_net_bar = [] {
        if (shell_hooks().refresh_layers_ui)
            shell_hooks().refresh_layers_ui();
    };
    g_db_services.notify_data_changed = [] { notify_data_changed(true, true); };
    // The job frame that the database's frame around data sets.
    g_db_services.set_frame_rect = set_frame_rect;
    // The status text of a path vertex that the element navigation steps to.
    g_db_services.path_vertex_text = vertex_position_text;
    // The current layer and D code, the D-code filter and the selection texts.
    install_selection_services();
}

void install_core_rendering_services() {
    install_render_state_hooks();
    install_view_db_services();
    if (!g_view_window_seam.draw_view)
        g_view_window_seam.draw_view = draw_view_layers;
    install_gerber_batch_importer();
    if (!g_rex_host.job_title)
        g_rex_host.job_title = [] { return job_file_title(false); };
    fill_rendering_shell_hooks(shell_hooks());
    // Exports ask the document's output guard (the connectivity tool's computation).
    if (!g_export_output_allowed)
        g_export_output_allowed = can_output_data;
}

void fill_rendering_shell_hooks(ShellHooks& hooks) {
    // A new job starts with the frame kept in the settings (when one is kept).
    if (!hooks.reset_job_frame)
        hooks.reset_job_frame = [] {
            const StoredRect f = g_app_settings.get(settings_field::stored_frame);
            if (f.x2 > f.x1 && f.y2 > f.y1)
                set_frame_rect(lRECT(f.x1, f.y1, f.x2, f.y2));
        };
}
