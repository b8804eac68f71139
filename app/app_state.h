#pragma once
// The application's process-wide run state, readable without the window system so that the
// document and the batch paths can ask it. Written by the application object at start-up;
// everything runs on the user-interface thread.

#include <cstdint>

// 0 starting; 1 once the job-file association has been checked; 2 once the main frame has
// loaded its user-interface settings; 3 once the main frame starts closing. Never goes back.
extern int g_app_state;
// Bit 0: delete the custom toolbars and navigation window values at exit; bit 1: delete the
// settings, window positions and the settings file at exit.
extern uint32_t g_restore_defaults;

struct APP_MODE {
    // 3 normally; 0 when an automation client started the program (no visible window).
    int show_mode = 3;
    // A run without a window: /makebmp, or no display. Settings are never saved then.
    bool batch = false;
    // /makebmp: the opened file is rendered to a bitmap and the program ends.
    bool render_to_bitmap = false;
};
extern APP_MODE g_app_mode;

// The exit status of a batch run: 0 until something failed.
extern int g_batch_exit_status;

bool is_interactive();
// True when the show mode is below 2 or the verbosity is negative: window work is skipped.
bool is_ui_suppressed();
