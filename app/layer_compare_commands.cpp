/*
 * Registers four document-level commands, each as an action run through run_guarded plus a
 * callback that sets its enabled state. Two of them start from the job itself and need only
 * job_has_data(). The other two work on the markers of an earlier comparison, so they wait for
 * layer_compare_markers_current().
 */
#include "app/layer_compare_commands.h"

#include "analyses/layercompare/layer_compare.h"
#include "analyses/ui/CCompareLayersDlg.h"
#include "app/dialogs/file_prompts.h"
#include "app/document_services.h"
#include "app/edit_commands.h"
#include "foundation/exceptions.h"
#include "foundation/messages.h"
#include "view/markers.h"
#include "view/ui/CNavigateMarkersDlg.h"

void register_layer_compare_commands(CommandRouter& router, std::function<QWidget*()> main_window) {
    using R = CommandRouter;
    router.add(
        R::Document, k_cmd_compare_find_differences,
        [main_window] {
            // The window is asked for on each run, not at registration. An empty std::function
            // gives a null parent here, where calling it would throw bad_function_call.
            run_guarded([&] { run_compare_layers_command(main_window ? main_window() : nullptr); });
        },
        [](CCmdUI& ui) { ui.Enable(job_has_data()); });
    router.add(
        R::Document, k_cmd_compare_show_differences,
        [main_window] {
            run_guarded([&] {
                CNavigateMarkersDlg::open("Layer Compare", "difference", true,
                                          main_window ? main_window() : nullptr);
            });
        },
        [](CCmdUI& ui) { ui.Enable(layer_compare_markers_current()); });
    router.add(
        R::Document, k_cmd_compare_save_differences,
        [] {
            run_guarded([] {
                CString path;
                if (!browse_for_text_file(path, "Difference Markers File", false))
                    return;
                // The status line appears only when the save returns true; a cancelled prompt has
                // already returned by this point.
                if (SaveCompareLayersErrors(path.GetString()))
                    show_status("Difference markers saved to %s", path.GetString());
            });
        },
        [](CCmdUI& ui) { ui.Enable(layer_compare_markers_current()); });
    router.add(
        R::Document, k_cmd_compare_by_layer_name,
        [] { run_guarded([] { compare_layers_by_name(); }); },
        [](CCmdUI& ui) { ui.Enable(job_has_data()); });
}
