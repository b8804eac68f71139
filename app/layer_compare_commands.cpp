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
    g_layer_compare_hooks.open_navigator = [main_window](const char* title, const char* noun) {
        CNavigateMarkersDlg::open(title, noun, true, main_window ? main_window() : nullptr);
    };
    g_layer_compare_hooks.close_navigator = [] {
        if (CNavigateMarkersDlg* open = CNavigateMarkersDlg::instance())
            open->close();
    };
    using R = CommandRouter;
    router.add(
        R::Document, k_cmd_compare_find_differences,
        [main_window] {
            run_guarded([&] { run_compare_layers_command(main_window ? main_window() : nullptr); });
        },
        [](CCmdUI& ui) { ui.Enable(job_has_data()); });
    router.add(
        R::Document, k_cmd_compare_show_differences,
        [] {
            run_guarded([] {
                if (g_layer_compare_hooks.open_navigator)
                    g_layer_compare_hooks.open_navigator("Layer Compare", "difference");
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
