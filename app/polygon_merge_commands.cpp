/*
 * Menu commands that turn the selection into polygons or traces, and commands that combine two
 * layers or convert negative ones. Selection commands pass their work as a body to
 * run_selection_edit, which brackets it in one edit and settles the pending elements. Layer
 * commands open no such bracket, since the operations they call do their own recording. The
 * two-layer commands go from a picker to layer_boolean_command, which chooses the operation by
 * command id. Registration at the end ties each command to its enabling test.
 */
#include "app/polygon_merge_commands.h"

#include "app/CWaitCursor.h"
#include "app/document_services.h"
#include "app/edit_commands.h"
#include "app/modal_dialogs.h"
#include "components/layer_measures.h"
#include "database/ELEMENT_TABLE.h"
#include "database/LAYER_CHOOSER_BASE.h"
#include "database/LYDESC.h"
#include "database/db_services.h"
#include "database/element_counts.h"
#include "database/element_walks.h"
#include "database/selection_moves.h"
#include "editing/negative_to_positive.h"
#include "editing/outline_polygons.h"
#include "foundation/BUSY_GUARD.h"
#include "foundation/exceptions.h"
#include "foundation/messages.h"
#include "foundation/progress.h"
#include "foundation/time_texts.h"
#include "layers_dcodes/layer_booleans.h"
#include "layers_dcodes/ui/CLayersChooseDialog.h"
#include "layers_dcodes/ui/CPickTwoLayersDlg.h"

#include <QDialog>

namespace {

// Counting stops at the second layer found: with data on layers 3 and 7 the loop ends after 7.
// Visibility is not tested here; the picker applies that through active_with_data.
bool two_layers_hold_data() {
    int n = 0;
    for (int l = 1; l <= 255 && n < 2; ++l)
        n += layer_has_data(l) ? 1 : 0;
    return n >= 2;
}

bool active_with_data(int layer) {
    return layer_desc(layer).is_visible() && layer_has_data(layer);
}

struct PICKER_TEXTS {
    unsigned command;
    const char* first;
    const char* second;
};

// Each id here must be one that layer_boolean_command handles, otherwise the picker would lead to
// its "Unknown layer operation" error. The first caption belongs to the layer passed as first, so
// swapping captions would mislead the user about which layer is changed.
constexpr PICKER_TEXTS k_pickers[] = {
    {k_cmd_region_clipping, "Layer to clip:", "Clipping layer:"},
    {k_cmd_layer_or, "Target layer:", "Other layer:"},
    {k_cmd_layer_and, "Layer to intersect:", "Intersecting layer:"},
    {k_cmd_layer_minus, "Target layer:", "Subtracting layer:"},
};

void pick_and_run(const PICKER_TEXTS& texts, QWidget* parent) {
    LAYER_CHOOSER_BASE candidates;
    for (int l = 1; l <= 255; ++l)
        candidates.set(l, active_with_data(l));
    CPickTwoLayersDlg dialog("Pick Layers", texts.first, texts.second, candidates, 2, parent);
    if (run_modal(dialog) != QDialog::Accepted)
        return;
    layer_boolean_command(texts.command, dialog.first_layer(), dialog.second_layer());
}

void negative_to_positive(QWidget* parent) {
    LAYER_CHOOSER_BASE set;
    // A layer is preset only when it is both negative and holds data, so an empty negative layer
    // alone still leads to the message below.
    for (int l = 1; l <= 255; ++l)
        set.set(l, layer_desc(l).is_negative() && layer_has_data(l));
    if (set.count() == 0) {
        show_error("There are no negative layers");
        return;
    }
    // The dialog receives the address of the same set that the conversion reads afterwards, so the
    // set carries the preset in and the choice out.
    CLayersChooseDialog dialog("Convert To Positive", &set, nullptr, require_some_layer, parent);
    dialog.set_empty_names_no_layer(true);
    if (run_modal(dialog) != QDialog::Accepted)
        return;
    // An exception from the conversion leaves the lambda at once, so the change notice and the
    // redraw run only after success.
    run_guarded([&] {
        CWaitCursor wait;
        BUSY_GUARD busy(1);
        // The conversion records its own two undo steps: the trimming and the conversion.
        convert_negative_to_positive(set);
        notify_data_changed(true, true);
        g_db_services.redraw_view();
    });
}

} // namespace

// The body is run synchronously, so callers may capture their local counters by reference. The
// cursor and busy guard are scope objects and are released on the normal path and on an exception
// alike.
void run_selection_edit(const std::function<void()>& body, bool commit_swapped) {
    CWaitCursor wait;
    BUSY_GUARD busy(1);
    begin_or_end_edit(true);
    try {
        body();
    } catch (...) {
        // The pending elements go back while the edit is still open; only then is it closed and
        // the view redrawn.
        return_pending_elements();
        begin_or_end_edit(false);
        g_db_services.redraw_view();
        // Rethrowing keeps the caller from going on to report a count for work that was undone.
        // The menu entries catch the exception in run_guarded.
        throw;
    }
    if (commit_swapped)
        commit_pending_to(true, true, false);
    else
        commit_pending(true, false);
    begin_or_end_edit(false);
    g_db_services.redraw_view();
}

