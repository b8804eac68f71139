/*
 * Binds menu command ids to operations on the current layer, on a run of loaded layers and on the
 * colour schemes. Two constant tables drive the loops that register the delete and move rows; the
 * other ids are registered in the code below them. Layer actions read the current layer when they
 * run, so nothing is carried over from the enable test. Actions that need an answer ask through a
 * modal dialog and return on Cancel before touching data, and changes to the current colours end
 * in colours_changed().
 */
#include "app/layer_data_commands.h"

#include "app/dialogs/file_prompts.h"
#include "app/dialogs/numeric_dialogs.h"
#include "app/dialogs/text_dialogs.h"
#include "app/modal_dialogs.h"
#include "database/ELEMENT_TABLE.h"
#include "database/LYDESC.h"
#include "database/db_services.h"
#include "database/layer_sets.h"
#include "foundation/APP_SETTINGS.h"
#include "foundation/BUSY_GUARD.h"
#include "foundation/exceptions.h"
#include "foundation/messages.h"
#include "layers_dcodes/COLOR_SCHEME.h"
#include "layers_dcodes/layer_data_ops.h"
#include "layers_dcodes/layer_files.h"
#include "layers_dcodes/ui/CLayerColor.h"
#include "layers_dcodes/ui/CLayersChooseDialog.h"

#include <QDialog>

#include <algorithm>
#include <array>
#include <iterator>

