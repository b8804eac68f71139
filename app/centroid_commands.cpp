/*
 * Runs the centroid sheet and passes its choices to the generation. Registration also fills the
 * hooks through which the export code asks for the profile key, the job title and the job folder.
 * The chosen layers stay in a global between runs, and the command is enabled only while the
 * database has content.
 */
#include "app/centroid_commands.h"

#include "app/ShellHooks.h"
#include "app/dialogs/CPropertySheet.h"
#include "app/document_services.h"
#include "database/LAYER_CHOOSER_BASE.h"
#include "database/layer_sets.h"
#include "editing/tool_layers.h"
#include "export/camtek_parameters.h"
#include "export/centroid_data.h"
#include "export/export_settings.h"
#include "export/geometry_file.h"
#include "export/ui/CCentroidPage.h"
#include "export/ui/COriginPage.h"
#include "fabrication/ui/CToolLayers.h"
#include "foundation/exceptions.h"
#include "platform/ui/run_modal.h"
#include "view/view_window_ops.h"

namespace {

std::function<CString()> g_profile_key_source;

// The layers chosen at the last run, offered again at the next.
LAYER_CHOOSER_BASE g_centroid_layers;

// Without a source the key is an empty string; calling an empty std::function would throw.
CString camtek_profile_key() {
    return g_profile_key_source ? g_profile_key_source() : CString();
}

CString job_title_for_centroid() {
    return job_file_title(false);
}

void run_centroid_sheet(QWidget* parent) {
    // Taken before the sheet opens, so the Origin page and the generation get the same point,
    // wherever the cursor goes meanwhile.
    const lPOINT cursor = view_cursor();
    CPropertySheet sheet(parent, "Centroid Data");
    auto* layers = new CToolLayers(0, &g_centroid_layers, 0, nullptr, 0, nullptr);
    sheet.add_page(layers);
    sheet.add_page(new CCentroidPage());
    sheet.add_page(new COriginPage(cursor));
    if (run_modal(sheet) != QDialog::Accepted)
        return;
    // The choice is copied out of the page while the sheet still exists.
    const LAYER_CHOOSER_BASE sources = layers->layers();
    const lPOINT origin = g_export_origin_absolute ? lPOINT(0, 0) : cursor;
    run_guarded([&] { generate_centroid_data(sources, g_destination_layer, origin); });
}

} // namespace

void register_centroid_commands(CommandRouter& router, std::function<QWidget*()> parent,
                                std::function<CString()> profile_key) {
    g_profile_key_source = std::move(profile_key);
    g_camtek_profile_key = camtek_profile_key;
    g_centroid_job_title = job_title_for_centroid;
    g_geometry_job_folder = job_folder;
    router.add(
        CommandRouter::Document, k_cmd_generate_centroid,
        [parent] { run_centroid_sheet(parent ? parent() : nullptr); },
        [](CCmdUI& ui) { ui.Enable(!database_is_empty()); });
}
