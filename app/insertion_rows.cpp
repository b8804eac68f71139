/*
 * Connects the insertion commands of the main frame to the view's insert functions and to two
 * pieces of shared state, the paint/scratch mode and the arc direction. The commands that insert
 * an element run under run_guarded; the mode commands just change the state, and their update
 * handlers read it back, so menu and toolbar show the same value.
 */
#include "app/insertion_rows.h"

#include "app/CommandRouter.h"
#include "app/modal_dialogs.h"
#include "foundation/APP_SETTINGS.h"
#include "foundation/exceptions.h"
#include "layers_dcodes/ui/CChooseDCode.h"
#include "view/EDIT_TRACKER.h"
#include "view/element_insertion.h"
#include "view/frame_sized_inserts.h"

#include <QDialog>

namespace {

void frame_sized_pad() {
    // The stored number is raised to at least 10, where Gerber aperture D codes start: a stored 3
    // is offered as 10.
    int number = g_app_settings.get(settings_field::default_dcode);
    if (number < 10)
        number = 10;
    CChooseDCode dialog(&number, "D Code For Frame-Sized Pad", false,
                        "The pad takes a rectangle of the frame's size: an equal D code is used, "
                        "else a new one from this number on.");
    // Cancelling leaves the stored default as it was and inserts nothing.
    if (run_modal(dialog) != QDialog::Accepted)
        return;
    // Stored before the insertion, so the choice is remembered even if the insertion throws.
    g_app_settings.set(settings_field::default_dcode, number);
    insert_frame_sized_pad(number);
}

} // namespace

bool toggle_flag(bool& flag) {
    flag = !flag;
    return flag;
}

void register_insertion_rows(CommandRouter& router) {
    router.add(CommandRouter::Frame, k_cmd_frame_sized_contour,
               [] { run_guarded([] { insert_frame_sized_contour(); }); });
    router.add(CommandRouter::Frame, k_cmd_frame_sized_pad,
               [] { run_guarded(frame_sized_pad); });
    router.add(CommandRouter::Frame, k_cmd_frame_sized_polygon,
               [] { run_guarded([] { insert_frame_sized_polygon(); }); });
    router.add(
        CommandRouter::Frame, k_cmd_insert_as_paint, [] { set_insert_as_scratch(false); },
        [](CCmdUI& ui) { ui.SetRadio(g_insert_as_scratch == 0); });
    router.add(
        CommandRouter::Frame, k_cmd_insert_as_scratch_radio, [] { set_insert_as_scratch(true); },
        [](CCmdUI& ui) { ui.SetRadio(g_insert_as_scratch != 0); });
    // Passes the opposite of the current mode, through the same setter as the two radio items, so
    // all three items stay in step.
    router.add(
        CommandRouter::Frame, k_cmd_insert_as_scratch_toggle,
        [] { set_insert_as_scratch(g_insert_as_scratch == 0); },
        [](CCmdUI& ui) { ui.SetCheck(g_insert_as_scratch != 0 ? 1 : 0); });
    router.add(
        CommandRouter::Frame, k_cmd_clockwise_arc_mode,
        [] { toggle_flag(g_edit_tracker.clockwise_arc); },
        [](CCmdUI& ui) { ui.SetCheck(g_edit_tracker.clockwise_arc ? 1 : 0); });
}