namespace {

// Pairs a command id with the kind handed to delete_current_layer(). The registration loop walks
// the whole table, so a new row here is enough to bind another delete command.
struct DELETE_ROW {
    unsigned id;
    int kind;
};

constexpr DELETE_ROW k_delete_rows[] = {
    {33066, k_delete_everything},
    {33109, k_delete_traces},
    {33110, k_delete_pads},
    {33220, k_delete_polygons},
};

int current_layer() {
    return g_db_services.current_layer();
}

bool current_layer_has_data() {
    const int layer = current_layer();
    // The range test comes first, so a number outside 1 to 255 never reaches layer_has_data().
    return layer >= 1 && layer <= 255 && layer_has_data(layer);
}

// The one layer a transfer or swap of the current layer goes to, proposed as the first free
// layer above it; false on Cancel.
bool ask_target_layer(const char* caption_format, int layer, LAYER_CHOOSER_BASE* target) {
    CString caption;
    caption.Format(caption_format, layer);
    int32_t value = first_free_layer(layer);
    // A 0 would lie below the dialog's minimum of 1, so the current layer itself is proposed
    // instead.
    if (value == 0)
        value = layer;
    // The dialog edits value in place. On acceptance it becomes a range of one layer, so 12 gives
    // range_of(12, 12); on Cancel *target keeps what it held.
    CDialogInt dialog(caption.GetString(), &value, 1, 255);
    if (run_modal(dialog) != QDialog::Accepted)
        return false;
    *target = LAYER_CHOOSER_BASE::range_of(value, value);
    return true;
}

// The layers a replicate goes to, in the layer-choice dialog preset with the first free layer
// above it; an entry that names no layer keeps the dialog open.
bool ask_target_layers(int layer, LAYER_CHOOSER_BASE* target) {
    CString caption;
    caption.Format("Replicate Layer %d To", layer);
    LAYER_CHOOSER_BASE set =
        LAYER_CHOOSER_BASE::range_of(first_free_layer(layer), first_free_layer(layer));
    // The dialog works on the local set, which is copied to *target only on acceptance.
    CLayersChooseDialog dialog(caption.GetString(), &set, nullptr, require_some_layer);
    dialog.set_empty_names_no_layer(true);
    if (run_modal(dialog) != QDialog::Accepted)
        return false;
    *target = set;
    return true;
}

// Shared by transfer, replicate and swap. Only replicate may name several target layers; the other
// two get exactly one. The question comes before BUSY_GUARD is created, so the guard spans the
// data move and not the time the dialog is open, and its scope ends even if MoveLayerData()
// throws.
void move_current_layer(int mode) {
    const int layer = current_layer();
    LAYER_CHOOSER_BASE target;
    const bool asked =
        mode == LAYER_REPLICATE
            ? ask_target_layers(layer, &target)
            : ask_target_layer(mode == LAYER_SWAP ? "Swap Layer %d With" : "Transfer Layer %d To",
                               layer, &target);
    if (!asked)
        return;
    run_guarded([&] {
        BUSY_GUARD busy(1);
        MoveLayerData(mode, layer, target, false);
    });
    g_db_services.redraw_view();
}

// Move Up: the layer below the current one is free. Move Down: the loaded run from the current
// layer ends below 255 (move_loaded_block checks that the layer after it is free).
bool can_move_block(int delta) {
    const int layer = current_layer();
    if (layer < 1 || layer > 255 || !layer_has_data(layer))
        return false;
    // Only the next lower number matters in this direction. Layer 1 has none, and testing layer >
    // 1 first keeps 0 from being looked up.
    if (delta < 0)
        return layer > 1 && !layer_has_data(layer - 1);
    // Finds the top of the unbroken loaded run. With data on 5, 6 and 7 but not on 8, last stops
    // at 7 and the move is allowed; a run that reaches 255 has no layer above it to move into.
    int last = layer;
    while (last < 255 && layer_has_data(last + 1))
        ++last;
    return last < 255;
}

// A part 2 application of a scheme that changed something: the layers and the view follow.
void colours_changed() {
    g_db_services.mark_data_changed();
    RefreshLayersUi();
    g_db_services.redraw_view();
}

void edit_layer_colour() {
    CLayerColor dialog(current_layer(), true);
    if (run_modal(dialog) == QDialog::Accepted)
        colours_changed();
}

void save_colours_file() {
    CString path = "colors.txt";
    if (!browse_for_text_file(path, "Colors Setup File", false))
        return;
    if (COLOR_SCHEME(COLOR_SCHEME::CURRENT).save(path.GetString()))
        show_info("Current color settings %s:\n'%s'", "saved to", path.GetString());
}

void restore_colours_file() {
    CString path;
    if (!browse_for_text_file(path, "Colors Setup File", true))
        return;
    // The file is loaded into this local scheme, and apply() is reached only if ok() holds, so a
    // failed load returns before anything is applied.
    COLOR_SCHEME scheme(COLOR_SCHEME::CURRENT);
    scheme.load(path.GetString());
    if (!scheme.ok())
        return;
    // The refresh depends on apply() reporting a change, while the message below is shown either
    // way.
    if (scheme.apply(COLOR_SCHEME::APPLY_CURRENT))
        colours_changed();
    show_info("Current color settings %s:\n'%s'", "restored from", path.GetString());
}

// Every layer with data takes the colour of its type from the type-to-colour map.
int set_colours_by_layer_type() {
    // Counts the layers for which set_layer_colour() returned true; layers without data are
    // skipped before their type is looked up. If 1, 2 and 9 hold data and only 9 is recoloured,
    // the result is 1. The caller only tests it for zero.
    int changed = 0;
    for (int l = 1; l <= 255; ++l)
        if (layer_has_data(l) &&
            set_layer_colour(l, default_type_colour(LAYER_DESCRIPTORS[l].type)))
            ++changed;
    return changed;
}

void save_type_map() {
    CString path;
    if (browse_for_text_file(path, "Color Index Map File", false))
        save_type_map_file(path.GetString());
}

void restore_type_map() {
    CString path;
    if (browse_for_text_file(path, "Color Index Map File", true))
        load_type_map_file(path.GetString());
}

// The mode does more than select the operation in MoveLayerData(): it also picks the prompt in
// move_current_layer() and the enable test at registration.
struct MOVE_ROW {
    unsigned id;
    int mode;
};

constexpr MOVE_ROW k_move_rows[] = {
    {33069, LAYER_TRANSFER},
    {33068, LAYER_REPLICATE},
    {33067, LAYER_SWAP},
};

} // namespace

