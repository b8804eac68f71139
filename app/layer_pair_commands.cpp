/*
 * Runs three commands that share one flow and differ only in the mode they pass on. Registration
 * stores the command number in each handler; when it fires, a modal dialog opens, the number is
 * turned into a mode, and the layer operation then runs guarded with the layers chosen by then.
 * Cancelling ends the flow before that operation starts.
 */
#include "app/layer_pair_commands.h"

#include "app/dialogs/CDialogSwapLayers.h"
#include "app/modal_dialogs.h"
#include "app/selection_edit_commands.h"
#include "database/ELEMENT_TABLE.h"
#include "database/db_services.h"
#include "foundation/BUSY_GUARD.h"
#include "foundation/exceptions.h"
#include "layers_dcodes/layer_data_ops.h"

#include <QDialog>

namespace {

int current_layer() {
    // The fallback 0 lies outside 1 to 255, so without this service the range test keeps the
    // commands disabled.
    return g_db_services.current_layer ? g_db_services.current_layer() : 0;
}

void move_layer_pair(unsigned command, QWidget* parent) {
    CDialogSwapLayers dialog(command, parent);
    if (run_modal(dialog) != QDialog::Accepted)
        return;
    const int mode = command == k_cmd_swap_two_layers   ? LAYER_SWAP
                     : command == k_cmd_replicate_layer ? LAYER_REPLICATE
                                                        : LAYER_TRANSFER;
    // The dialog may have made another layer the current one.
    const int source = dialog.current_layer();
    run_guarded([&] {
        BUSY_GUARD busy(1);
        layer_move_copy_swap(mode, source, g_destination_layer);
    });
}

} // namespace

void register_layer_pair_commands(CommandRouter& router, std::function<QWidget*()> parent) {
    for (const unsigned id : {k_cmd_swap_two_layers, k_cmd_transfer_layer, k_cmd_replicate_layer})
        router.add(
            CommandRouter::Document, id,
            [id, parent] { move_layer_pair(id, parent ? parent() : nullptr); },
            [](CCmdUI& ui) {
                const int layer = current_layer();
                ui.Enable(layer >= 1 && layer <= 255 && layer_has_data(layer));
            });
}
