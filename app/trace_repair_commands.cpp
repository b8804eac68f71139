/*
 * Binds trace trimming, arc conversion, snapping and pad commands to their editing functions. Each
 * menu command runs inside run_guarded; those with a dialog of their own here ask first and set
 * the wait cursor only after acceptance. The Trim Traces tool is registered with the view instead
 * and keeps its progress in the step of TOOL_STATE between clicks. It judges each pick by counting
 * the selected items afterwards, not by a result of the pick itself.
 */
#include "app/trace_repair_commands.h"

#include "app/CWaitCursor.h"
#include "app/dialogs/numeric_dialogs.h"
#include "app/document_services.h"
#include "app/edit_commands.h"
#include "app/modal_dialogs.h"
#include "database/DBP.h"
#include "database/db_services.h"
#include "editing/arc_conversion.h"
#include "editing/snapping.h"
#include "editing/trace_repair.h"
#include "editing/ui/CDeletePadsDlg.h"
#include "editing/ui/CSnapToPadmaster.h"
#include "editing/ui/CToChordsDlg.h"
#include "editing/ui/CTrimTracesDlg.h"
#include "editing/unused_pads.h"
#include "foundation/BUSY_GUARD.h"
#include "foundation/exceptions.h"
#include "foundation/messages.h"
#include "view/markers.h"
#include "view/selection_state.h"
#include "view/tool_clicks.h"
#include "view/tool_state.h"
#include "view/ui/CNavigateMarkersDlg.h"
#include "view/view_window_ops.h"

#include <QDialog>

namespace {

void trim_selected_command() {
    CTrimTracesDlg dialog;
    if (run_modal(dialog) != QDialog::Accepted)
        return;
    // The values come from the stored parameters and not from the dialog object, so they must be
    // read after the dialog is accepted.
    const TRIM_PARAMS p = stored_trim_params();
    const CWaitCursor wait;
    // An option that is switched off is passed as 0 whatever its stored length: with connect off
    // and a gap of 500 the first argument is 0. The clip fraction is passed as stored either way.
    trim_selected_traces(p.connect ? p.connect_gap : 0, p.clip ? p.clip_length : 0,
                         p.clip_fraction);
    g_db_services.redraw_view();
}

// A count of 0 opens nothing, so an empty search leaves no navigator behind.
void open_navigator(int found, const char* noun) {
    if (found > 0)
        CNavigateMarkersDlg::open("Markers", noun, false);
}

void selected_arcs_command(bool chords) {
    // Tested before the dialog, so the user is not asked for chord values that no arc would use.
    // Breaking into quadrants has no dialog at all.
    if (!selection_has_arcs()) {
        show_info("Selection does not contain any arcs");
        return;
    }
    if (chords) {
        CToChordsDlg dialog(true);
        if (run_modal(dialog) != QDialog::Accepted)
            return;
    }
    const CWaitCursor wait;
    convert_selected_arcs(chords);
}

void snap_to_grid_command() {
    // The dialog edits this local through its pointer, so Cancel leaves the setting untouched.
    int32_t tolerance = g_app_settings.get(settings_field::snap_tolerance);
    CDialogDim dialog("Tolerance", &tolerance, false);
    if (run_modal(dialog) != QDialog::Accepted)
        return;
    // Stored before the snap, because snap_selection_to_grid is given no tolerance as an argument.
    g_app_settings.set(settings_field::snap_tolerance, tolerance);
    const CWaitCursor wait;
    snap_selection_to_grid();
}

// The Trim Traces tool: the first click picks a trace, the second another one; then the two are
// trimmed against each other and the tool waits for the next pair.
void trim_tool_click(TOOL_STATE& active) {
    // The first pick passes 0 and the second 1; after the second, the earlier trace must still be
    // selected, since the test below wants a count of 2.
    pick_select_at_point(view_cursor(), active.step == 0 ? 0 : 1);
    int picked = 0;
    // Starts true and stays true when nothing was picked, so it means something only together with
    // the count.
    bool traces = true;
    // Walks layers 1 to the highest in use, at most 255, and counts each item link once. The kind
    // belongs to the region, so one link in a region that is neither trace nor arc spoils the
    // pick.
    for (int l = 1; l <= ELEMENT_TABLES[1].highest_layer && l < 256; ++l)
        for (SUBLAYER* s = ELEMENT_TABLES[1].layers[l].head; s; s = s->next)
            for (REGION* r = s->first; r; r = r->next)
                for (ITEM_LINK* i = r->first_item(); i; i = i->next) {
                    ++picked;
                    traces = traces && (r->kind == KIND_TRACE || r->kind == KIND_ARC);
                }
    if (active.step == 0) {
        // The step stays 0 after a bad pick, so the next click tries again for the first trace.
        if (picked != 1 || !traces) {
            show_status("You need to pick a trace");
            return;
        }
        active.step = 1;
        return;
    }
    // Reset before the test and the trimming, so a wrong second pick or a failure also starts a
    // new pair. A click on empty space as the second pick, for example, makes the next click a
    // first pick again.
    active.step = 0;
    if (picked != 2 || !traces) {
        show_status("You need to pick two traces");
        return;
    }
    // The click handler is registered without a guard, so it brings its own; the redraw request
    // stands outside it.
    run_guarded([] { trim_two_picked_traces(); });
    request_view_redraw();
}

} // namespace

