#include "app/fabrication_commands.h"

#include "app/CWaitCursor.h"
#include "app/document_services.h"
#include "app/edit_commands.h"
#include "app/modal_dialogs.h"
#include "database/LYDESC.h"
#include "editing/area_fill.h"
#include "fabrication/proximity_sort.h"
#include "fabrication/ui/fill_pages.h"
#include "fabrication/ui/vent_pages.h"
#include "foundation/BUSY_GUARD.h"
#include "foundation/exceptions.h"
#include "foundation/messages.h"

void proximity_sort_command(bool use_max) {
    CWaitCursor wait;
    BUSY_GUARD busy(1);
    sort_by_proximity(use_max);
}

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
                    CWaitCursor wait;
                    fill_polygons_command(parent ? parent() : nullptr, method);
                });
            },
            [](CCmdUI& ui) { ui.Enable(job_has_data()); });
    // Venting: Pads, Positive VPI, Negative VPI, Starburst, Solid, Hatched, Crosshatched.
    for (int pattern = 0; pattern < k_vent_patterns; ++pattern)
        router.add(
            CommandRouter::Document, k_vent_first_command + unsigned(pattern),
            [parent, pattern] {
                run_guarded([&] {
                    CWaitCursor wait;
                    vent_polygons_command(parent ? parent() : nullptr, pattern);
                });
            },
            [](CCmdUI& ui) { ui.Enable(job_has_data()); });
}