void register_layer_data_commands(CommandRouter& router) {
    for (const DELETE_ROW& row : k_delete_rows)
        router.add(
            CommandRouter::Document, row.id,
            [kind = row.kind] {
                run_guarded([kind] {
                    delete_current_layer(kind);
                    g_db_services.redraw_view();
                });
            },
            [](CCmdUI& ui) { ui.Enable(current_layer_has_data()); });
    // This command does not depend on the current layer; it is enabled as soon as either of the
    // two element tables holds something.
    router.add(
        CommandRouter::Document, 33774,
        [] {
            run_guarded([] {
                combine_by_board_layer();
                g_db_services.redraw_view();
            });
        },
        [](CCmdUI& ui) { ui.Enable(!ELEMENT_TABLES[0].empty() || !ELEMENT_TABLES[1].empty()); });
    for (const MOVE_ROW& row : k_move_rows)
        router.add(
            CommandRouter::Document, row.id, [mode = row.mode] { move_current_layer(mode); },
            [mode = row.mode](CCmdUI& ui) {
                // A swap may take an empty layer's place; transfer and replicate need data.
                const int layer = current_layer();
                ui.Enable(mode == LAYER_SWAP ? layer >= 1 && layer <= 255
                                             : current_layer_has_data());
            });
    // One loop binds both directions: -1 goes to 33411 and 1 to 33412, with the same delta used
    // for the action and its enable test.
    for (const int delta : {-1, 1})
        router.add(
            CommandRouter::Document, delta < 0 ? 33411 : 33412,
            [delta] {
                run_guarded([delta] {
                    // The move can still be refused here although the enable test passed earlier.
                    // A refusal gives only a status message, and the refresh and redraw below run
                    // in both cases.
                    if (!move_loaded_block(current_layer(), delta))
                        show_status("The layers cannot move there: the layers next to them hold "
                                    "data");
                    RefreshLayersUi();
                    g_db_services.redraw_view();
                });
            },
            [delta](CCmdUI& ui) { ui.Enable(can_move_block(delta)); });
    router.add(
        CommandRouter::Document, 33466, [] { edit_layer_colour(); },
        [](CCmdUI& ui) { ui.Enable(current_layer() >= 1 && current_layer() <= 255); });
    // A second id for the same dialog, with the same enable test as 33466; a change to one has to
    // be repeated in the other.
    router.add(
        CommandRouter::Document, 32923, [] { edit_layer_colour(); },
        [](CCmdUI& ui) { ui.Enable(current_layer() >= 1 && current_layer() <= 255); });
    // Builds both schemes anew on every query, so the answer follows the present colours. The
    // commands using it are disabled while the current colours match the preset.
    const auto differs_from = [](int preset) {
        return !COLOR_SCHEME(COLOR_SCHEME::CURRENT).same_as(COLOR_SCHEME(preset), true);
    };
    router.add(
        CommandRouter::Document, 33552,
        [] {
            // Only the default is written here, so the view needs no refresh.
            COLOR_SCHEME(COLOR_SCHEME::CURRENT).apply(COLOR_SCHEME::APPLY_DEFAULT);
            show_info("Current color settings saved as default");
        },
        [differs_from](CCmdUI& ui) { ui.Enable(differs_from(COLOR_SCHEME::DEFAULT)); });
    router.add(
        CommandRouter::Document, 33553,
        [] {
            if (COLOR_SCHEME(COLOR_SCHEME::DEFAULT).apply(COLOR_SCHEME::APPLY_CURRENT))
                colours_changed();
        },
        [differs_from](CCmdUI& ui) { ui.Enable(differs_from(COLOR_SCHEME::DEFAULT)); });
    router.add(
        CommandRouter::Document, 33554,
        [] {
            run_guarded([] {
                // The order matters: the built-in scheme first becomes the default, then a newly
                // built DEFAULT scheme is applied to the current colours. The other way round, the
                // current colours would get the old default.
                COLOR_SCHEME(COLOR_SCHEME::BUILT_IN).apply(COLOR_SCHEME::APPLY_DEFAULT);
                if (COLOR_SCHEME(COLOR_SCHEME::DEFAULT).apply(COLOR_SCHEME::APPLY_CURRENT))
                    colours_changed();
            });
        },
        [differs_from](CCmdUI& ui) { ui.Enable(differs_from(COLOR_SCHEME::BUILT_IN)); });
    // Registered without an enable callback; when no layer changes colour, the count is 0 and the
    // refresh is skipped.
    router.add(CommandRouter::Document, 33968, [] {
        run_guarded([] {
            if (set_colours_by_layer_type())
                colours_changed();
        });
    });
    router.add(CommandRouter::Document, 33970, [] { run_guarded(save_type_map); });
    router.add(CommandRouter::Document, 33972, [] { run_guarded(restore_type_map); });
    router.add(CommandRouter::Document, 33600, [] { run_guarded(save_colours_file); });
    router.add(CommandRouter::Document, 33601, [] { run_guarded(restore_colours_file); });
}
