/*
 * Shows the drill path and sorts holes on layers chosen in a dialog. Registration stores the
 * parent function and installs drill_path_navigator as the hook that opens and closes the
 * navigator window. The pointer that hook keeps is what drill_path_is_shown uses to decide between
 * closing and showing, and what drives the menu tick.
 */
#include "app/drill_commands.h"

#include "app/CWaitCursor.h"
#include "app/edit_commands.h"
#include "app/modal_dialogs.h"
#include "database/ELEMENT_TABLE.h"
#include "fabrication/drill_sort.h"
#include "fabrication/proximity_sort.h"
#include "foundation/BUSY_GUARD.h"
#include "foundation/exceptions.h"
#include "layers_dcodes/ui/CLayersListDialog.h"
#include "view/selection_state.h"
#include "view/ui/CNavigateMarkersDlg.h"

#include <QPointer>

namespace {

std::function<QWidget*()> g_parent;
// A QPointer turns null when the window is destroyed, so closing it by hand leaves no dangling
// pointer here.
QPointer<CNavigateMarkersDlg> g_drill_navigator;

// The layers to work on from the layer list dialog; false after Cancel.
bool pick_drill_layers(const char* title, LAYER_CHOOSER_BASE& layers) {
    layers.init_from_predicate(is_layer_active_with_data, 0);
    // The dialog edits the caller's chooser through its address, so its content counts only when
    // true is returned.
    CLayersListDialog dialog(&layers, g_selection_state.layer, title, 3, nullptr, {},
                             g_parent ? g_parent() : nullptr);
    return run_modal(dialog) == QDialog::Accepted;
}

void drill_path_navigator(bool open) {
    if (!open) {
        // Asks the class for its instance instead of using the stored pointer, so a navigator
        // opened elsewhere is closed too.
        if (CNavigateMarkersDlg* shown = CNavigateMarkersDlg::instance())
            shown->close();
        g_drill_navigator = nullptr;
        return;
    }
    g_drill_navigator =
        CNavigateMarkersDlg::open("Drill Path", "step", false, g_parent ? g_parent() : nullptr);
}

} // namespace

bool drill_path_is_shown() {
    // All three are needed: the window still exists, it is still the current navigator, and the
    // markers still hold the drill path and not another list.
    return g_drill_navigator && g_drill_navigator == CNavigateMarkersDlg::instance() &&
           g_drill_path_on_markers;
}

void show_drill_path_command() {
    if (drill_path_is_shown()) {
        g_drill_navigator->close();
        g_drill_navigator = nullptr;
        return;
    }
    LAYER_CHOOSER_BASE layers;
    if (!pick_drill_layers("Display Drill Path", layers))
        return;
    CWaitCursor wait;
    show_drill_path(layers);
}

bool sort_drill_holes_command(int method) {
    LAYER_CHOOSER_BASE layers;
    if (!pick_drill_layers("Sort Drill Holes", layers))
        return false;
    CWaitCursor wait;
    // Taken after the dialog, so the busy state covers the sort and not the user's choosing.
    BUSY_GUARD busy(1);
    sort_drill_holes(layers, method, true);
    // True says the sort was started and returned, not that holes changed place.
    return true;
}

void register_drill_commands(CommandRouter& router, const std::function<QWidget*()>& parent) {
    g_parent = parent;
    install_proximity_sort_undo();
    g_drill_path_navigator = drill_path_navigator;
    router.add(
        CommandRouter::Document, 33724, [] { run_guarded([] { show_drill_path_command(); }); },
        [](CCmdUI& ui) {
            const bool shown = drill_path_is_shown();
            ui.SetCheck(shown ? 1 : 0);
            // Stays enabled while the path is shown, even for an empty job, so that it can still
            // be closed.
            ui.Enable(shown || job_has_data());
        });
    const std::pair<unsigned, int> sorts[] = {{33725, k_drill_proximity_ll},
                                              {33726, k_drill_serpentine},
                                              {33858, k_drill_serpentine_x},
                                              {33859, k_drill_serpentine_y},
                                              {33924, k_drill_proximity_ul}};
    // Each handler copies its method number, as the table is local and gone once registration
    // returns.
    for (const auto& [id, method] : sorts)
        router.add(
            CommandRouter::Document, id,
            [method] { run_guarded([method] { sort_drill_holes_command(method); }); },
            [](CCmdUI& ui) { ui.Enable(job_has_data()); });
}
