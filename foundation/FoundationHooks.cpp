#include "foundation/FoundationHooks.h"

#include "foundation/seam_check.h"

FoundationHooks& foundation_hooks() {
    static FoundationHooks hooks;
    return hooks;
}

namespace {

// A run without a window fills the database's and the drawing's entries; the window program
// fills the view's and the main window's as well. The frame's deferred message goes through
// the shell's hooks, so post_frame_app_message is not asked for.
std::vector<const char*> unfilled_foundation_hooks(SeamProgram program) {
    const FoundationHooks& h = foundation_hooks();
    std::vector<const char*> missing;
    const bool window = program == SeamProgram::window;
    note_unfilled(missing, bool(h.commit_pending), "commit_pending");
    note_unfilled(missing, bool(h.clear_pending), "clear_pending");
    note_unfilled(missing, bool(h.report_database_exception), "report_database_exception");
    note_unfilled(missing, bool(h.update_current_block), "update_current_block");
    note_unfilled(missing, !window || bool(h.redraw_view), "redraw_view");
    note_unfilled(missing, !window || bool(h.view_exists), "view_exists");
    note_unfilled(missing, !window || bool(h.view_has_focus), "view_has_focus");
    note_unfilled(missing, !window || bool(h.set_view_focus_frame), "set_view_focus_frame");
    note_unfilled(missing, bool(h.wait_for_drawing), "wait_for_drawing");
    note_unfilled(missing, bool(h.is_drawing), "is_drawing");
    note_unfilled(missing, !window || bool(h.enable_registered_windows),
                  "enable_registered_windows");
    note_unfilled(missing, !window || bool(h.main_window_minimised), "main_window_minimised");
    note_unfilled(missing, !window || bool(h.set_main_window_minimised),
                  "set_main_window_minimised");
    note_unfilled(missing, !window || bool(h.load_string_resource), "load_string_resource");
    return missing;
}

const SeamRegistration g_foundation_hooks_seam("FoundationHooks", unfilled_foundation_hooks);

} // namespace
