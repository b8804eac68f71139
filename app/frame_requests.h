#pragma once
// Handing work to the main frame from anywhere on the user-interface thread: a menu command run
// now or posted, and deferred requests (kind, argument) that the frame carries out later and
// retries every 300 ms while their precondition does not hold. Without a main frame (batch runs,
// tests) the calls do nothing and send_frame_command answers 0.

#include "platform/CString.h"

#include <vector>

// The deferred request kinds the main frame knows.
enum FRAME_REQUEST_KIND : int {
    k_request_name_job = 0,
    k_request_initial_update = 2,
    k_request_refresh_overview = 5,
    k_request_scroll_view = 6,
    k_request_show_scroll_bars = 7,
    k_request_restore_original = 8,
    k_request_set_view_active = 9,
    k_request_none_10 = 10,
    k_request_none_11 = 11,
    k_request_status_text = 12,
};

int send_frame_command(unsigned id);
void post_frame_command(unsigned id);
void post_frame_app_message(int kind, long argument);

// Request 12: the text goes to the prompt pane later (at once when there is no main frame).
void post_status_text(const char* text);

// Sets g_verbosity (remembered as well when remember is set). Going negative suspends redrawing,
// coming back to 0 or more resumes it and refreshes the layers user interface.
void set_verbosity(int level, bool remember);
// The level last set with remember (the level the user chose).
int remembered_verbosity();

// The entry's text after its last '\' or '/'; throws KRV_EXCEPTION for an index outside the list.
CString file_name_of_entry(const std::vector<CString>& entries, int index);
