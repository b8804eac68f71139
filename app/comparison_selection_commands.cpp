/*
 * Each registered row asks for whatever it needs in a modal dialog, then hands the answer to a
 * selection function in the view code. A dialog runs before the wait cursor and busy state of
 * run_selection begin, and Cancel at any stage returns before the selection is touched. Layers
 * travel as plain numbers from 1 to 255, with 0 standing for none. The parent window is looked up
 * when a row runs, not when it is registered.
 */
#include "app/comparison_selection_commands.h"

#include "app/CWaitCursor.h"
#include "app/dialogs/CSelByIntDlg.h"
#include "app/dialogs/numeric_dialogs.h"
#include "app/edit_commands.h"
#include "app/modal_dialogs.h"
#include "database/ELEMENT_TABLE.h"
#include "database/LAYER_CHOOSER_BASE.h"
#include "foundation/APP_SETTINGS.h"
#include "foundation/BUSY_GUARD.h"
#include "foundation/exceptions.h"
#include "foundation/messages.h"
#include "layers_dcodes/ui/CLayersChooseDialog.h"
#include "layers_dcodes/ui/CLayersCombo.h"
#include "view/element_comparison.h"
#include "view/pad_hole_selections.h"
#include "view/selection_engine.h"
#include "view/selection_state.h"
#include "view/ui/CSelDCodesDlg.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <vector>

namespace {

// A plain layer chooser: one combo per label, preset with the given layers; false after Cancel.
bool choose_layers(QWidget* parent, const char* title, const char* note,
                   const std::vector<const char*>& labels, std::vector<int>& layers) {
    // The dialog owns its combos, so their pointers hold only until this function returns. The
    // caller must supply at least one layer per label, as both are indexed together. After Cancel
    // the caller's layers keep their old values.
    QDialog dialog(parent);
    dialog.setWindowTitle(title);
    auto* layout = new QVBoxLayout(&dialog);
    auto* form = new QFormLayout;
    std::vector<CLayersCombo*> combos;
    LAYER_CHOOSER_BASE set;
    set.init_from_predicate(is_layer_active_with_data, 0);
    for (size_t i = 0; i < labels.size(); ++i) {
        auto* combo = new CLayersCombo(&dialog);
        combo->set_selected(layers[i]);
        combo->FillFromSet(set);
        form->addRow(labels[i], combo);
        combos.push_back(combo);
    }
    layout->addLayout(form);
    if (note)
        layout->addWidget(new QLabel(note, &dialog));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    if (run_modal(dialog) != QDialog::Accepted)
        return false;
    for (size_t i = 0; i < combos.size(); ++i)
        layers[i] = combos[i]->selected_layer();
    return true;
}

// Off Center Pads: the layer list "Pick Two Layers To Compare" (preset with the current layer and
// the next active one) that takes exactly two layers; false after Cancel. The two layers in
// ascending order.
bool choose_two_layers_to_compare(QWidget* parent, int& first, int& second) {
    // The chooser edits this set in place, so the preset and the final answer share one object.
    LAYER_CHOOSER_BASE set;
    const int current = g_selection_state.layer;
    if (current >= 1 && current <= 255)
        set.set(current, true);
    // The search starts at layer 1, not after the current layer. With layer 5 current and layers
    // 2, 5 and 7 active, the preset is 5 and 2. If no other layer holds data, one layer stays
    // preset and the user has to add the second.
    for (int l = 1; l <= 255 && set.count() < 2; ++l)
        if (l != current && is_layer_active_with_data(l))
            set.set(l, true);
    CLayersChooseDialog dialog(
        "Pick Two Layers To Compare", &set, nullptr,
        [](const LAYER_CHOOSER_BASE& chosen) {
            if (chosen.count() == 2)
                return true;
            show_error("You need to pick two layers");
            return false;
        },
        parent);
    // The note goes into the dialog's own grid at row 3, across three columns. Should the layout
    // not be a grid, the cast gives null and the dialog simply shows no note.
    if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout()))
        grid->addWidget(new QLabel("A pad will be selected if it overlaps a pad in the other "
                                   "layer but has a different center",
                                   &dialog),
                        3, 0, 1, 3);
    if (run_modal(dialog) != QDialog::Accepted)
        return false;
    first = second = 0;
    // Walking upwards yields the ascending order: with 2 and 5 chosen, first is still 0 at layer 2
    // and takes it, then second takes 5. The closing test on second also turns a set of fewer than
    // two layers into a refusal.
    for (int l = 1; l <= 255; ++l)
        if (set.contains(l))
            (first == 0 ? first : second) = l;
    return second != 0;
}

// The cursor and busy objects live inside the guarded function, so an exception from fn ends both
// before it reaches the guard.
template <class FN> void run_selection(FN fn) {
    run_guarded([&] {
        CWaitCursor wait;
        BUSY_GUARD busy(1);
        fn();
    });
}

} // namespace

void register_comparison_selection_commands(CommandRouter& router,
                                            std::function<QWidget*()> parent) {
    // These helpers are copied into the stored handlers, which run long after this function has
    // returned, so nothing here may be captured by reference in a handler. An empty parent
    // function gives dialogs without a parent.
    const auto with_data = [](CCmdUI& ui) { ui.Enable(job_has_data()); };
    const auto parent_of = [parent]() -> QWidget* { return parent ? parent() : nullptr; };
    // Both reports share one handler; the id, captured by value, tells it which list to show.
    for (unsigned id : {k_cmd_selection_dcodes, k_cmd_selection_tools})
        router.add(
            CommandRouter::Document, id,
            [id, parent_of] { show_selection_dcodes(id, parent_of()); }, with_data);
    // This row has the error guard only, without the wait cursor and busy state of run_selection.
    router.add(
        CommandRouter::Document, k_cmd_select_by_intersection,
        [parent_of] { run_guarded([&] { run_select_by_intersection(parent_of()); }); }, with_data);
    router.add(
        CommandRouter::Document, k_cmd_select_covered,
        [] { run_selection([] { select_covered_elements(operation_layer_set(), true); }); },
        with_data);
    router.add(
        CommandRouter::Document, k_cmd_select_approx_duplicates,
        [parent_of] {
            // The tolerance is kept from one run to the next.
            int32_t tolerance = g_app_settings.get(k_approx_duplicate_tolerance);
            // The dialog writes into the local tolerance, and the setting changes only after OK.
            // It is stored before the selection runs, so the value is remembered even if the
            // selection then fails.
            CDialogDim dialog("Tolerance", &tolerance, false, parent_of());
            if (run_modal(dialog) != QDialog::Accepted)
                return;
            g_app_settings.set(k_approx_duplicate_tolerance, tolerance);
            run_selection(
                [&] { select_approx_duplicate_elements(operation_layer_set(), tolerance); });
        },
        with_data);
    router.add(
        CommandRouter::Document, k_cmd_select_pads_with_plated_holes,
        [parent_of] {
            // One label needs one entry, preset with the current layer; the answer comes back in
            // the same entry.
            std::vector<int> layers{g_selection_state.layer};
            if (!choose_layers(parent_of(), "Layer In Which To Select",
                               "Layer will be checked vs plated drill and via layers", {"Layer:"},
                               layers))
                return;
            run_selection([&] { select_pads_with_plated_holes(layers[0]); });
        },
        with_data);
    router.add(
        CommandRouter::Document, k_cmd_select_off_centre_pads,
        [parent_of] {
            int first = 0, second = 0;
            if (!choose_two_layers_to_compare(parent_of(), first, second))
                return;
            run_selection([&] { select_off_centre_pads(first, second); });
        },
        with_data);
}
