// The quote form's window verbs, Debug (the single-step trace window) and StopAfterXErrors.

#include "automation/quote_data.h"
#include "automation/quote_verbs.h"

#include "foundation/exceptions.h"

#include <cstdlib>

namespace {

[[noreturn]] void bad_arguments() {
    throw_error("Bad or missing arguments");
}

// The window program fills every window entry at start-up; a run without windows has none.
[[noreturn]] void no_window(const char* what) {
    throw_error("%s is not available in a run without windows", what);
}

void show_quote_window(int state) {
    if (!g_quote_hooks.show_quote_window)
        no_window("The quote window");
    g_quote_hooks.show_quote_window(state);
}

} // namespace

void verb_MaximizeTolvane() {
    show_quote_window(1);
}

void verb_MinimizeTolvane() {
    show_quote_window(2);
}

void verb_RestoreTolvane() {
    show_quote_window(0);
}

void verb_TileTolvane() {
    const int width = next_int(1, 20000);
    if (!g_quote_hooks.tile_quote_window)
        no_window("The quote window");
    if (!g_quote_hooks.tile_quote_window(width))
        throw DEBUG_EXCEPTION(3, nullptr, nullptr);
}

void verb_MinimizeVresk() {
    const bool minimise = next_bool();
    if (!g_quote_hooks.minimise_main_window)
        no_window("The main window");
    g_quote_hooks.minimise_main_window(minimise);
}

void verb_ShowQlrnScreen() {
    const bool show = next_bool();
    if (!g_quote_hooks.show_main_window)
        no_window("The main window");
    g_quote_hooks.show_main_window(show);
}

void verb_SetWindowTitle() {
    const CString title = rest_of_line();
    if (title.IsEmpty())
        bad_arguments();
    if (!g_quote_hooks.set_quote_window_title)
        no_window("The quote window");
    g_quote_hooks.set_quote_window_title(title);
}

void verb_DFMCancel() {
    throw QUOTE_EXCEPTION{-1};
}

void set_debug_flags(uint32_t flags, const char* file_name) {
    DFM_debug_flags = flags;
    if (!quote)
        return;
    // Every flag value other than 0 traces the dialogue into the file named.
    const CString trace = flags != 0 && file_name ? CString(file_name) : CString();
    if (trace != quote->trace_file || trace.IsEmpty())
        quote->set_trace_file(trace);
    if ((flags & 8) && !quote->trace_window) {
        if (!g_quote_hooks.create_trace_window)
            no_window("The trace window");
        quote->trace_window = g_quote_hooks.create_trace_window();
    } else if (!(flags & 8) && quote->trace_window) {
        quote->delete_trace_window();
    }
}

void verb_Debug() {
    const int flags = next_int(0, 15);
    CString file;
    if (flags != 0)
        file = next_output_path();
    set_debug_flags(uint32_t(flags), file);
}

void verb_StopAfterXErrors() {
    const int limit = next_int(1, 2147483647);
    const bool silently = next_bool();
    quote->line_limit = uint32_t(limit);
    quote->stop_silently = silently ? 1 : 0;
}
