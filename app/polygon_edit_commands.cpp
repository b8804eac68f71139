/*
 * Drives the polygon edits on the selection, from prompt to result message. A menu handler runs
 * guarded, asks for what its operation needs, stores the answer and calls polygon_command; that
 * leads to polygon_command_counted, which owns the undo step, the commit and the redraw. Answers
 * live in the settings or in globals and serve as the next preset. Expanding closed trace contours
 * works on traces instead and brackets its own edit.
 */
#include "app/polygon_edit_commands.h"

#include "app/CWaitCursor.h"
#include "app/document_services.h"
#include "app/dialogs/numeric_dialogs.h"
#include "app/dialog_exchange.h"
#include "app/dialogs/text_dialogs.h"
#include "app/edit_commands.h"
#include "app/modal_dialogs.h"
#include "database/db_services.h"
#include "database/element_counts.h"
#include "database/selection_moves.h"
#include "editing/polygon_edit.h"
#include "foundation/BUSY_GUARD.h"
#include "foundation/exceptions.h"
#include "foundation/messages.h"
#include "foundation/progress.h"
#include "editing/ui/CToChordsDlg.h"
#include "fabrication/ui/CRoundChamfersDlg.h"
#include "layers_dcodes/ui/CBrowseDCode.h"
#include "layers_dcodes/ui/CChooseDCode.h"
#include "polyops/ui/CSkeletonDlg.h"
#include "view/selection_state.h"

#include <QDialog>

#include <utility>

int polygon_command(int op, int32_t tolerance) {
    POLYGON_EDIT_COUNTS counts;
    return polygon_command_counted(op, tolerance, counts);
}

int polygon_command_counted(int op, int32_t tolerance, POLYGON_EDIT_COUNTS& counts) {
    // Cleared before the first return, so a caller that reads the counts after an empty selection
    // finds zeros and not values from an earlier run.
    counts = {};
    if (count_selected_polygons() == 0) {
        show_status("There are no polygons in the selection");
        return 0;
    }
    PROGRESS_SCOPE progress(polygon_edit_name(op), false, false);
    CWaitCursor wait;
    // From here to the matching close, whatever is deleted and committed belongs to a single undo
    // step, so each way out must pass through begin_or_end_edit(false).
    begin_or_end_edit(true);
    int result = -1;
    try {
        // There are three outcomes: true commits, false gives the pending elements back and leaves
        // result at -1, and an exception commits what was done and goes on to the caller.
        const bool ok = run_polygon_edit(op, counts, tolerance);
        if (ok) {
            if (counts.visited > 0) {
                // These leave only their new selected pieces selected.
                if (op == k_polygon_op_well_formed || op == k_polygon_op_separate_holes ||
                    op == k_polygon_op_remove_dents)
                    select_all(false);
                commit_pending(true, false);
            }
            result = counts.visited;
        } else {
            return_pending_elements();
        }
    } catch (...) {
        // The polygons replaced before the failure are deleted already (and recorded for
        // undo): their replacements are committed in the same step, so that nothing is lost
        // and Undo takes the whole step back.
        commit_pending(true, false);
        begin_or_end_edit(false);
        g_db_services.redraw_view();
        throw;
    }
    begin_or_end_edit(false);
    g_db_services.redraw_view();
    // The message waits until the step is closed and the view redrawn. It also appears when no
    // polygon was visited, since 0 is a success; after a failure it is left out.
    if (result >= 0)
        report_polygon_edit(op, counts);
    return result;
}

int replace_with_fill_command(int dcode, int op) {
    // The test comes before anything is stored, so a D code that can't fill never becomes the kept
    // or the current one.
    if (fill_dcode_slot(dcode) < 0) {
        show_error("%s", k_fill_dcode_refusal);
        return -1;
    }
    g_app_settings.set(settings_field::replace_fill_dcode, dcode);
    g_selection_state.set_current_dcode(dcode);
    POLYGON_EDIT_COUNTS counts;
    // The D code travels in the tolerance parameter, which the fill operations take as their D
    // code. n counts polygons while counts.made counts traces: 3 polygons filled by 120 traces
    // return 120.
    const int n = polygon_command_counted(op, dcode, counts);
    return n < 0 ? -1 : counts.made;
}

bool prompt_shared_tolerance(int32_t* value) {
    // A negative kept value is shown as 0. On Cancel neither the setting nor *value is written, so
    // the caller must not use *value after false.
    int32_t tolerance = g_app_settings.get(settings_field::chords_to_arcs_tolerance);
    if (tolerance < 0)
        tolerance = 0;
    if (!prompt_dimension("Tolerance", &tolerance))
        return false;
    g_app_settings.set(settings_field::chords_to_arcs_tolerance, tolerance);
    *value = tolerance;
    return true;
}

