/*
 * Turns the drawn-pad commands into engine runs. The global and standalone paths both end in
 * convert_drawn_pads, which owns the edit bracket, the progress display and the status line. The
 * single-shape paths cancel the current tool, show a sheet where one applies and hand over to the
 * shape engine, whose outcome comes back as a flag plus the shared g_run_found_count. Handlers
 * look up the parent window when a command runs, not when it is registered.
 */
#include "app/draw_to_flash_commands.h"

#include "app/CCustomFileDialog.h"
#include "app/CWaitCursor.h"
#include "app/document_services.h"
#include "app/edit_commands.h"
#include "platform/ui/run_modal.h"
#include "database/EL_COUNTER.h"
#include "database/ELEMENT_TABLE.h"
#include "database/LYDESC.h"
#include "database/db_services.h"
#include "database/selection_moves.h"
#include "fabrication/draw_to_flash.h"
#include "fabrication/single_shape.h"
#include "fabrication/ui/CDlgDToFGlobal.h"
#include "fabrication/ui/CDToFSheet.h"
#include "foundation/BUSY_GUARD.h"
#include "foundation/exceptions.h"
#include "foundation/messages.h"
#include "foundation/number_text.h"
#include "foundation/progress.h"
#include "fabrication/custom_apertures.h"
#include "view/selection_state.h"
#include "view/tool_state.h"

#include <QDialog>

#include <filesystem>

namespace {

void run_global(QWidget* parent) {
    install_drawn_pads_reset_hook();
    CDlgDToFGlobal dialog(parent);
    if (run_modal(dialog) != QDialog::Accepted)
        return;
    // The dialog hands over just the guide layer. Sizes, start D code and flags are read from
    // g_app_settings by the callee, so they have to be stored there by now.
    convert_drawn_pads_with_settings(dialog.chosen_guide_layer());
}

// Passes the Single Shape id for each command registered through `add`, not the id of the command
// being run.
void cancel_tool() {
    cancel_current_tool(g_active_tool, false, int(k_cmd_drawn_pads_single_shape));
}

// A run that found nothing still redraws but sends no data-changed notice.
void after_run(bool found) {
    if (found)
        notify_data_changed(true, true);
    g_db_services.redraw_view();
}

void run_library_command(QWidget* parent) {
    if (!run_dtof_sheet(parent, true, [] { return save_milestone(); }))
        return;
    CWaitCursor wait;
    const bool ok = run_library_conversion();
    // The count is looked at only after a successful run, so whatever a failed one leaves in it is
    // ignored.
    after_run(ok && g_run_found_count > 0);
}

void run_single_shape_command(QWidget* parent) {
    if (!run_dtof_sheet(parent, false, [] { return save_milestone(); }))
        return;
    // The current layer is one of the chosen layers.
    const int current = g_db_services.current_layer ? g_db_services.current_layer()
                                                    : g_selection_state.layer;
    // If the current layer was not picked, the lowest picked one takes over: with 2 current and 4
    // and 9 picked, 4 becomes current. With none picked the loop changes nothing and the run goes
    // on with the layer as it was.
    if (!is_layer_picked(current))
        for (int l = 1; l <= 255; ++l)
            if (is_layer_picked(l)) {
                g_selection_state.set_layer_scope(false);
                g_selection_state.set_current_layer(l, false);
                break;
            }
    CWaitCursor wait;
    // Read after the sheet has closed, so that option changes made there count in this run.
    const uint8_t options = dtof_params().options;
    const bool ok = convert_single_shape(false, false, (options & k_dtof_auto_dimensions) != 0,
                                         (options & k_dtof_clear_destination) != 0);
    after_run(ok && g_run_found_count > 0);
}

// No sheet and no layer adjustment here: the parameters apply as they were last set. The second
// argument, true, is what makes this call record instead of convert.
void run_autorecord_command() {
    CWaitCursor wait;
    const uint8_t options = dtof_params().options;
    const bool ok = convert_single_shape(false, true, (options & k_dtof_auto_dimensions) != 0,
                                         (options & k_dtof_clear_destination) != 0);
    after_run(ok && g_run_found_count > 0);
}

// An empty result stands for Cancel, and the callers test for it before touching a file.
CString chosen_path(QWidget* parent, bool open, const char* title, const char* extension,
                    const char* initial, const char* filter) {
    CCustomFileDialog dialog(parent, open, title, extension, initial, filter, nullptr);
    if (!dialog.DoModal())
        return CString();
    return dialog.path();
}

void store_shape_command(QWidget* parent) {
    const CString path = chosen_path(parent, false, "Store Shape File", nullptr, nullptr,
                                     "All Files (*)");
    if (path.IsEmpty())
        return;
    // Needed for the call; nothing here reads the counts afterwards.
    ELEMENT_COUNTS counts;
    write_shape_file(path.GetString(), false, counts);
}

void load_shape_command(QWidget* parent) {
    const CString path =
        chosen_path(parent, true, "Load Shape File", nullptr, nullptr, "All Files (*)");
    if (path.IsEmpty())
        return;
    if (read_shape_file(path.GetString()))
        notify_data_changed(true, true);
}

// The parameters file: the job's name with the extension proposed; "snv" added to a name
// without an extension.
CString choose_environment_file(QWidget* parent, const char* extension, bool saving) {
    const CString initial = job_file_title(false) + "." + extension;
    CString path = chosen_path(parent, !saving, saving ? "Save Parameters" : "Restore Parameters",
                               extension, initial.GetString(),
                               format_cstring("Env. file (*.%s);;All Files (*)", extension)
                                   .GetString());
    // The empty test keeps a cancelled dialog from becoming the path ".snv". Only the part after
    // the last dot of the file name counts as extension: "job" becomes "job.snv", while "job.v2"
    // stays as typed.
    if (!path.IsEmpty() && std::filesystem::path(path.GetString()).extension().empty())
        path += CString(".") + extension;
    return path;
}

} // namespace

