/*
 * Holds the one RESULT_WINDOWS object shared by its callers and registers a check that reports
 * which of its entries are still unfilled. The check reads the same object that result_windows()
 * returns, so it sees whatever has been filled in by the time it runs.
 */
#include "analyses/result_windows.h"

#include "foundation/seam_check.h"

RESULT_WINDOWS& result_windows() {
    // Built on the first call, so static initialisers in other sources can already use it.
    static RESULT_WINDOWS windows;
    return windows;
}

namespace {

// Only the window program has these windows.
std::vector<const char*> unfilled_result_windows(SeamProgram program) {
    std::vector<const char*> missing;
    if (program != SeamProgram::window)
        return missing;
    // An entry added to RESULT_WINDOWS needs its own line here, or leaving it unfilled goes
    // unreported.
    const RESULT_WINDOWS& w = result_windows();
    note_unfilled(missing, bool(w.show_text), "show_text");
    note_unfilled(missing, bool(w.open_markers), "open_markers");
    note_unfilled(missing, bool(w.close_markers), "close_markers");
    note_unfilled(missing, bool(w.show_points), "show_points");
    note_unfilled(missing, bool(w.document_title), "document_title");
    note_unfilled(missing, bool(w.job_path), "job_path");
    note_unfilled(missing, bool(w.open_drc_errors), "open_drc_errors");
    note_unfilled(missing, bool(w.close_drc_errors), "close_drc_errors");
    note_unfilled(missing, bool(w.drc_errors_open), "drc_errors_open");
    note_unfilled(missing, bool(w.enable_drc_buttons), "enable_drc_buttons");
    note_unfilled(missing, bool(w.set_drc_title), "set_drc_title");
    note_unfilled(missing, bool(w.centre_view), "centre_view");
    note_unfilled(missing, bool(w.cursor_position), "cursor_position");
    note_unfilled(missing, bool(w.invalidate_view), "invalidate_view");
    note_unfilled(missing, bool(w.post_command), "post_command");
    note_unfilled(missing, bool(w.open_net_compare_errors), "open_net_compare_errors");
    note_unfilled(missing, bool(w.close_net_compare_errors), "close_net_compare_errors");
    return missing;
}

// Registration happens through construction, during static initialisation; no other code here
// refers to the object.
const SeamRegistration g_result_windows_seam("RESULT_WINDOWS", unfilled_result_windows);

} // namespace