namespace {

// Replace With Fill and Replace With Contour Fill: the fill D code picked from the job's D
// codes (preset to the kept one) until one can fill or the picker is cancelled, then the fill.
void run_replace_with_fill(int op) {
    // Checked before the picker opens, so that the user isn't asked for a D code that would have
    // no use. polygon_command_counted makes the same test again for callers that come without a
    // prompt.
    if (count_selected_polygons() == 0) {
        show_status("There are no polygons in the selection");
        return;
    }
    int dcode = g_app_settings.get(settings_field::replace_fill_dcode);
    for (;;) {
        // Each round works on the same dcode, so a refused pick is the preset of the next one. The
        // setting is not written until a usable D code reaches replace_with_fill_command.
        CBrowseDCode dialog(&dcode);
        dialog.setWindowTitle("Select D Code for fill (must be C)");
        if (run_modal(dialog) != QDialog::Accepted)
            return;
        if (fill_dcode_slot(dcode) >= 0)
            break;
        show_error("%s", k_fill_dcode_refusal);
    }
    replace_with_fill_command(dcode, op);
}

// The "Tolerance" prompt over the kept answer, then the operation; Cancel changes nothing.
void run_with_tolerance(int op, Setting<int32_t> kept, const char* caption = "Tolerance") {
    if (count_selected_polygons() == 0) {
        show_status("There are no polygons in the selection");
        return;
    }
    int32_t tolerance = g_app_settings.get(kept);
    if (tolerance < 0)
        tolerance = 0;
    if (!prompt_dimension(caption, &tolerance))
        return;
    // Stored before the operation runs, so the answer is kept for the next prompt even if the
    // operation fails. Which setting holds it is up to the caller, so each command remembers its
    // own value.
    g_app_settings.set(kept, tolerance);
    polygon_command(op, tolerance);
}

// Chords To Arcs asks its tolerance through the shared prompt.
void run_chords_to_arcs() {
    if (count_selected_polygons() == 0) {
        show_status("There are no polygons in the selection");
        return;
    }
    int32_t tolerance = 0;
    if (prompt_shared_tolerance(&tolerance))
        polygon_command(k_polygon_op_chords_to_arcs, tolerance);
}

// The signed "Offset" prompt over the kept answer, then the offset; 0 changes nothing.
void run_offset() {
    if (count_selected_polygons() == 0) {
        show_status("There are no polygons in the selection");
        return;
    }
    // Unlike the tolerances, a negative kept amount is not raised to 0, because the sign is part
    // of the answer.
    int32_t amount = g_app_settings.get(settings_field::polygon_offset_amount);
    CDialogDim dialog("Offset", &amount, true);
    if (run_modal(dialog) != QDialog::Accepted)
        return;
    g_app_settings.set(settings_field::polygon_offset_amount, amount);
    polygon_command(k_polygon_op_offset, amount);
}

// Polygons To F: the "D Code for F traces" over the kept F-trace D code, then the operation.
void run_polygons_to_f() {
    if (count_selected_polygons() == 0) {
        show_status("There are no polygons in the selection");
        return;
    }
    // The preset is the last F-trace D code if there is one, otherwise the default D code, and at
    // least 10. With no F-trace D code and a default of 3 the dialog starts at 10; a former 25
    // starts at 25.
    int dcode = g_f_trace_dcode > 0 ? g_f_trace_dcode
                                    : int(g_app_settings.get(settings_field::default_dcode));
    if (dcode < 10)
        dcode = 10;
    CChooseDCode dialog(&dcode, "D Code for F traces", false, nullptr);
    if (run_modal(dialog) != QDialog::Accepted)
        return;
    // The operation gets its D code through this global, so it has to be set before the call.
    g_f_trace_dcode = dcode;
    polygon_command(k_polygon_op_to_f);
}

// A polygon operation after its dialog; Cancel changes nothing.
template <class DIALOG> void run_after_dialog(int op, DIALOG& dialog) {
    if (count_selected_polygons() == 0) {
        show_status("There are no polygons in the selection");
        return;
    }
    if (run_modal(dialog) != QDialog::Accepted)
        return;
    polygon_command(op);
}

// Expand Closed Trace Contour: the "Expand/Contract By" answer (kept while the program runs,
// first "1%"); zero does nothing; one undo step.
void run_expand_closed_trace_contour() {
    // The initializer runs once, at the first call; after that the variable holds the last
    // accepted answer.
    static DIM_OR_PERCENT kept = [] {
        DIM_OR_PERCENT v;
        v.from_text("1%");
        return v;
    }();
    // The prompt edits a copy, so a cancelled one leaves the kept answer untouched.
    DIM_OR_PERCENT value = kept;
    if (!prompt_dimension_or_percent(value, "Expand/Contract By"))
        return;
    kept = value;
    // Only one of the two measures counts. For "1%" length is 0 and the test below looks at the
    // percentage, so the command goes on; for a plain dimension it looks at the length in database
    // units.
    const int32_t length = value.is_percent ? 0 : value.value.to_db();
    if (value.is_percent ? value.percent == 0.0 : length == 0)
        return;
    CWaitCursor wait;
    BUSY_GUARD busy(1);
    begin_or_end_edit(true);
    int contours = 0;
    try {
        contours = expand_closed_trace_contour(value.is_percent, length, value.percent);
        commit_pending(true, false);
    } catch (...) {
        // On an exception the pending elements are given back here, where polygon_command_counted
        // would commit them. The edit is still closed before the exception goes on to run_guarded.
        return_pending_elements();
        begin_or_end_edit(false);
        throw;
    }
    begin_or_end_edit(false);
    g_db_services.redraw_view();
    // In percent mode length is 0, so the sign of the percentage picks the word: -2% reports
    // "contracted", 1% "expanded".
    show_status("%s %s", count_noun_text(contours, "contour", true).GetString(),
                length < 0 || value.percent < 0 ? "contracted" : "expanded");
}

} // namespace

