/*
 * Carries out the menu commands that transcode, merge, scale, swell or convert elements. Each
 * command function first runs a dialog or question and returns false on cancel; only then does it
 * set the wait cursor and busy guard and call the editing routine. Choices reach that routine
 * through shared globals, such as g_scale_params or g_transcode_target_slot, or through a local
 * that the dialog was given. The registration at the end ties the functions to command ids through
 * run_guarded and drops their bool results.
 */
#include "app/transcode_commands.h"

#include "app/CWaitCursor.h"
#include "app/edit_commands.h"
#include "app/modal_dialogs.h"
#include "database/DCODE_TABLE.h"
#include "database/ELEMENT_TABLE.h"
#include "editing/pad_conversions.h"
#include "editing/scale_swell.h"
#include "editing/ui/CEditScale.h"
#include "editing/ui/CSwellDlg.h"
#include "foundation/BUSY_GUARD.h"
#include "foundation/exceptions.h"
#include "foundation/messages.h"
#include "fabrication/custom_apertures.h"
#include "layers_dcodes/dcode_transcoding.h"
#include "layers_dcodes/transcode_target.h"
#include "layers_dcodes/ui/CTranscodeDCDlg.h"
#include "layers_dcodes/ui/CLayersListDialog.h"
#include "layers_dcodes/ui/CUniqueShapesDlg.h"
#include "view/selection_state.h"

bool transcode_selection_command() {
    CTranscodeDCDlg dialog;
    if (run_modal(dialog) != QDialog::Accepted)
        return false;
    // Created after the dialog has closed, so the wait cursor and the guard cover the work alone;
    // both end when the function returns.
    CWaitCursor wait;
    BUSY_GUARD busy(1);
    // The target slot is read here, after the dialog, because the dialog object itself is not
    // asked for a result.
    transcode_selection_to_dcode(g_transcode_target_slot);
    return true;
}

bool unique_shapes_command() {
    CUniqueShapesDlg dialog(&g_unique_shapes_params);
    if (run_modal(dialog) != QDialog::Accepted)
        return false;
    CWaitCursor wait;
    BUSY_GUARD busy(1);
    consolidate_similar_dcodes(g_unique_shapes_params.tolerance.to_db_size(),
                               g_unique_shapes_params.flags);
    return true;
}

bool convert_circles_command() {
    const bool kept = g_app_settings.get(settings_field::circles_include_dcode_width) != 0;
    // A negative answer ends the command with the kept setting untouched, 1 means yes, and any
    // other answer counts as no.
    const int answer = ask_question_box("Include D Code width also?", kept, true);
    if (answer < 0)
        return false;
    // Stored before the conversion starts, so the choice is kept for the next time even if the
    // conversion throws.
    g_app_settings.set(settings_field::circles_include_dcode_width, uint8_t(answer == 1));
    CWaitCursor wait;
    BUSY_GUARD busy(1);
    convert_circles_to_pads(answer == 1);
    return true;
}

bool pads_and_holes_command(uint8_t direction) {
    // Only 1 is tested: it names C as the source and N as the target, and any other value names
    // the reverse. These strings feed the prompt alone; the conversion gets direction itself.
    const char* source = direction == 1 ? "\"C\"" : "\"N\"";
    const char* target = direction == 1 ? "\"N\"" : "\"C\"";
    CString prompt;
    prompt.Format("Pick layers to convert. Elements of D Code shape %s will be transcoded to "
                  "elements of shape %s.",
                  source, target);
    // Declared before the dialog, which holds a pointer to it, and so destroyed after it. The same
    // object is then handed to the conversion.
    LAYER_CHOOSER_BASE layers;
    layers.init_from_predicate(is_layer_active_with_data, 0);
    CLayersListDialog dialog(&layers, g_selection_state.layer, nullptr, 3, prompt.GetString());
    if (run_modal(dialog) != QDialog::Accepted)
        return false;
    CWaitCursor wait;
    BUSY_GUARD busy(1);
    transcode_pads_and_holes(direction, layers);
    return true;
}

bool scale_command() {
    CEditScale dialog(&g_scale_params);
    if (run_modal(dialog) != QDialog::Accepted)
        return false;
    CWaitCursor wait;
    BUSY_GUARD busy(1);
    // A negative result from scale_selection means failure here; zero still counts as success.
    return scale_selection(g_scale_params.scale_range.first, g_scale_params.scale_range.last) >= 0;
}

bool swell_command() {
    CSwellDlg dialog(&g_swell_params);
    if (run_modal(dialog) != QDialog::Accepted)
        return false;
    CWaitCursor wait;
    BUSY_GUARD busy(1);
    const DC_RANGE range = swell_range();
    return swell_selection(range.first, range.last);
}

void register_transcode_commands(CommandRouter& router) {
    router.add(
        CommandRouter::Document, 32865, [] { run_guarded([] { scale_command(); }); },
        [](CCmdUI& ui) { ui.Enable(selection_in_use_and_shown()); });
    router.add(
        CommandRouter::Document, 33261, [] { run_guarded([] { swell_command(); }); },
        [](CCmdUI& ui) { ui.Enable(selection_in_use_and_shown()); });
    router.add(
        CommandRouter::Document, 32835, [] { run_guarded([] { transcode_selection_command(); }); },
        [](CCmdUI& ui) { ui.Enable(selection_in_use_and_shown()); });
    // Merging needs at least two D codes, so this row depends on the table's count and not on the
    // selection.
    router.add(
        CommandRouter::Document, 32950, [] { run_guarded([] { unique_shapes_command(); }); },
        [](CCmdUI& ui) { ui.Enable(g_dcode_table.count > 1); });
    router.add(
        CommandRouter::Document, 33871, [] { run_guarded([] { convert_circles_command(); }); },
        [](CCmdUI& ui) { ui.Enable(selection_in_use_and_shown()); });
    router.add(
        CommandRouter::Document, 33433,
        [] {
            run_guarded([] {
                // This command has no dialog before it, so the handler sets the wait cursor
                // itself.
                CWaitCursor wait;
                replace_custom_pads();
            });
        },
        [](CCmdUI& ui) { ui.Enable(selection_in_use_and_shown()); });
    // Both pad and hole rows need only a job with data, because they work on layers picked in the
    // list and not on the selection.
    router.add(
        CommandRouter::Document, 33786, [] { run_guarded([] { pads_and_holes_command(1); }); },
        [](CCmdUI& ui) { ui.Enable(job_has_data()); });
    router.add(
        CommandRouter::Document, 33860, [] { run_guarded([] { pads_and_holes_command(0); }); },
        [](CCmdUI& ui) { ui.Enable(job_has_data()); });
}
