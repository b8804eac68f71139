#include "app/fabrication_commands.h"

#include "app/CWaitCursor.h"
#include "app/edit_commands.h"
#include "app/modal_dialogs.h"
#include "fabrication/area_fill.h"
#include "fabrication/ui/fill_pages.h"
#include "database/LYDESC.h"
#include "fabrication/proximity_sort.h"
#include "foundation/BUSY_GUARD.h"
#include "foundation/exceptions.h"
#include "foundation/messages.h"

void proximity_sort_command(bool use_max) {
    CWaitCursor wait;
    BUSY_GUARD busy(1);
    sort_by_proximity(use_max);
}

namespace {

void not_built(const char* what) {
    show_error("%s is not built in this program yet", what);
}

} // namespace

void register_fabrication_commands(CommandRouter& router,
                                   const std::function<QWidget*()>& parent) {
    install_proximity_sort_undo();
    router.add(
        CommandRouter::Document, 112, [] { run_guarded([] { proximity_sort_command(false); }); },
        [](CCmdUI& ui) { ui.Enable(job_has_data()); });
    router.add(
        CommandRouter::Document, 114, [] { run_guarded([] { proximity_sort_command(true); }); },
        [](CCmdUI& ui) { ui.Enable(job_has_data()); });
    // Fill F-Polygonal Outlines: Solid, Outlines Only, Hatched, Crosshatched, Inside Elements.
    for (int method = 0; method <= 4; ++method)
        router.add(
            CommandRouter::Document, unsigned(33049 + method),
            [parent, method] {
                run_guarded([&] {
                    if (method == 1 || method == 4) {
                        // Reports that the method is not built, changing nothing.
                        LAYER_CHOOSER_BASE none;
                        fill_polygons(method, none, false, g_fill_setup.dcode, 0);
                        return;
                    }
                    CWaitCursor wait;
                    fill_polygons_command(parent ? parent() : nullptr, method);
                });
            },
            [](CCmdUI& ui) { ui.Enable(job_has_data()); });
    for (unsigned id = 33054; id <= 33060; ++id)
        router.add(CommandRouter::Document, id, [] { not_built("Copper venting"); });
}