// A result of 0 means either that the confirmation was refused or that nothing was converted. The
// polygon count in made is required by the call but is not reported.
int convert_to_polygons_command() {
    if (!confirm_selection_without_sr())
        return 0;
    int converted = 0, made = 0;
    run_selection_edit([&] { converted = convert_selection_to_polygons(made); });
    report_operation_count(converted, "element", "converted");
    return converted;
}

int o_pads_to_traces_command() {
    if (!confirm_selection_without_sr())
        return 0;
    int converted = 0;
    run_selection_edit([&] { converted = convert_o_pads_to_traces(); });
    report_operation_count(converted, "pad", "converted to traces");
    return converted;
}

bool merged_polygons_command(bool per_board_layer) {
    // The question comes before the edit is opened, so a refusal leaves nothing to undo.
    if (selection_has_blocks() &&
        !ask_continue("They will be left unchanged. If you want to merge them\nyou need to "
                      "'Ungroup' them"))
        return false;
    CString title = "Merging contours in ";
    title += document_title();
    PROGRESS_SCOPE progress(title.GetString(), false, false);
    // Started before the edit, so the time shown also covers the commit and the redraw.
    const STOPWATCH clock;
    MERGE_COUNTS counts;
    run_selection_edit([&] { merge_selection_into_polygons(per_board_layer, counts); });
    // Without new polygons no change is announced, but the status line still appears and the
    // result is still true.
    if (counts.polygons > 0)
        notify_data_changed(true, true);
    show_status("%d elements merged into %d polygons%s", counts.merged, counts.polygons,
                elapsed_text(int(clock.elapsed_ms())).GetString());
    return true;
}

// AND, OR and MINUS return early because their functions handle errors themselves. Region clipping
// needs the local run_guarded, and its count is only a flag: 1 when intersect_layers reports
// success, 0 otherwise.
int layer_boolean_command(unsigned command, int first, int second) {
    if (command == k_cmd_layer_and || command == k_cmd_layer_or || command == k_cmd_layer_minus) {
        // The guarded entry points check the layers, report and give 0 after an error.
        const CWaitCursor wait;
        PROGRESS_SCOPE progress("Layer Boolean", false, true);
        const int count = command == k_cmd_layer_and  ? run_layers_and(first, second)
                          : command == k_cmd_layer_or ? run_layers_or(first, second)
                                                      : run_layers_minus(first, second);
        if (count != 0)
            notify_data_changed(true, true);
        return count;
    }
    int count = 0;
    const bool ok = run_guarded([&] {
        CWaitCursor wait;
        BUSY_GUARD busy(1);
        PROGRESS_SCOPE progress("Layer Boolean", false, true);
        // The layer operations record their own undo step (an open step would stop it).
        struct CLOSE {
            ~CLOSE() { g_db_services.redraw_view(); }
        } close;
        switch (command) {
        case k_cmd_region_clipping:
            count = intersect_layers(first, second) ? 1 : 0;
            break;
        default:
            throw_error("Unknown layer operation %u", command);
        }
    });
    if (!ok)
        return 0;
    if (count != 0)
        notify_data_changed(true, true);
    return count;
}

// The selection bodies let exceptions out, so they are wrapped in run_guarded here. The negative
// conversion and the layer operations do their own guarding and are called directly.
void register_polygon_merge_commands(CommandRouter& router, std::function<QWidget*()> parent) {
    const auto selection = [](CCmdUI& ui) { ui.Enable(selection_in_use_and_shown()); };
    router.add(
        CommandRouter::Document, k_cmd_convert_to_polygons,
        [] { run_guarded([] { convert_to_polygons_command(); }); }, selection);
    router.add(
        CommandRouter::Document, k_cmd_o_pads_to_traces,
        [] { run_guarded([] { o_pads_to_traces_command(); }); }, selection);
    router.add(
        CommandRouter::Document, k_cmd_replace_with_merged_polygons,
        [] { run_guarded([] { merged_polygons_command(false); }); }, selection);
    router.add(
        CommandRouter::Document, k_cmd_merged_polygons_per_board_layer,
        [] { run_guarded([] { merged_polygons_command(true); }); }, selection);
    router.add(
        CommandRouter::Document, k_cmd_negative_to_positive,
        [parent] { negative_to_positive(parent ? parent() : nullptr); },
        [](CCmdUI& ui) {
            // This is the same test that presets the layer choice in negative_to_positive, so the
            // two must be changed together.
            bool any = false;
            for (int l = 1; l <= 255 && !any; ++l)
                any = layer_desc(l).is_negative() && layer_has_data(l);
            ui.Enable(any);
        });
    // The handlers keep a reference to their table row, which is valid after this function returns
    // only because k_pickers has static storage. The parent function is a parameter and is
    // therefore copied.
    for (const PICKER_TEXTS& texts : k_pickers)
        router.add(
            CommandRouter::Document, texts.command,
            [&texts, parent] { pick_and_run(texts, parent ? parent() : nullptr); },
            [](CCmdUI& ui) { ui.Enable(two_layers_hold_data()); });
}