int convert_drawn_pads(int guide_layer, int start_dcode, int margin, int from, int to,
                       int tolerance, int resolution, uint8_t flags) {
    DRAWN_PAD_RESULT result;
    // Cleared as the last step of the guarded block, so an exception anywhere before that leaves
    // it true and the caller gets -1.
    bool failed = true;
    run_guarded([&] {
        CWaitCursor wait;
        BUSY_GUARD busy(2);
        PROGRESS_SCOPE progress("Working", false, true);
        // Unlike the scoped objects above, this bracket is not closed by a destructor. Each way
        // out of the block has to close it by hand, which is why the catch below exists.
        begin_or_end_edit(true);
        try {
            result = convert_drawn_pads_in_selection(guide_layer, start_dcode, margin, from, to,
                                                     tolerance, resolution, flags);
        } catch (...) {
            // The new flashes are dropped; what was deleted is in the run's undo step.
            return_pending_elements();
            begin_or_end_edit(false);
            g_db_services.redraw_view();
            // Rethrown so that run_guarded still sees the error and `failed` stays true.
            throw;
        }
        // The old selection is dropped before the commit so that just the new flashes end up
        // selected; with nothing converted the user's selection is left alone. The commit comes
        // before the edit is closed, which keeps the flashes in the same undo step as the
        // deletions.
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
    // A stopped run has already passed the commit above, so flashes counted in its result stay in
    // the job although the answer is -1.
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
    // Lengths are kept in settings units and converted here, the tolerance through its own
    // conversion. The flags are cut to their low byte, so 0x103 would arrive as 0x03.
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
    // Holds its own copy of `parent`, because the handlers outlive this function. Without a parent
    // function the dialogs get null.
    const auto window = [parent] { return parent ? parent() : nullptr; };
    router.add(
        CommandRouter::Document, k_cmd_drawn_pads_global,
        [window] { run_guarded([window] { run_global(window()); }); }, selection);
    // Guide layer 0 means no guide. No run_guarded is wrapped around it, since convert_drawn_pads
    // guards its own work.
    router.add(
        CommandRouter::Document, k_cmd_drawn_pads_standalone,
        [] { convert_drawn_pads_with_settings(0); }, selection);
    const auto always = [](CCmdUI& ui) { ui.Enable(true); };
    auto add = [&](unsigned id, std::function<void()> run, CommandRouter::UpdateHandler update) {
        router.add(
            CommandRouter::Document, id,
            [run] {
                // The tool goes before the command body starts, so cancelling the sheet or file
                // dialog afterwards does not bring it back.
                cancel_tool();
                run_guarded(run);
            },
            update);
    };
    add(k_cmd_drawn_pads_library, [window] { run_library_command(window()); }, always);
    add(k_cmd_drawn_pads_single_shape, [window] { run_single_shape_command(window()); },
        [](CCmdUI& ui) {
            bool data = false;
            // Stops at the first layer holding data, as this may be evaluated often while the
            // menus update.
            for (int l = 1; l <= 255 && !data; ++l)
                data = layer_has_data(l);
            ui.Enable(data);
        });
    add(k_cmd_drawn_pads_autorecord, [] { run_autorecord_command(); }, always);
    add(k_cmd_drawn_pads_store_shape, [window] { store_shape_command(window()); }, always);
    add(k_cmd_drawn_pads_load_shape, [window] { load_shape_command(window()); }, always);
    add(k_cmd_drawn_pads_save_parameters,
        [window] {
            const CString path = choose_environment_file(window(), "snv", true);
            if (!path.IsEmpty())
                save_drawn_pads_parameters(path.GetString());
        },
        always);
    add(k_cmd_drawn_pads_restore_parameters,
        [window] {
            const CString path = choose_environment_file(window(), "snv", false);
            if (!path.IsEmpty())
                restore_drawn_pads_parameters(path.GetString());
        },
        always);
}
