#pragma once
// The windows the analyses, the stencil checks and the quote verbs show their results in, and
// the document they report on: the modal text window, the marker navigator, the DRC errors
// window, the point navigator and the net compare error browser, and the view following the
// current finding. They belong to the
// window program, which fills every entry once at start-up (app/, as it registers its commands; the
// start-up check names an entry it missed). Runs without a window (batch runs, plain tests) leave
// them empty, and each caller does without: no window is shown, a text goes to an information box,
// a dialog's answer is taken as given (documented per caller). User-interface thread only.

#include "platform/CString.h"

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

struct RESULT_WINDOWS {
    // The modal text window with its caption (the DFM report).
    std::function<void(const char* caption, const char* text)> show_text;
    // The marker navigator over the marker list: the title, the noun of one marker for the
    // caption ("violation", "difference"), and whether the first marker is zoomed to; close
    // takes it away (before the list is emptied).
    std::function<void(const char* title, const char* noun, bool zoom_first)> open_markers;
    std::function<void()> close_markers;
    // The point navigator ("Navigate") over the short circuits of the netlist check.
    std::function<void(const std::vector<std::pair<int32_t, int32_t>>& points)> show_points;

    // The document: its title, and the job file's path name with the job extension.
    std::function<CString()> document_title;
    std::function<CString()> job_path;

    // The DRC errors window (the markers navigator of the violation list): open, close (its
    // list stays), whether it is open, its Previous and Next buttons, its caption.
    std::function<void()> open_drc_errors;
    std::function<void()> close_drc_errors;
    std::function<bool()> drc_errors_open;
    std::function<void(bool previous, bool next)> enable_drc_buttons;
    std::function<void(const CString& title)> set_drc_title;
    // The view follows the finding: centre on a point, the crosshair, a repaint, and a command
    // posted to the main window (the DRC window's Zoom In 32808 and Zoom Out 32809).
    std::function<void(int32_t x, int32_t y)> centre_view;
    std::function<bool(int32_t& x, int32_t& y)> cursor_position;
    std::function<void()> invalidate_view;
    std::function<void(unsigned id)> post_command;

    // The net compare error browser over the errors the last run kept: opened after a run
    // that found errors while messages are shown, closed before the next run and when the
    // errors are discarded with the job.
    std::function<void()> open_net_compare_errors;
    std::function<void()> close_net_compare_errors;
};

// The process-wide windows; empty until the window program fills them.
RESULT_WINDOWS& result_windows();
