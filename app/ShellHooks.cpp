/*
 * Keeps the process's single set of window callbacks and a check that names the required ones
 * still empty. Owners assign entries in the object shell_hooks() returns and callers read them
 * from that same object, so both sides need no other link. The check takes the kind of program,
 * because a run without a window leaves most entries empty.
 */
#include "app/ShellHooks.h"

#include "foundation/seam_check.h"

ShellHooks& shell_hooks() {
    // Built on the first call, so code that runs during static initialization can already use it.
    static ShellHooks hooks;
    return hooks;
}

namespace {

// Runs without a window fill the frame-ready entry; the window program fills every one but the
// navigation overview's, which the navigation bar fills while it exists.
std::vector<const char*> unfilled_shell_hooks(SeamProgram program) {
    const ShellHooks& h = shell_hooks();
    const bool window = program == SeamProgram::window;
    std::vector<const char*> missing;
    // Without a window the condition is true whatever the entry holds; with one it is true only
    // when the entry is filled. A new hook needs its own line here, or its absence goes unnoticed.
    note_unfilled(missing, !window || bool(h.refresh_layers_ui), "refresh_layers_ui");
    note_unfilled(missing, !window || bool(h.invalidate_view_window), "invalidate_view_window");
    note_unfilled(missing, !window || bool(h.dcode_setup_table_open), "dcode_setup_table_open");
    note_unfilled(missing, !window || bool(h.reset_job_frame), "reset_job_frame");
    note_unfilled(missing, !window || bool(h.view_has_focus), "view_has_focus");
    note_unfilled(missing, !window || bool(h.set_view_focus), "set_view_focus");
    note_unfilled(missing, !window || bool(h.connectivity_tool_active), "connectivity_tool_active");
    note_unfilled(missing, !window || bool(h.drop_connectivity_state), "drop_connectivity_state");
    note_unfilled(missing, !window || bool(h.quote_window_open), "quote_window_open");
    note_unfilled(missing, !window || bool(h.mark_quote_data_changed), "mark_quote_data_changed");
    note_unfilled(missing, !window || bool(h.close_quote_window), "close_quote_window");
    note_unfilled(missing, !window || bool(h.restore_original_job), "restore_original_job");
    // Has no window term, so an empty entry counts as missing in both kinds of program.
    note_unfilled(missing, bool(h.is_frame_ready), "is_frame_ready");
    note_unfilled(missing, !window || bool(h.send_frame_command), "send_frame_command");
    note_unfilled(missing, !window || bool(h.post_frame_command), "post_frame_command");
    note_unfilled(missing, !window || bool(h.post_frame_app_message), "post_frame_app_message");
    note_unfilled(missing, !window || bool(h.view_request), "view_request");
    note_unfilled(missing, !window || bool(h.add_recent_file), "add_recent_file");
    note_unfilled(missing, !window || bool(h.document_state_changed), "document_state_changed");
    return missing;
}

const SeamRegistration g_shell_hooks_seam("ShellHooks", unfilled_shell_hooks);

} // namespace
