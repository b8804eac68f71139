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

void register_dfm_commands(CommandRouter& router, std::function<QWidget*()> main_window) {
    g_dfm_hooks.show_text = [main_window](const char* caption, const char* text) {
        show_text_modal(caption, CString(text), main_window ? main_window() : nullptr);
    };
    g_dfm_hooks.open_navigator = open_dfm_navigator;
    g_dfm_hooks.close_navigator = [] {
        if (CNavigateMarkersDlg* dialog = CNavigateMarkersDlg::instance())
            dialog->close();
    };
    g_dfm_hooks.document_title = [] { return document_title(); };
    router.add(
        CommandRouter::View, k_cmd_dfm_display_results,
        [] { run_guarded([] { open_dfm_navigator("DFM Results"); }); },
        [](CCmdUI& ui) { ui.Enable(!g_marker_list.markers.empty()); });
}