void register_trace_repair_commands(CommandRouter& router) {
    register_chord_unit_settings();
    register_trim_unit_settings();
    register_tool_click(k_cmd_trim_traces_tool, trim_tool_click);
    using T = CommandRouter;
    // Commands that work on the selection need one that is in use and shown; the others need only
    // a job with data.
    const auto with_selection = [](CCmdUI& ui) { ui.Enable(selection_in_use_and_shown()); };
    const auto with_data = [](CCmdUI& ui) { ui.Enable(job_has_data()); };
    router.add(
        T::Document, k_cmd_trim_selected_traces, [] { run_guarded(trim_selected_command); },
        with_selection);
    router.add(
        T::Document, k_cmd_break_intersecting_traces,
        [] {
            run_guarded([] {
                const CWaitCursor wait;
                break_selected_intersecting_traces();
            });
        },
        with_selection);
    router.add(
        T::Document, k_cmd_select_intersecting_traces,
        [] {
            run_guarded([] {
                int n = 0;
                {
                    // The inner scope ends the wait cursor before the navigator opens, while n
                    // outlives it to carry the count.
                    const CWaitCursor wait;
                    n = select_intersecting_traces();
                }
                open_navigator(n, "intersecting trace");
            });
        },
        with_data);
    router.add(
        T::Document, k_cmd_select_dangling_traces,
        [] {
            run_guarded([] {
                int n = 0;
                {
                    const CWaitCursor wait;
                    n = select_dangling_traces();
                }
                open_navigator(n, "dangling trace");
            });
        },
        with_data);
    router.add(
        T::Document, k_cmd_arcs_to_quadrants_active,
        [] {
            run_guarded([] {
                const CWaitCursor wait;
                break_active_arcs_into_quadrants();
            });
        },
        with_data);
    router.add(
        T::Document, k_cmd_arcs_to_chords_active,
        [] {
            run_guarded([] {
                // The same dialog class serves both chord commands: false here for the active
                // arcs, true in selected_arcs_command.
                CToChordsDlg dialog(false);
                if (run_modal(dialog) != QDialog::Accepted)
                    return;
                const CWaitCursor wait;
                convert_active_arcs_to_chords();
            });
        },
        with_data);
    router.add(
        T::Document, k_cmd_selected_arcs_to_chords,
        [] { run_guarded([] { selected_arcs_command(true); }); }, with_selection);
    router.add(
        T::Document, k_cmd_selected_arcs_to_quadrants,
        [] { run_guarded([] { selected_arcs_command(false); }); }, with_selection);
    router.add(
        T::Document, k_cmd_snap_to_grid, [] { run_guarded(snap_to_grid_command); }, with_selection);
    router.add(
        T::Document, k_cmd_snap_to_padmaster,
        [] {
            // save_milestone is handed over as a callback, so the sheet decides when it is called.
            // No wait cursor is set here, since the sheet deals with the user during the call.
            run_guarded(
                [] { run_snap_to_padmaster_sheet(nullptr, [] { return save_milestone(); }); });
        },
        with_data);
    router.add(
        T::Document, k_cmd_select_unused_pads,
        [] {
            run_guarded([] {
                const CWaitCursor wait;
                select_unused_pads();
            });
        },
        with_selection);
    router.add(
        T::Document, k_cmd_delete_pads_vector,
        [] {
            // Takes the milestone callback in the same way as the padmaster sheet.
            run_guarded([] { run_delete_pads_sheet(nullptr, [] { return save_milestone(); }); });
        },
        with_data);
}
