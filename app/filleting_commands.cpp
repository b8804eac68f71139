#include "app/filleting_commands.h"

#include "app/document_services.h"
#include "app/edit_commands.h"
#include "editing/ui/CFilletingDlg.h"
#include "foundation/exceptions.h"

void register_filleting_commands(CommandRouter& router) {
    router.add(
        CommandRouter::Document, k_cmd_add_filleting,
        [] {
            run_guarded([] { run_filleting_sheet(nullptr, [] { return save_milestone(); }); });
        },
        [](CCmdUI& ui) { ui.Enable(job_has_data()); });
}
