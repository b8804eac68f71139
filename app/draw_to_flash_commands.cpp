#include "app/draw_to_flash_commands.h"

#include "app/CWaitCursor.h"
#include "app/document_services.h"
#include "app/edit_commands.h"
#include "platform/ui/run_modal.h"
#include "database/db_services.h"
#include "database/selection_moves.h"
#include "fabrication/draw_to_flash.h"
#include "fabrication/ui/CDlgDToFGlobal.h"
#include "foundation/BUSY_GUARD.h"
#include "foundation/exceptions.h"
#include "foundation/messages.h"
#include "foundation/progress.h"

#include <QDialog>

namespace {

void run_global(QWidget* parent) {
    install_drawn_pads_reset_hook();
    CDlgDToFGlobal dialog(parent);
    if (run_modal(dialog) != QDialog::Accepted)
        return;
    convert_drawn_pads_with_settings(dialog.chosen_guide_layer());
}

void not_built(const char* what) {
    show_error("%s is not built in this program yet", what);
}

} // namespace

int convert_drawn_pads(int guide_layer, int start_dcode, int margin, int from, int to,
                       int tolerance, int resolution, uint8_t flags) {
    DRAWN_PAD_RESULT result;
    bool failed = true;
    run_guarded([&] {
        CWaitCursor wait;
        BUSY_GUARD busy(2);
        PROGRESS_SCOPE progress("Working", false, true);
        begin_or_end_edit(true);
        try {
            result = convert_drawn_pads_in_selection(guide_layer, start_dcode, margin, from, to,
                                                     tolerance, resolution, flags);
        } catch (...) {
            // The new flashes are dropped; what was deleted is in the run's undo step.
            return_pending_elements();
            begin_or_end_edit(false);
            g_db_services.redraw_view();
            throw;
        }
        if (result.converted > 0) {
            select_all(false);
            commit_pending_to(true, true, false);
        }
        begin_or_end_edit(false);
        if (result.converted > 0)
            notify_data_changed(true, true);
        g_db_services.redraw_view();
        failed = false;
    });
    if (failed)
        return -1;
    if (result.aborted) {
        show_status("Aborted");
        return -1;
    }
    show_status_text(drawn_pads_status_text(result).GetString());
    return result.converted;
}

int convert_drawn_pads_with_settings(int guide_layer) {
    namespace f = settings_field;
    const APP_SETTINGS& s = g_app_settings;
    return convert_drawn_pads(guide_layer, s.get(f::drawn_pads_start_dcode),
                              s.get(f::drawn_pads_margin).to_db(),
                              s.get(f::drawn_pads_from_size).to_db(),
                              s.get(f::drawn_pads_to_size).to_db(),
                              s.get(f::drawn_pads_tolerance).to_db_size(),
                              s.get(f::drawn_pads_resolution).to_db(),
                              uint8_t(s.get(f::drawn_pads_flags) & 0xFF));
}

void register_draw_to_flash_commands(CommandRouter& router, std::function<QWidget*()> parent) {
    install_drawn_pads_reset_hook();
    const auto selection = [](CCmdUI& ui) { ui.Enable(selection_in_use_and_shown()); };
    router.add(
        CommandRouter::Document, k_cmd_drawn_pads_global,
        [parent] { run_guarded([parent] { run_global(parent ? parent() : nullptr); }); },
        selection);
    router.add(
        CommandRouter::Document, k_cmd_drawn_pads_standalone,
        [] { convert_drawn_pads_with_settings(0); }, selection);
    struct ROW {
        unsigned id;
        const char* what;
    };
    static constexpr ROW k_rows[] = {
        {k_cmd_drawn_pads_library, "The draw to flash conversion library"},
        {k_cmd_drawn_pads_autorecord, "Autorecord of shape files"},
        {k_cmd_drawn_pads_store_shape, "Storing shape files"},
        {k_cmd_drawn_pads_load_shape, "Loading shape files"},
        {k_cmd_drawn_pads_save_parameters, "Saving the draw to flash parameters file"},
        {k_cmd_drawn_pads_restore_parameters, "Restoring the draw to flash parameters file"},
    };
    for (const ROW& row : k_rows)
        router.add(
            CommandRouter::Document, row.id, [what = row.what] { not_built(what); },
            [](CCmdUI& ui) { ui.Enable(true); });
}
