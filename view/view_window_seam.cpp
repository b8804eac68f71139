#include "view/view_window_seam.h"

#include "foundation/seam_check.h"

VIEW_WINDOW_SEAM g_view_window_seam;

namespace {

// The drawing is filled at start in every program; the marker navigator's layers at the window
// program's start, and the window's own entries once the view is made. The navigation bar's timer
// entries come and go with the bar, and the data extent is the database's own when empty: neither
// is checked.
std::vector<const char*> unfilled_view_window_seam(SeamProgram program) {
    const VIEW_WINDOW_SEAM& s = g_view_window_seam;
    std::vector<const char*> missing;
    note_unfilled(missing, bool(s.draw_view), "draw_view");
    if (program != SeamProgram::window)
        return missing;
    note_unfilled(missing, bool(s.show_layers), "show_layers");
    note_unfilled(missing, bool(s.view_exists), "view_exists");
    note_unfilled(missing, bool(s.view_dragging), "view_dragging");
    note_unfilled(missing, bool(s.repaint_overlays), "repaint_overlays");
    note_unfilled(missing, bool(s.set_view_cursor), "set_view_cursor");
    note_unfilled(missing, bool(s.set_idle_prompt), "set_idle_prompt");
    note_unfilled(missing, bool(s.post_command), "post_command");
    note_unfilled(missing, bool(s.send_command), "send_command");
    note_unfilled(missing, bool(s.context_menu), "context_menu");
    note_unfilled(missing, bool(s.insert_menu), "insert_menu");
    note_unfilled(missing, bool(s.focus_control), "focus_control");
    note_unfilled(missing, bool(s.draw_group_chain), "draw_group_chain");
    return missing;
}

const SeamRegistration g_view_window_seam_check("VIEW_WINDOW_SEAM", unfilled_view_window_seam);

} // namespace
