#include "app/centroid_commands.h"

#include "app/dialogs/CPropertySheet.h"
#include "app/document_services.h"
#include "database/LAYER_CHOOSER_BASE.h"
#include "app/ShellHooks.h"
#include "database/layer_sets.h"
#include "export/camtek_parameters.h"
#include "export/centroid_data.h"
#include "export/export_settings.h"
#include "export/geometry_file.h"
#include "export/ui/CCentroidPage.h"
#include "export/ui/COriginPage.h"
#include "export/ui/CToolLayers.h"
#include "foundation/exceptions.h"
#include "platform/ui/run_modal.h"
#include "view/view_window_ops.h"

namespace {

std::function<CString()> g_profile_key_source;

CString camtek_profile_key() {
    return g_profile_key_source ? g_profile_key_source() : CString();
}

CString job_title_for_centroid() {
    return job_file_title(false);
}

void run_centroid_sheet(QWidget* parent) {
    const lPOINT cursor = view_cursor();
    CPropertySheet sheet(parent, "Centroid Data");
    sheet.add_page(new CToolLayers());
    sheet.add_page(new CCentroidPage());
    sheet.add_page(new COriginPage(cursor));
    if (run_modal(sheet) != QDialog::Accepted)
        return;
    LAYER_CHOOSER_BASE sources;
    init_from_text(sources, CToolLayers::s_sources.GetString());
    mark_picked(sources);
    const lPOINT origin = g_export_origin_absolute ? lPOINT(0, 0) : cursor;
    run_guarded([&] { generate_centroid_data(sources, CToolLayers::s_destination, origin); });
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
        [](CCmdUI& ui) {
            ui.Enable(shell_hooks().database_is_empty && !shell_hooks().database_is_empty());
        });
}
