#pragma once
// What the failure, message and busy services call of the subsystems built on top of them. Every
// layer reports its errors, aborts and busy state through foundation/, the lowest layer that
// every other one uses, so the failure path must reach back up by design: an aborted or failed
// operation commits or discards the element database's pending tables and points its current
// block at the failing group, a memory failure is reported by the database that gives its
// memory back; a busy operation redraws and disables the view and the main window. Each
// subsystem fills its own entries when it starts; an empty entry means the thing does not exist
// in this run (a batch run has no view, a test has no database) and the caller skips that step.
// Filled and called on the user-interface thread only.

#include "platform/CString.h"

#include <functional>

class CException;

struct FoundationHooks {
    // The element database's side of the failure path (database/selection_moves.cpp,
    // install_database_hooks): run by the reporters of exceptions.h, the busy guards and the
    // numbered error report.
    // Moves pending tables 2 and 3 into tables 0 and 1; returns the number of elements moved.
    std::function<int(bool redraw, bool renumber)> commit_pending;
    // Empties pending tables 2 and 3 without recording undo.
    std::function<void()> clear_pending;
    // Handles a framework exception raised during a database change: empties the pending
    // tables, reports the memory error and deletes the exception.
    std::function<void(CException* e, int code)> report_database_exception;
    // Points the element database's current-block marker at the group that the running element
    // walk is visiting (nothing outside a walk), so that a numbered error knows its place.
    std::function<void()> update_current_block;

    // Repaints the view when it is dirty and exists.
    std::function<void()> redraw_view;
    std::function<bool()> view_exists;
    std::function<bool()> view_has_focus;
    std::function<void(bool without_focus)> set_view_focus_frame;
    // Returns once a drawing of the view in progress has finished (events keep flowing).
    std::function<void()> wait_for_drawing;
    std::function<bool()> is_drawing;

    // Enables or disables the main window and every registered modeless window.
    std::function<void(bool enable)> enable_registered_windows;
    // True while the main window is minimised.
    std::function<bool()> main_window_minimised;
    // Minimises the main window, remembering its placement; false puts the remembered
    // placement back.
    std::function<void(bool minimise)> set_main_window_minimised;
    // Posts the main frame's deferred-work message (code 2: show the frame for the first time).
    std::function<void(int code, long param)> post_frame_app_message;

    // The text of a string resource (menu and tool prompts: the prompt, a newline, the tip).
    std::function<CString(unsigned id)> load_string_resource;
};

// The process-wide hooks; never null.
FoundationHooks& foundation_hooks();
