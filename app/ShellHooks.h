#pragma once
// What the document and the application object tell the windows above them: the layer bar and
// table, the navigation overview, the view, the connectivity tool, the quote window and the main
// frame (and the idle steps, recent files and caption the frame keeps). What lives below the
// application (the element database, the job file, the importers) is called directly. Each
// owner fills its own entries when it starts (the main frame fills the frame entries when it is
// created); an empty entry means that window does not exist in this run (a batch run, a test)
// and the caller does the least that is safe without it (documented per caller). Filled and
// called on the user-interface thread only.

#include "platform/CString.h"

#include <functional>
#include <vector>

struct ShellHooks {
    // Layer bar and table (`RefreshLayersUi`), navigation overview, view.
    std::function<void()> refresh_layers_ui;
    std::function<void()> invalidate_navigation_overview;
    // Invalidates the whole view, erasing the background (only called when a view exists and
    // no D-code setup table is open).
    std::function<void()> invalidate_view_window;
    std::function<bool()> dcode_setup_table_open;
    // The job frame back to the frame stored in the settings (a new job).
    std::function<void()> reset_job_frame;
    // The view's keyboard focus: whether it has it, and giving it to the view.
    std::function<bool()> view_has_focus;
    std::function<void()> set_view_focus;

    // Connectivity tool: active with a computed result; drop its stale result.
    std::function<bool()> connectivity_tool_active;
    std::function<void()> drop_connectivity_state;

    // Quote window: open; record a change for it (`mark_quote_data_changed`); close it.
    std::function<bool()> quote_window_open;
    std::function<void(bool modified)> mark_quote_data_changed;
    std::function<void()> close_quote_window;
    // Deferred request 8: the customer's job comes back from the quote form's copy (the
    // argument is a heap CString* that the hook frees).
    std::function<bool(long argument)> restore_original_job;

    // Main frame.
    // `IsFrameReady`: whether files may be opened now (before that they wait as pending files).
    std::function<bool()> is_frame_ready;
    std::function<int(unsigned id)> send_frame_command;
    std::function<void(unsigned id)> post_frame_command;
    std::function<void(int kind, long argument)> post_frame_app_message;
    // Deferred requests of the view and the automation server (scroll 6, scroll bars 7, restore
    // the original job 8, view active 9); false asks for a retry 300 ms later.
    std::function<bool(int kind, long argument)> view_request;
    // The application's idle steps beside opening a pending file (routing paths after a tool
    // change, the pad-contrast scan, cancelling a selection tool): at most one runs per idle
    // round; each answers whether it did something.
    std::vector<std::function<bool()>> idle_steps;
    // Adds a file to the recent-file list.
    std::function<void(const char* path)> add_recent_file;
    // The document's title or modified flag changed (the main window's caption follows).
    std::function<void()> document_state_changed;
};

// The process-wide hooks; never null.
ShellHooks& shell_hooks();