void register_polygon_edit_commands(CommandRouter& router) {
    // One enable test serves all the commands below; each registration takes its own copy, so the
    // local may go out of scope. Whether the selection holds polygons is not tested here but when
    // a command runs.
    const auto enable = [](CCmdUI& ui) { ui.Enable(selection_in_use_and_shown()); };
    router.add(
        CommandRouter::Document, k_cmd_replace_with_skeleton,
        [] {
            run_guarded([] {
                // The dialog is given browse_dcode_into_edit as its way to pick a D code, and the
                // operation follows only if the dialog returns true.
                if (run_skeleton_dialog(browse_dcode_into_edit))
                    polygon_command(9);
            });
        },
        enable);
    router.add(
        CommandRouter::Document, k_cmd_replace_with_inscribed_pad,
        [] { run_guarded([] { polygon_command(10); }); }, enable);
    router.add(
        CommandRouter::Document, k_cmd_chords_to_arcs,
        [] {
            run_guarded([] {
                run_chords_to_arcs();
            });
        },
        enable);
    for (const auto& [id, op] : {std::pair{k_cmd_make_well_formed, k_polygon_op_well_formed},
                                 std::pair{k_cmd_separate_holes, k_polygon_op_separate_holes},
                                 std::pair{k_cmd_group_holes, k_polygon_op_attach_holes}}) {
        // The lambda captures a plain copy because a structured binding can't be captured before
        // C++20, and because the pairs are gone once the loop ends while the handler stays
        // registered.
        const int the_op = op;
        router.add(
            CommandRouter::Document, id,
            [the_op] { run_guarded([the_op] { polygon_command(the_op); }); }, enable);
    }
    router.add(
        CommandRouter::Document, k_cmd_polygon_offset, [] { run_guarded([] { run_offset(); }); },
        enable);
    router.add(
        CommandRouter::Document, k_cmd_remove_dents,
        [] {
            run_guarded([] {
                run_with_tolerance(k_polygon_op_remove_dents, settings_field::polygon_dent_depth,
                                   "Depth");
            });
        },
        enable);
    router.add(
        CommandRouter::Document, k_cmd_polygons_to_f,
        [] { run_guarded([] { run_polygons_to_f(); }); }, enable);
    router.add(
        CommandRouter::Document, k_cmd_arcs_to_chords,
        [] {
            run_guarded([] {
                // The dialog is built anew for each run, inside the guard, so an exception from
                // its constructor is caught as well.
                CToChordsDlg dialog(true);
                run_after_dialog(k_polygon_op_arcs_to_chords, dialog);
            });
        },
        enable);
    router.add(
        CommandRouter::Document, k_cmd_decompose_into_strips,
        [] { run_guarded([] { polygon_command(k_polygon_op_strips); }); }, enable);
    router.add(
        CommandRouter::Document, k_cmd_add_round_chamfers,
        [] {
            run_guarded([] {
                CRoundChamfersDlg dialog;
                run_after_dialog(k_polygon_op_round_chamfers, dialog);
            });
        },
        enable);
    router.add(
        CommandRouter::Document, k_cmd_expand_closed_trace_contour,
        [] { run_guarded([] { run_expand_closed_trace_contour(); }); }, enable);
    router.add(
        CommandRouter::Document, k_cmd_replace_with_fill,
        [] { run_guarded([] { run_replace_with_fill(k_polygon_op_fill); }); }, enable);
    router.add(
        CommandRouter::Document, k_cmd_replace_with_contour_fill,
        [] { run_guarded([] { run_replace_with_fill(k_polygon_op_contour_fill); }); }, enable);
    router.add(
        CommandRouter::Document, k_cmd_replace_with_overlaps,
        [] { run_guarded([] { polygon_command(k_polygon_op_overlaps); }); }, enable);
    router.add(
        CommandRouter::Document, k_cmd_flatten_short_straights,
        [] {
            run_guarded([] {
                // This command has a setting of its own, so its tolerance does not disturb the one
                // shared with Chords To Arcs.
                run_with_tolerance(k_polygon_op_short_straights,
                                   settings_field::short_straights_tolerance);
            });
        },
        enable);
}
