/*
 * Connects the paint and scratch clean-up commands to the editing functions that do the work. The
 * two optimize commands share run_polarity_edit, which brackets the edit and passes exceptions on,
 * so their menu handlers wrap them in run_guarded. Raise To Top and the scratch hole conversion
 * call their functions directly and refresh the view themselves, on a positive count.
 */
#include "app/polarity_cleanup_commands.h"

#include "app/CWaitCursor.h"
#include "app/document_services.h"
#include "app/modal_dialogs.h"
#include "components/layer_measures.h"
#include "database/ELEMENT_TABLE.h"
#include "database/LAYER_CHOOSER_BASE.h"
#include "database/db_services.h"
#include "editing/polarity_optimize.h"
#include "foundation/BUSY_GUARD.h"
#include "foundation/exceptions.h"
#include "foundation/messages.h"
#include "layers_dcodes/layer_booleans.h"
#include "layers_dcodes/ui/CLayersChooseDialog.h"

#include <QDialog>

#include <vector>

namespace {

// One edit in the wait cursor, a busy guard and the edit bracket, closed on every path.
int run_polarity_edit(const std::function<int()>& body) {
    CWaitCursor wait;
    BUSY_GUARD busy(1);
    begin_or_end_edit(true);
    // Stays -1 until the body has answered; the body's own value is then handed back unchanged.
    int result = -1;
    try {
        result = body();
    } catch (...) {
        // The edit is closed before the exception travels on, and the data is reported as changed
        // because the body may have altered elements before it threw.
        begin_or_end_edit(false);
        notify_data_changed(true, true);
        redraw_view();
        throw;
    }
    begin_or_end_edit(false);
    // Zero means that nothing changed, so the notification is left out; a negative answer is still
    // announced. The redraw happens in either case.
    if (result != 0)
        notify_data_changed(true, true);
    redraw_view();
    return result;
}

void scratch_holes_command(QWidget* parent) {
    LAYER_CHOOSER_BASE set;
    for (int l = 1; l <= 255; ++l)
        set.set(l, scratch_hole_layer_filter(l));
    // The dialog edits the preset set in place, and require_some_layer is its check on the choice.
    CLayersChooseDialog dialog("Scratch Hole Layers", &set, nullptr, require_some_layer, parent);
    dialog.set_empty_names_no_layer(true);
    if (run_modal(dialog) != QDialog::Accepted)
        return;
    const std::vector<int> layers = set.to_vector();
    // The wait cursor and the busy guard start after the dialog has closed, so they cover the
    // conversion and not the user's choosing.
    CWaitCursor wait;
    BUSY_GUARD busy(1);
    if (scratch_holes_to_polygons(layers) > 0) {
        notify_data_changed(true, true);
        redraw_view();
    }
}

int layer_bar_layer() {
    return g_db_services.current_layer();
}

} // namespace

int optimize_polarity_command() {
    return run_polarity_edit([] { return optimize_polarity(); });
}

int optimize_layer_polarity_command(int layer) {
    return run_polarity_edit([layer] { return optimize_layer_polarity(layer); });
}

void register_polarity_cleanup_commands(CommandRouter& router, std::function<QWidget*()> parent) {
    router.add(
        CommandRouter::Document, k_cmd_optimize_polarity,
        [] { run_guarded([] { optimize_polarity_command(); }); },
        [](CCmdUI& ui) { ui.Enable(count_selected_switches(1) != 0); });
    router.add(CommandRouter::Document, k_cmd_layer_optimize_polarity, [] {
        // The current layer is read when the command runs, not at registration, so it follows
        // later layer changes.
        run_guarded([] { optimize_layer_polarity_command(layer_bar_layer()); });
    });
    router.add(
        CommandRouter::Document, k_cmd_raise_to_top,
        [] {
            run_guarded([] {
                CWaitCursor wait;
                // Raise To Top keeps its own undo step.
                if (raise_selection_to_top() > 0) {
                    notify_data_changed(true, true);
                    redraw_view();
                }
            });
        },
        [](CCmdUI& ui) { ui.Enable(can_raise_selection()); });
    router.add(
        CommandRouter::Document, k_cmd_scratch_holes_to_polygons,
        [parent] { run_guarded([parent] { scratch_holes_command(parent ? parent() : nullptr); }); },
        [](CCmdUI& ui) {
            bool any = false;
            // The search stops at the first layer with data, which keeps this repeated enable test
            // short.
            for (int l = 1; l <= 255 && !any; ++l)
                any = layer_has_data(l);
            ui.Enable(any);
        });
}
