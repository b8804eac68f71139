/*
 * Runs the polygon outline generation as one edit, started either from the property sheet or from
 * the layers already picked. Both ways build a set of source layers and hand it, with the global
 * destination layer, to run_generation, which takes the remaining choices from g_outline_params.
 * The sheet's pages are built on the same globals, so both ways share one set of parameters.
 */
#include "app/outline_generation_commands.h"

#include "app/CWaitCursor.h"
#include "app/ShellHooks.h"
#include "app/dialogs/CPropertySheet.h"
#include "app/document_services.h"
#include "app/modal_dialogs.h"
#include "database/LYDESC.h"
#include "database/selection_moves.h"
#include "editing/outline_generation.h"
#include "editing/tool_layers.h"
#include "editing/ui/COutlinesPage.h"
#include "fabrication/ui/CToolLayers.h"
#include "fabrication/ui/CToolOptions.h"
#include "foundation/BUSY_GUARD.h"
#include "foundation/exceptions.h"

#include <QDialog>

namespace {

int run_generation(const LAYER_CHOOSER_BASE& sources, int destination) {
    CWaitCursor wait;
    BUSY_GUARD busy(1);
    begin_or_end_edit(true);
    OUTLINE_COUNTS counts;
    try {
        counts = generate_polygon_outlines(sources, destination, g_outline_params);
    } catch (...) {
        // What was generated before the failure stays, in this undo step.
        commit_pending(true, false);
        // The commit has to come before this close, so that the pending elements still fall inside
        // the open undo step.
        begin_or_end_edit(false);
        notify_data_changed(true, true);
        redraw_view();
        throw;
    }
    begin_or_end_edit(false);
    // The two counts serve different ends: made decides whether the data counts as changed,
    // outlined is the answer for the caller.
    if (counts.made != 0)
        notify_data_changed(true, true);
    redraw_view();
    return counts.outlined;
}

void run_outlines_sheet(QWidget* parent) {
    install_outline_reset_hook();
    CPropertySheet sheet(parent, "Outlines");
    auto* layers = new CToolLayers(0, &g_outline_layers, 0, &g_outline_params.flags,
                                   k_outline_clear_destination, nullptr);
    auto* options = new CToolOptions(&g_outline_params.flags, k_outline_current_dcode,
                                     k_outline_in_frame, k_outline_milestone);
    sheet.add_page(layers);
    sheet.add_page(options);
    sheet.add_page(new COutlinesPage());
    if (run_modal(sheet) != QDialog::Accepted)
        return;
    const LAYER_CHOOSER_BASE sources = layers->layers();
    run_guarded([&] {
        // The options are applied ahead of the generation, so a milestone saved here holds the job
        // before its elements are replaced.
        options->Apply([] { return save_milestone(); });
        run_generation(sources, g_destination_layer);
    });
}

} // namespace

int generate_outlines_on_picked_layers() {
    install_outline_reset_hook();
    LAYER_CHOOSER_BASE picked;
    // Layers are numbered from 1 to 255, and each takes its place in the set from its own picked
    // bit.
    for (int l = 1; l <= 255; ++l)
        picked.set(l, (LAYER_DESCRIPTORS[l].state & LAYER_PICKED) != 0);
    return run_generation(picked, g_destination_layer);
}

void register_outline_generation_commands(CommandRouter& router, std::function<QWidget*()> parent) {
    install_outline_reset_hook();
    router.add(
        CommandRouter::Document, k_cmd_generate_polygon_outlines,
        [parent] { run_outlines_sheet(parent ? parent() : nullptr); },
        [](CCmdUI& ui) { ui.Enable(!database_is_empty()); });
}
