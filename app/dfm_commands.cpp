/*
 * Registers one view command that opens the marker navigator, and ties its menu row to the shared
 * marker list.
 */
#include "app/dfm_commands.h"

#include "analyses/dfm/DFM_ANALYSIS.h"
#include "app/dialogs/text_dialogs.h"
#include "app/document_services.h"
#include "foundation/exceptions.h"
#include "view/markers.h"
#include "view/ui/CNavigateMarkersDlg.h"

namespace {

void open_dfm_navigator(const char* title) {
    CNavigateMarkersDlg::open(title, "violation", true);
}

} // namespace

void register_dfm_commands(CommandRouter& router) {
    // The update handler reads the list on each call, so no enabled flag is kept here.
    router.add(
        CommandRouter::View, k_cmd_dfm_display_results,
        [] { run_guarded([] { open_dfm_navigator("DFM Results"); }); },
        [](CCmdUI& ui) { ui.Enable(!g_marker_list.markers.empty()); });
}
