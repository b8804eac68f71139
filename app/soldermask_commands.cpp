/*
 * Registers three document commands that share one pattern: the handler opens its sheet inside
 * run_guarded and hands it a callback that saves a milestone, and the item is enabled only while
 * the job has data. Nothing is opened at registration.
 */
#include "app/soldermask_commands.h"

#include "analyses/ui/CClipSilkscreenSheet.h"
#include "analyses/ui/COverlapSheet.h"
#include "analyses/ui/CSoldermaskSheet.h"
#include "app/document_services.h"
#include "app/edit_commands.h"
#include "foundation/exceptions.h"
#include "foundation/messages.h"

void register_soldermask_commands(CommandRouter& router, std::function<QWidget*()> main_window) {
    router.add(
        CommandRouter::Document, k_cmd_generate_soldermask,
        [main_window] {
            run_guarded([&] {
                run_generate_soldermask_sheet(main_window ? main_window() : nullptr,
                                              [] { return save_milestone(); });
            });
        },
        [](CCmdUI& ui) { ui.Enable(job_has_data()); });
    router.add(
        CommandRouter::Document, k_cmd_clip_silkscreen,
        [main_window] {
            run_guarded([&] {
                run_clip_silkscreen_sheet(main_window ? main_window() : nullptr,
                                          [] { return save_milestone(); });
            });
        },
        [](CCmdUI& ui) { ui.Enable(job_has_data()); });
    router.add(
        CommandRouter::Document, k_cmd_trace_pad_overlap,
        [main_window] {
            run_guarded([&] {
                run_overlap_sheet(main_window ? main_window() : nullptr,
                                  [] { return save_milestone(); });
            });
        },
        [](CCmdUI& ui) { ui.Enable(job_has_data()); });
}
